#include "CommandLine.h"

#include "mainUnit.h"

#include <string_view>

namespace {

constexpr const char* About =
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
    "The pictures and sounds are in the Dis folder beside the program; a theme or\n"
    "sound folder of the same name in %APPDATA%\\count\\Dis (for one user) or\n"
    "%ProgramData%\\count\\Dis (for every user) is taken before it.\n";
#else
    "The pictures and sounds are in the Dis folder beside the program; a theme or\n"
    "sound folder of the same name in ~/.local/share/count/Dis (for one user,\n"
    "$XDG_DATA_HOME/count/Dis) or in /usr/local/share/count/Dis (for every user,\n"
    "each folder of $XDG_DATA_DIRS) is taken before it, where it holds pictures\n"
    "named 1.jpg, 2.jpg, ... or sounds named 1.ogg, 2.ogg, ... (or .wav).\n";
#endif

constexpr const char* LanguagesText =
#ifdef _WIN32
    "The numbers are spoken in the first language that has a folder of sounds in\n"
    "Dis\\zvuk among: the one of --lang, then that of the settings files, then the\n"
    "desktop's (Windows' preferred display languages), then Russian, the game's own.\n";
#else
    "The numbers are spoken in the first language that has a folder of sounds in\n"
    "Dis/zvuk among: the one of --lang, then that of the settings files, then the\n"
    "desktop's (LANGUAGE, then LC_ALL, LC_MESSAGES and LANG), then Russian, the\n"
    "game's own.\n";
#endif

constexpr const char* SettingsFilesText =
#ifdef _WIN32
    "Settings files, read at start, the user's over the machine's and the command\n"
    "line over both:\n"
    "  %ProgramData%\\count\\count.conf   for every user of the machine\n"
    "  %APPDATA%\\count\\count.conf       for one user\n"
#else
    "Settings files, read at start, the user's over the machine's and the command\n"
    "line over both:\n"
    "  /etc/xdg/count/count.conf    for every user (each folder of $XDG_CONFIG_DIRS)\n"
    "  ~/.config/count/count.conf   for one user ($XDG_CONFIG_HOME/count/count.conf)\n"
#endif
    "They hold a setting a line, KEY = VALUE with the keys of the options above\n"
    "(\"limit = 10\", \"kiosk = true\"); # starts a comment. The game never writes them.\n";

constexpr const char* LockText =
    "Locked with --kiosk, the game stays on the whole screen (F11 does nothing) and\n"
    "neither the window's close, Alt+F4 nor a click on Exit ends it; the keyboard's\n"
    "shortcuts go to the game where the desktop lets them. A grown-up leaves by\n"
    "holding the menu's Exit (the cross) for 3 seconds, while a ring fills around it;\n"
    "letting go earlier goes on playing. A signal (SIGTERM) or logging out still ends\n"
    "it at once.\n";

// Where the help of an option begins, and how wide the text may be.
constexpr std::size_t HelpColumn = 20;
constexpr std::size_t TextWidth = 80;

// The help of one option, its words wrapped from HelpColumn to TextWidth.
std::string OptionLine(const std::string& option, std::string_view help) {
    std::string text = "  " + option;
    std::size_t column = text.size();
    bool first = true;
    while (!help.empty()) {
        const std::size_t space = help.find(' ');
        const std::string_view word = help.substr(0, space);
        help.remove_prefix(space == std::string_view::npos ? help.size() : space + 1);
        if (first && column + 1 < HelpColumn) {
            text.append(HelpColumn - column, ' ');
        } else if (first || column + 1 + word.size() >= TextWidth) {
            text += '\n';
            text.append(HelpColumn, ' ');
        } else {
            text += ' ';
        }
        column = (text.size() - text.rfind('\n') - 1) + word.size();
        text += word;
        first = false;
    }
    return text + "\n";
}

int Print(std::FILE* out, const std::string& text) {
    const bool written = std::fputs(text.c_str(), out) >= 0;
    return std::fflush(out) == 0 && written ? 0 : 1;
}

std::string Quote(const std::string& text) {
    std::string quoted(1, '"');
    quoted += text;
    quoted += '"';
    return quoted;
}

TCommandLine Mistake(std::string what) {
    TCommandLine line;
    line.ask = TCommandLine::TAsk::Mistake;
    line.mistake = std::move(what);
    return line;
}

} // namespace

std::string UsageText() {
    std::string text = "Usage: count [OPTION]...\n\n";
    text += About;
    text += "\nOptions:\n";
    for (const TSettingKey& setting : SettingKeys()) {
        std::string option = "--";
        option += setting.option;
        if (!setting.value.empty()) {
            option += setting.alone.empty() ? "=" : "[=";
            option += setting.value;
            option += setting.alone.empty() ? "" : "]";
        }
        text += OptionLine(option, setting.help);
    }
    text += OptionLine("-h, --help", "print this text and exit");
    text += OptionLine("-v, --version", "print the version and exit");
    text += "An option that is true or false may be given a value, as --mute=false.\n\n";
    text += LockText;
    text += "\n";
    text += LanguagesText;
    std::string codes;
    for (const std::string& code : GameLanguages())
        codes += " " + code;
    text += "Languages:" + (codes.empty() ? std::string(" none found") : codes) + "\n\n";
    text += SettingsFilesText;
    return text;
}

TCommandLine ReadCommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            TCommandLine line;
            line.ask = TCommandLine::TAsk::Help;
            return line;
        }
        if (argument == "--version" || argument == "-v") {
            TCommandLine line;
            line.ask = TCommandLine::TAsk::Version;
            return line;
        }
    }
    TCommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!argument.starts_with("-"))
            return Mistake(Quote(argument) + ": count takes options only");
        if (!argument.starts_with("--") || argument == "--")
            return Mistake(std::string("unknown option ") + Quote(argument));
        const std::size_t equals = argument.find('=');
        const std::string option = argument.substr(0, equals);
        const TSettingKey* setting = FindSettingOption(std::string_view(option).substr(2));
        if (!setting)
            return Mistake(std::string("unknown option ") + Quote(option));
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (!setting->alone.empty()) {
            value = setting->alone;
        } else if (setting->value.empty()) {
            value = "true";
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            return Mistake(option + " needs a value, as " + option + "=" +
                           std::string(setting->value));
        }
        const std::string takes = setting->take(value, line.settings);
        if (!takes.empty())
            return Mistake(option + " takes " + takes + ", not " + Quote(value));
    }
    return line;
}

std::optional<int> AnswerCommandLine(const TCommandLine& line, std::FILE* out, std::FILE* err) {
    switch (line.ask) {
    case TCommandLine::TAsk::Help:
        return Print(out, UsageText());
    case TCommandLine::TAsk::Version:
        return Print(out, "count " COUNT_VERSION "\n");
    case TCommandLine::TAsk::Mistake:
        Print(err, "count: " + line.mistake + "\n\n" + UsageText());
        return 2;
    case TCommandLine::TAsk::Play:
        break;
    }
    return std::nullopt;
}
