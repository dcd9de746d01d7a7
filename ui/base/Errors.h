// The errors the toolkit throws, shared by all its rooms and the game.
#pragma once

#include <stdexcept>

// The error every loader and handler throws; its text is the message a user reads.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that could not be opened or read.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A file that was read but holds no picture the toolkit can show.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};
