// The settings a game starts with: the settings files, the machine's under the user's, and the
// command line over both. Settings are read once, at start, and never written.
//
// A settings file holds lines `key = value` in UTF-8; `#` starts a comment that runs to the end
// of its line. A line that cannot be taken (a key that is no setting, a value the key does not
// take, bytes that are not UTF-8) is left out with a message naming the file and the line, and
// the rest of the file still applies.
//
// Adding a setting: a field in TSettings, and a row in the table of Settings.cpp that names its
// key, its option on the command line, how its value is written, what it does, and how a value
// is taken (the helpers there take true or false, or a value out of a list).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Each setting is unset until a file or the command line sets it; unset, the game starts as it
// always has.
struct TSettings {
    // The theme chosen at start: the name of its folder, one of ThemeNames.
    std::optional<std::string> theme;
    // How far the tasks count at start: 5 or 10.
    std::optional<int> limit;
    // Whether the sound is off at start.
    std::optional<bool> mute;
    // Whether the game starts on the whole screen.
    std::optional<bool> fullscreen;
    // Whether the game is locked for a classroom: on the whole screen for good, the window's
    // close refused, the keyboard held, and left only by holding the main menu's Exit.
    std::optional<bool> kiosk;
    // The language the numbers are spoken in, as its two-letter code ("de").
    std::optional<std::string> language;
    // One-switch scanning's pace, in milliseconds: how long the focus stays on each control; 0
    // for a game without scanning.
    std::optional<std::uint32_t> scan;
};

// One setting, as a settings file writes it (`key = value`) and as the command line gives it
// (`--option=value` or `--option value`, and `--option` alone for one that is true or false or
// that has a value it stands for alone).
struct TSettingKey {
    std::string_view key;
    std::string_view option;
    // How its value is written in the usage text; "" for a setting that is true or false.
    std::string_view value;
    // What it does, for the usage text.
    std::string_view help;
    // Takes a value as written into the settings; returns what is wrong with it, or "" when
    // it was taken.
    std::string (*take)(std::string_view value, TSettings& into);
    // Copies this setting from above into into where above has it.
    void (*over)(const TSettings& above, TSettings& into);
    // The value the option stands for when it is given alone, for a setting with a value that
    // may be left out ("" where the value must be given).
    std::string_view alone = {};
};

// Every setting, in the order the usage text lists them.
std::span<const TSettingKey> SettingKeys();

// The setting of that key (letter case ignored), or nullptr.
const TSettingKey* FindSettingKey(std::string_view key);
// The setting of that command-line option, without its "--", or nullptr.
const TSettingKey* FindSettingOption(std::string_view option);

// Every setting above has, put over what into has.
void PutOver(const TSettings& above, TSettings& into);

// The largest settings file that is read; a larger one is no settings file, and none of it is
// taken.
inline constexpr std::size_t MaxSettingsFileSize = 64 * 1024;

// Takes the lines of a settings file's text into into, each line over those before it; calls
// report with one line of text (no newline) for each line left out, naming the file as
// fileName and the line by its number from 1.
void ReadSettingsText(std::string_view text, const std::string& fileName, TSettings& into,
                      const std::function<void(const std::string& message)>& report);

// Reads the settings files at paths in their order, each over those before it, into into. A
// file that is not there is passed over without a word; one that cannot be read, a folder in
// its place, or one larger than MaxSettingsFileSize is one report.
void ReadSettingsFiles(const std::vector<std::string>& paths, TSettings& into,
                       const std::function<void(const std::string& message)>& report);
