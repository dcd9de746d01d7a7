#include "CommandLine.h"

#include <string_view>

namespace {

constexpr const char* Usage =
    "Usage: count [--mute] [--help | --version]\n"
    "\n"
    "A counting game for young children: choose a picture theme and how far to count,\n"
    "press Play, count the pictures and click the number that matches; the game says\n"
    "the number aloud. Its pictures and sounds are in the Dis folder beside the program.\n"
    "\n"
    "  --mute         start with the sound off (the M key turns it on and off)\n"
    "  -h, --help     print this text and exit\n"
    "  -v, --version  print the version and exit\n";

int Print(std::FILE* out, const char* text) {
    const bool written = std::fputs(text, out) >= 0;
    return std::fflush(out) == 0 && written ? 0 : 1;
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h")
            return Print(out, Usage);
        if (argument == "--version" || argument == "-v")
            return Print(out, "count " COUNT_VERSION "\n");
    }
    return std::nullopt;
}

bool MuteRequested(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--mute")
            return true;
    }
    return false;
}
