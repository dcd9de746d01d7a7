#include "CommandLine.h"

#include "FocusCycle.h"

#include <string>
#include <string_view>

namespace {

constexpr const char* Usage =
    "Usage: count [--fullscreen] [--mute] [--scan[=SECONDS]] [--help | --version]\n"
    "\n"
    "A counting game for young children: choose a picture theme and how far to count,\n"
    "press Play, count the pictures and click the number that matches (or press its\n"
    "key, 0 for 10); the game says the number aloud. Without a mouse: the arrows or\n"
    "Tab move the focus, Enter or Space press, Escape leaves a task. F11 switches\n"
    "between the window and the whole screen, M turns the sound off and on.\n"
    "\n"
    "With one switch: start with --scan. The focus then moves by itself from button\n"
    "to button, and the numbers are said as it passes them; any key, mouse button or\n"
    "tap chooses. A USB switch that sends Space or Enter plugs in as a keyboard.\n"
    "\n"
#ifdef _WIN32
    "The pictures and sounds are in the Dis folder beside the program.\n"
#else
    "The pictures and sounds are in the Dis folder beside the program; a theme\n"
    "folder of your own in ~/.local/share/count/Dis (or $XDG_DATA_HOME/count/Dis)\n"
    "takes the place of the game's folder of the same name.\n"
#endif
    "\n"
    "  --fullscreen   start on the whole screen\n"
    "  --mute         start with the sound off\n"
    "  --scan         one-switch play, the focus moving on every 1.5 seconds\n"
    "  --scan=SECONDS the same at another pace, from 0.5 to 10 seconds\n"
    "  -h, --help     print this text and exit\n"
    "  -v, --version  print the version and exit\n";

int Print(std::FILE* out, const char* text) {
    const bool written = std::fputs(text, out) >= 0;
    return std::fflush(out) == 0 && written ? 0 : 1;
}

} // namespace

namespace {

constexpr std::string_view ScanOption = "--scan";

// The text after "--scan=", or nothing for an argument that is not of that form.
std::optional<std::string_view> ScanValue(std::string_view argument) {
    if (argument.size() <= ScanOption.size() ||
        argument.substr(0, ScanOption.size()) != ScanOption || argument[ScanOption.size()] != '=')
        return std::nullopt;
    return argument.substr(ScanOption.size() + 1);
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const std::optional<std::string_view> scan = ScanValue(argument);
        if (scan && !ReadScanSeconds(*scan)) {
            std::fprintf(stderr,
                         "count: --scan takes the seconds the focus stays on each button, from "
                         "0.5 to 10 (--scan=2, --scan=1.5), not \"%s\"\n",
                         std::string(*scan).c_str());
            return 2;
        }
        if (argument == "--help" || argument == "-h")
            return Print(out, Usage);
        if (argument == "--version" || argument == "-v")
            return Print(out, "count " COUNT_VERSION "\n");
    }
    return std::nullopt;
}

bool AsksForFullScreen(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--fullscreen")
            return true;
    }
    return false;
}

bool MuteRequested(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--mute")
            return true;
    }
    return false;
}

std::uint32_t ScanRequested(int argc, const char* const* argv) {
    std::uint32_t ms = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == ScanOption)
            ms = DefaultScanMs;
        else if (const std::optional<std::string_view> scan = ScanValue(argument))
            ms = ReadScanSeconds(*scan).value_or(ms);
    }
    return ms;
}
