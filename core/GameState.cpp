#include "GameState.h"

#include "Languages.h"
#include "Random.h"
#include "files/SysUtils.h"
#include "sound/Sound.h"

#include <algorithm>
#include <cstdio>

void GameState::SetBaseDir(const std::string& executableFolder) {
    basedir = executableFolder + "Dis" + PathDelim;
}

void GameState::SetOwnDirs(const std::vector<std::string>& dataFolders) {
    owndirs.clear();
    for (const std::string& folder : dataFolders)
        owndirs.push_back(folder + "Dis" + PathDelim);
}

namespace {

// A name from a folder as a message shows it: control characters as '?', so that no name can
// steer the terminal the message is read on.
std::string Printable(std::string_view name) {
    std::string shown(name);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return shown;
}

} // namespace

void GameState::TellOnce(const std::string& folder, const std::string& message) const {
    if (!told_.insert(folder).second)
        return;
    if (Report)
        Report(message);
    else
        std::fprintf(stderr, "count: %s\n", message.c_str());
}

bool GameState::Usable(const std::string& layer, const std::string& name,
                       const std::function<bool(std::string_view entry)>& wanted,
                       const std::string& naming) const {
    if (name.empty() || EntryNamed(layer, name).empty())
        return false;
    const std::string folder = layer + name;
    if (!FolderExists(folder)) {
        TellOnce(folder, folder +
                             " is no folder that can be opened (a file, or a link that leads "
                             "nowhere or to itself); it is passed over. " +
                             naming);
        return false;
    }
    int entries = 0;
    bool found = false;
    std::vector<std::string> others;
    ForEachFolderEntry(folder + PathDelim, [&](std::string_view entry) {
        ++entries;
        if (wanted(entry))
            found = true;
        else if (others.size() < 3)
            others.push_back(Printable(entry));
    });
    if (found)
        return true;
    if (entries == 0) {
        TellOnce(folder, folder + " is empty or cannot be read; it is passed over. " + naming);
        return false;
    }
    std::string held;
    for (const std::string& other : others)
        held += (held.empty() ? "" : ", ") + other;
    if (entries > static_cast<int>(others.size()))
        held += ", ...";
    TellOnce(folder, folder + " holds " + held + " but nothing named as the game names its " +
                         "files; it is passed over. " + naming);
    return false;
}

void GameState::CountThemePictures() {
    themeFolder_ = basedir + theme + PathDelim;
    for (const std::string& layer : owndirs) {
        if (Usable(
                layer, theme, [](std::string_view entry) { return MatchesPattern(entry, "1.jpg"); },
                "Name its pictures 1.jpg, 2.jpg, 3.jpg and so on, with no gaps, for the game to "
                "show them.")) {
            themeFolder_ = layer + theme + PathDelim;
            break;
        }
    }
    themeFolderOf_ = theme;
    const std::string pattern = ThemePattern();
    const std::string folder = ExtractFilePath(pattern);
    // A Mac writing to a foreign disk leaves an AppleDouble file "._1.jpg" beside each "1.jpg":
    // no picture, so not counted.
    piccount = CountMatchingEntries(folder, pattern.substr(folder.size()), "._*");
}

void GameState::ChooseTheme(const std::string& componentName) {
    theme = componentName.size() > 3 ? componentName.substr(3, 4) : std::string();
    CountThemePictures();
    picnumber = 1;
}

void GameState::ChooseLimit(int newLimit) {
    if (newLimit == SmallLimit || newLimit == LargeLimit)
        limit = newLimit;
}

void GameState::StartTask() {
    objcount = Random(limit) + 1;
}

void GameState::AdvancePicture() {
    ++picnumber;
    if (picnumber > piccount)
        picnumber = 1;
}

std::string GameState::MainFile(const std::string& name) const {
    return basedir + "main" + PathDelim + name;
}

std::string GameState::ThemeFolder() const {
    // Before the pictures of this theme are counted, basedir's folder.
    return themeFolderOf_ == theme && !themeFolder_.empty() ? themeFolder_
                                                            : basedir + theme + PathDelim;
}

std::string GameState::ThemePattern() const {
    return ThemeFolder() + "*.jpg";
}

std::string GameState::RewardPicturePath() const {
    const std::string folder = ThemeFolder();
    const std::string name = std::to_string(picnumber) + ".jpg";
    const std::string found = FindEntryIgnoringCase(folder, name);
    return folder + (found.empty() ? name : found);
}

std::vector<std::string>
GameState::ChooseLanguage(const std::vector<std::string>& desktopSettings) {
    desktopSettings_ = desktopSettings;
    const auto has = [this](const std::string& code) { return HasSoundFolder(code); };
    const std::vector<std::string> desktop = DesktopLanguages(desktopSettings);
    language = ChooseSoundLanguage(askedLanguages, desktop, has);
    std::string first;
    for (const std::string& asked : askedLanguages) {
        if (first.empty())
            first = LanguageCode(asked);
    }
    if (first.empty() && !desktop.empty())
        first = desktop.front();
    languageSettled_ = first.empty() || first == language;
    std::vector<std::string> without;
    for (const std::string& asked : askedLanguages) {
        if (!asked.empty() && !has(LanguageCode(asked)))
            without.push_back(asked);
    }
    return without;
}

void GameState::KeepSoundLanguage() {
    if (!languageSettled_ || !HasSoundFolder(language))
        ChooseLanguage(std::vector<std::string>(desktopSettings_));
}

bool GameState::HasSoundFolder(const std::string& code) const {
    if (code.empty())
        return false;
    for (const std::string& layer : owndirs) {
        if (HoldsSounds(layer, code))
            return true;
    }
    return FolderExists(basedir + "zvuk" + PathDelim + code);
}

std::vector<std::string> GameState::SoundLanguages() const {
    std::vector<std::string> codes;
    std::vector<std::string> dirs = owndirs;
    dirs.push_back(basedir);
    for (const std::string& dir : dirs) {
        ForEachFolderEntry(dir + "zvuk", [&](std::string_view name) {
            const std::string code(name);
            if (LanguageCode(code) == code && FolderExists(dir + "zvuk" + PathDelim + code) &&
                std::find(codes.begin(), codes.end(), code) == codes.end())
                codes.push_back(code);
        });
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

namespace {

// Whether an entry of a folder of a language is one of the sounds the game plays.
bool IsSoundName(std::string_view entry) {
    for (const char* extension : {".wav", ".ogg"}) {
        for (const char* name :
             {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "right", "wrong"}) {
            if (MatchesPattern(entry, std::string(name) + extension))
                return true;
        }
    }
    return false;
}

} // namespace

bool GameState::HoldsSounds(const std::string& layer, const std::string& code) const {
    const std::string zvuk = layer + "zvuk" + PathDelim;
    const auto [usable, first] = soundFolders_.try_emplace(zvuk + code);
    if (first)
        usable->second = Usable(zvuk, code, IsSoundName,
                                "Name its sounds 1.wav to 10.wav, right.ogg and wrong.ogg "
                                "(.wav or .ogg each), for the game to play them.");
    return usable->second;
}

std::string GameState::SoundPath(const std::string& name) const {
    const auto [known, added] = soundPaths_.try_emplace(language + PathDelim + name);
    if (!added)
        return known->second;
    const std::string shared = std::string("zvuk") + PathDelim;
    const std::string own = shared + language + PathDelim;
    std::vector<std::string> folders;
    for (const std::string& layer : owndirs) {
        if (HoldsSounds(layer, language))
            folders.push_back(layer + own);
    }
    folders.push_back(basedir + own);
    for (const std::string& layer : owndirs)
        folders.push_back(layer + shared);
    folders.push_back(basedir + shared);
    for (const std::string& folder : folders) {
        const std::string found = FindSoundFile(folder, name);
        if (!found.empty())
            return known->second = found;
    }
    return known->second = basedir + own + name + ".ogg";
}
