#include "CommandLine.h"

#include <string>
#include <string_view>

namespace {

constexpr const char* Usage =
    "Usage: count [--fullscreen] [--mute] [--lang CODE] [--help | --version]\n"
    "\n"
    "A counting game for young children: choose a picture theme and how far to count,\n"
    "press Play, count the pictures and click the number that matches (or press its\n"
    "key, 0 for 10); the game says the number aloud. F11 switches between the window\n"
    "and the whole screen, M turns the sound off and on. The pictures and sounds are\n"
#ifdef _WIN32
    "in the Dis folder beside the program.\n"
#else
    "in the Dis folder beside the program; a theme folder of your own in\n"
    "~/.local/share/count/Dis (or $XDG_DATA_HOME/count/Dis) takes the place of the\n"
    "game's folder of the same name.\n"
#endif
    "\n"
    "  --fullscreen   start on the whole screen\n"
    "  --mute         start with the sound off\n"
    "  --lang CODE    speak the numbers in the language of that code (de, zh, ...)\n"
    "  -h, --help     print this text and exit\n"
    "  -v, --version  print the version and exit\n"
    "\n"
    "The numbers are spoken in the first of these languages that has a folder of\n"
    "sounds in Dis/zvuk: the one of --lang, then the desktop's languages in order\n"
#if defined(_WIN32)
    "(Windows' preferred display languages), then Russian, the game's own.\n";
#else
    "(LANGUAGE, then LC_ALL, LC_MESSAGES and LANG), then Russian, the game's own.\n";
#endif

int Print(std::FILE* out, const char* text) {
    const bool written = std::fputs(text, out) >= 0;
    return std::fflush(out) == 0 && written ? 0 : 1;
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out,
                                     const std::function<std::vector<std::string>()>& languages) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::string text = Usage;
            const std::vector<std::string> codes =
                languages ? languages() : std::vector<std::string>();
            if (!codes.empty()) {
                text += "Languages:";
                for (const std::string& code : codes)
                    text += " " + code;
                text += "\n";
            }
            return Print(out, text.c_str());
        }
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

std::string LanguageRequested(int argc, const char* const* argv, std::FILE* err) {
    constexpr std::string_view option = "--lang";
    std::string code;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == option) {
            if (i + 1 < argc) {
                code = argv[++i];
            } else {
                std::fputs("count: --lang needs a language code, such as --lang de\n", err);
            }
        } else if (argument.starts_with(option) && argument[option.size()] == '=') {
            code = argument.substr(option.size() + 1);
        }
    }
    return code;
}
