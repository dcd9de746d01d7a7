// The game's command line: an option for each setting (Settings.h), and --help and --version.
#pragma once

#include "Settings.h"

#include <cstdio>
#include <optional>
#include <string>

// What a command line asks for.
struct TCommandLine {
    enum class TAsk { Play, Help, Version, Mistake };
    TAsk ask = TAsk::Play;
    // What is wrong with the command line, when it asks for a mistake's answer.
    std::string mistake;
    // The settings it gives, to be put over those of the settings files.
    TSettings settings;
};

// Reads the arguments after argv[0]. --help (or -h) and --version (or -v) anywhere ask for their
// answer, the first of them winning; otherwise each argument must be an option of a setting
// (`--option=value`, `--option value`, or `--option` alone for one that is true or false or that
// stands for a value alone, as --scan for 1.5 seconds), and the first that is not makes the
// whole a mistake.
TCommandLine ReadCommandLine(int argc, const char* const* argv);

// The usage text that --help prints: the game, its options and its settings files.
std::string UsageText();

// Answers --help with the usage text and --version with the version on out, and a mistake with
// a line saying what is wrong and the usage text on err, before any window opens. Returns the
// status the program then ends with (0 for an answer, 1 when out cannot be written, 2 for a
// mistake), or nothing when the game should start.
std::optional<int> AnswerCommandLine(const TCommandLine& line, std::FILE* out, std::FILE* err);
