// The game's command line: --fullscreen, --mute, and the answers to --help and --version.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Answers --help (or -h) with a short usage text, which names the languages that languages
// gives (those the numbers are spoken in; asked only then), and --version (or -v) with the version,
// the first of them on the command line winning, written to out before any window opens. Returns
// the status the program then ends with (0, or 1 when out cannot be written), or nothing when the
// game should start; every other argument is ignored. argv[0] is the program's own name.
std::optional<int>
AnswerCommandLine(int argc, const char* const* argv, std::FILE* out,
                  const std::function<std::vector<std::string>()>& languages = {});

// True when the command line holds --fullscreen: the game then starts on the whole screen.
bool AsksForFullScreen(int argc, const char* const* argv);

// Whether the command line asks for the game to start with the sound off (--mute).
bool MuteRequested(int argc, const char* const* argv);

// The language the command line asks the numbers to be spoken in, "--lang CODE" or
// "--lang=CODE" (the last one given); "" when it asks for none. A --lang without its code is
// named on err and left out.
std::string LanguageRequested(int argc, const char* const* argv, std::FILE* err);
