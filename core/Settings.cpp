#include "Settings.h"

#include "FocusCycle.h"
#include "GameState.h"
#include "Languages.h"
#include "files/SysUtils.h"

#include <algorithm>

namespace {

// ---- Values --------------------------------------------------------------------------------

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

template <auto Field> void Over(const TSettings& above, TSettings& into) {
    if (above.*Field)
        into.*Field = above.*Field;
}

// True or false as written; yes and no, on and off, 1 and 0 are taken too.
std::optional<bool> ReadFlag(std::string_view value) {
    for (const std::string_view yes : {"true", "yes", "on", "1"}) {
        if (SameWord(value, yes))
            return true;
    }
    for (const std::string_view no : {"false", "no", "off", "0"}) {
        if (SameWord(value, no))
            return false;
    }
    return std::nullopt;
}

// A setting that is true or false.
template <auto Field> std::string TakeFlag(std::string_view value, TSettings& into) {
    const std::optional<bool> flag = ReadFlag(value);
    if (!flag)
        return "true or false";
    into.*Field = *flag;
    return {};
}

std::string TakeTheme(std::string_view value, TSettings& into) {
    for (const std::string_view name : ThemeNames) {
        if (SameWord(value, name)) {
            into.theme = std::string(name);
            return {};
        }
    }
    std::string names;
    for (std::size_t i = 0; i < ThemeNames.size(); ++i)
        names += std::string(i == 0                      ? ""
                             : i + 1 < ThemeNames.size() ? ", "
                                                         : " or ") +
                 std::string(ThemeNames[i]);
    return names;
}

std::string TakeLimit(std::string_view value, TSettings& into) {
    if (value == "5" || value == "10") {
        into.limit = value == "5" ? SmallLimit : LargeLimit;
        return {};
    }
    return "5 or 10";
}

std::string TakeLanguage(std::string_view value, TSettings& into) {
    const std::string code = LanguageCode(value);
    if (code.empty())
        return "a language code, as de or zh";
    into.language = code;
    return {};
}

// Scanning's pace in seconds, or true for the usual pace and false for none.
std::string TakeScan(std::string_view value, TSettings& into) {
    if (const std::optional<std::uint32_t> ms = ReadScanSeconds(value)) {
        into.scan = *ms;
        return {};
    }
    if (const std::optional<bool> flag = ReadFlag(value)) {
        into.scan = *flag ? DefaultScanMs : 0;
        return {};
    }
    return "the seconds the focus stays on each button, from 0.5 to 10 (as 2 or 1.5), or true "
           "or false";
}

constexpr TSettingKey Keys[] = {
    {"theme", "theme", "NAME",
     "the theme chosen at start: avto (cars), avia (aircraft), flot (ships), "
     "vert (helicopters), tank (tanks), pars (sailing ships), robo (robots) "
     "or mult (cartoon characters); cars unless set",
     TakeTheme, Over<&TSettings::theme>},
    {"limit", "limit", "5|10", "how far the tasks count at start; 5 unless set", TakeLimit,
     Over<&TSettings::limit>},
    {"mute", "mute", "", "start with the sound off (M turns it on)", TakeFlag<&TSettings::mute>,
     Over<&TSettings::mute>},
    {"fullscreen", "fullscreen", "", "start on the whole screen (F11 switches)",
     TakeFlag<&TSettings::fullscreen>, Over<&TSettings::fullscreen>},
    {"kiosk", "kiosk", "", "lock the game for a classroom (see below)", TakeFlag<&TSettings::kiosk>,
     Over<&TSettings::kiosk>},
    {"language", "lang", "CODE",
     "speak the numbers in the language of that code (de, zh, ...) where the game has a voice "
     "for it; the desktop's language unless set",
     TakeLanguage, Over<&TSettings::language>},
    {"scan", "scan", "SECONDS",
     "one-switch play: the focus moves on by itself every 1.5 seconds, or every SECONDS from "
     "0.5 to 10, and any key, mouse button or tap chooses",
     TakeScan, Over<&TSettings::scan>, "1.5"},
};

// ---- Lines ---------------------------------------------------------------------------------

// Whether text is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int more = 0;
        char32_t c = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if (byte >= 0xc2 && byte <= 0xdf) {
            more = 1, c = byte & 0x1fu;
        } else if (byte >= 0xe0 && byte <= 0xef) {
            more = 2, c = byte & 0x0fu;
        } else if (byte >= 0xf0 && byte <= 0xf4) {
            more = 3, c = byte & 0x07u;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(more) >= text.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xc0u) != 0x80u)
                return false;
            c = (c << 6) | (next & 0x3fu);
        }
        if ((more == 2 && (c < 0x800 || (c >= 0xd800 && c <= 0xdfff))) ||
            (more == 3 && (c < 0x10000 || c > 0x10ffff)))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Text from a file, as a message quotes it: control characters shown as '?', so that nothing
// in a file can move a terminal's cursor or change its colours, and cut after 40 bytes.
std::string Quoted(std::string_view text) {
    std::string shown;
    for (const char c : text.substr(0, 40)) {
        const auto byte = static_cast<unsigned char>(c);
        shown += byte < 0x20 || byte == 0x7f ? '?' : c;
    }
    // A cut through a character leaves no half of it.
    if (text.size() > 40) {
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xc0u) == 0x80u)
            shown.pop_back();
        if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xc0u)
            shown.pop_back();
        shown += "...";
    }
    return "\"" + shown + "\"";
}

std::string SettingNames() {
    std::string names;
    for (std::size_t i = 0; i < std::size(Keys); ++i)
        names += std::string(i == 0                    ? ""
                             : i + 1 < std::size(Keys) ? ", "
                                                       : " and ") +
                 std::string(Keys[i].key);
    return names;
}

// What is wrong with one line of a settings file, or "" when it was taken or holds nothing.
std::string ReadLine(std::string_view line, TSettings& into) {
    if (!IsUtf8(line))
        return "not UTF-8 text";
    if (const std::size_t comment = line.find('#'); comment != std::string_view::npos)
        line = line.substr(0, comment);
    line = Trim(line);
    if (line.empty())
        return {};
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return "no \"=\" in " + Quoted(line) + ": a setting is written key = value, as limit = 10";
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    const TSettingKey* setting = FindSettingKey(key);
    if (!setting)
        return Quoted(key) + " is no setting; the settings are " + SettingNames();
    const std::string takes = setting->take(value, into);
    if (!takes.empty())
        return std::string(setting->key) + " takes " + takes + ", not " + Quoted(value);
    return {};
}

// How many of a file's lines are reported one by one; beyond them a count is told.
constexpr int LinesReported = 10;

} // namespace

std::span<const TSettingKey> SettingKeys() {
    return Keys;
}

const TSettingKey* FindSettingKey(std::string_view key) {
    for (const TSettingKey& setting : Keys) {
        if (SameWord(setting.key, key))
            return &setting;
    }
    return nullptr;
}

const TSettingKey* FindSettingOption(std::string_view option) {
    for (const TSettingKey& setting : Keys) {
        if (setting.option == option)
            return &setting;
    }
    return nullptr;
}

void PutOver(const TSettings& above, TSettings& into) {
    for (const TSettingKey& setting : Keys)
        setting.over(above, into);
}

void ReadSettingsText(std::string_view text, const std::string& fileName, TSettings& into,
                      const std::function<void(const std::string& message)>& report) {
    // Notepad begins a UTF-8 file with a byte order mark.
    if (text.starts_with("\xef\xbb\xbf"))
        text.remove_prefix(3);
    int number = 0, leftOut = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::string wrong = ReadLine(line, into);
        if (wrong.empty())
            continue;
        if (++leftOut <= LinesReported)
            report(fileName + ":" + std::to_string(number) + ": " + wrong +
                   "; the line is left out");
    }
    if (leftOut > LinesReported)
        report(fileName + ": " + std::to_string(leftOut - LinesReported) +
               " more lines are left out");
}

void ReadSettingsFiles(const std::vector<std::string>& paths, TSettings& into,
                       const std::function<void(const std::string& message)>& report) {
    const auto tooLarge = [&](const std::string& path) {
        report(path + " is larger than " + std::to_string(MaxSettingsFileSize / 1024) +
               " KiB, too large for a settings file; none of it is taken");
    };
    for (const std::string& path : paths) {
        try {
            if (FolderExists(path)) {
                report(path + " is a folder, not a settings file; it is passed over");
                continue;
            }
            const std::optional<TFileStamp> stamp = FileStampOf(path);
            if (!stamp) {
                const std::string folder = ExtractFilePath(path);
                if (!EntryNamed(folder, path.substr(folder.size())).empty())
                    report(path + " is not a plain file; it is passed over");
                continue;
            }
            if (stamp->size > MaxSettingsFileSize) {
                tooLarge(path);
                continue;
            }
            const std::vector<std::uint8_t> bytes = ReadWholeFile(path, MaxSettingsFileSize);
            ReadSettingsText({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, path,
                             into, report);
        } catch (const EInvalidGraphic&) {
            // The file grew past the size between the look and the read.
            tooLarge(path);
        } catch (const std::exception& e) {
            report(std::string(e.what()) + " Its settings are not taken.");
        }
    }
}
