// The game's command line: --fullscreen, --mute, --scan, and the answers to --help and --version.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

// Answers --help (or -h) with a short usage text and --version (or -v) with the version, the
// first of them on the command line winning, written to out before any window opens. Returns
// the status the program then ends with (0, or 1 when out cannot be written; 2 after a message
// on standard error for a --scan=SECONDS whose figure cannot be taken), or nothing when the game
// should start; every other argument is ignored. argv[0] is the program's own name.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out);

// True when the command line holds --fullscreen: the game then starts on the whole screen.
bool AsksForFullScreen(int argc, const char* const* argv);

// Whether the command line asks for the game to start with the sound off (--mute).
bool MuteRequested(int argc, const char* const* argv);

// The scanning pace the command line asks for, in milliseconds: --scan for the default pace,
// --scan=SECONDS for that one (the last of them winning); 0 for a game without scanning.
std::uint32_t ScanRequested(int argc, const char* const* argv);
