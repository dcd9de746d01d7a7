#include "InstallerSettings.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::string_view SealPrefix = "# count's installer wrote this file, seal ";
// Windows' own line ends, so that every Notepad shows the lines.
constexpr std::string_view Eol = "\r\n";

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string_view text) {
    std::string lowered;
    for (const char c : text)
        lowered += Lower(c);
    return lowered;
}

// The seal of a text: its 64-bit FNV-1a hash, in hexadecimal.
std::string Seal(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// A property that is true or false as the settings write it; "" when it is neither.
std::string Flag(std::string_view value) {
    const std::string v = Lowered(value);
    if (v == "1" || v == "true" || v == "yes" || v == "on")
        return "true";
    if (v == "0" || v == "false" || v == "no" || v == "off")
        return "false";
    return {};
}

constexpr std::array<std::string_view, 8> Themes{"avto", "avia", "flot", "vert",
                                                 "tank", "pars", "robo", "mult"};

} // namespace

std::string InstallerSettingsText(const std::map<std::string, std::string>& properties,
                                  std::string& problem) {
    const auto given = [&](const char* name) {
        const auto found = properties.find(name);
        return found == properties.end() ? std::string() : found->second;
    };
    std::string lines, named;
    for (const char* flag : {"KIOSK", "FULLSCREEN", "MUTE"}) {
        const std::string value = given(flag);
        if (value.empty())
            continue;
        const std::string setting = Flag(value);
        if (setting.empty()) {
            problem = std::string(flag) + "=" + value + ": " + flag + " takes 1 or 0";
            return {};
        }
        lines += Lowered(flag) + " = " + setting + std::string(Eol);
        named += ' ';
        named += flag;
        named += '=';
        named += value;
    }
    if (const std::string theme = given("THEME"); !theme.empty()) {
        bool known = false;
        for (const std::string_view name : Themes)
            known = known || Lowered(theme) == name;
        if (!known) {
            problem = std::string("THEME=") + theme +
                      ": THEME takes avto, avia, flot, vert, tank, pars, robo or mult";
            return {};
        }
        lines += "theme = " + Lowered(theme) + std::string(Eol);
        named += " THEME=" + theme;
    }
    if (const std::string limit = given("LIMIT"); !limit.empty()) {
        if (limit != "5" && limit != "10") {
            problem = std::string("LIMIT=") + limit + ": LIMIT takes 5 or 10";
            return {};
        }
        lines += "limit = " + limit + std::string(Eol);
        named += " LIMIT=" + limit;
    }
    if (lines.empty())
        return {};
    std::string text;
    for (const std::string_view line :
         {"# The settings of count for every user of this machine, written by its installer",
          "# from the properties given to it:", "",
          "# The game reads them when it starts; a user's own file in %APPDATA%\\count\\count.conf",
          "# goes over them. Edit them as you like: an edited file is kept when the game is",
          "# removed, and an installer given properties again replaces only a file it wrote."}) {
        text += line.empty() ? std::string("#") + named : std::string(line);
        text += Eol;
    }
    text += lines;
    return text + std::string(SealPrefix) + Seal(text) + std::string(Eol);
}

bool WrittenByInstallerUnedited(std::string_view text) {
    if (!text.ends_with(Eol))
        return false;
    text.remove_suffix(Eol.size());
    const std::size_t last = text.rfind('\n');
    const std::size_t start = last == std::string_view::npos ? 0 : last + 1;
    const std::string_view seal = text.substr(start);
    return seal.starts_with(SealPrefix) &&
           seal.substr(SealPrefix.size()) == Seal(text.substr(0, start));
}
