#include "GameState.h"

#include "Languages.h"
#include "Random.h"
#include "files/SysUtils.h"
#include "sound/Sound.h"

#include <algorithm>

void GameState::SetBaseDir(const std::string& executableFolder) {
    basedir = executableFolder + "Dis" + PathDelim;
}

void GameState::SetOwnDir(const std::string& userDataFolder) {
    owndir = userDataFolder.empty() ? std::string() : userDataFolder + "Dis" + PathDelim;
}

void GameState::CountThemePictures() {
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
    if (!owndir.empty() && !theme.empty() && FolderExists(owndir + theme))
        return owndir + theme + PathDelim;
    return basedir + theme + PathDelim;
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
    const auto has = [this](const std::string& code) { return HasSoundFolder(code); };
    language = ChooseSoundLanguage(askedLanguages, DesktopLanguages(desktopSettings), has);
    std::vector<std::string> without;
    for (const std::string& asked : askedLanguages) {
        if (!asked.empty() && !has(LanguageCode(asked)))
            without.push_back(asked);
    }
    return without;
}

bool GameState::HasSoundFolder(const std::string& code) const {
    if (code.empty())
        return false;
    const std::string folder = std::string("zvuk") + PathDelim + code;
    return (!owndir.empty() && FolderExists(owndir + folder)) || FolderExists(basedir + folder);
}

std::vector<std::string> GameState::SoundLanguages() const {
    std::vector<std::string> codes;
    for (const std::string& dir : {owndir, basedir}) {
        if (dir.empty())
            continue;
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

std::string GameState::SoundPath(const std::string& name) const {
    const auto [known, added] = soundPaths_.try_emplace(language + PathDelim + name);
    if (!added)
        return known->second;
    const std::string shared = std::string("zvuk") + PathDelim;
    const std::string own = shared + language + PathDelim;
    for (const std::string& folder : {owndir.empty() ? "" : owndir + own, basedir + own,
                                      owndir.empty() ? "" : owndir + shared, basedir + shared}) {
        if (folder.empty())
            continue;
        const std::string found = FindSoundFile(folder, name);
        if (!found.empty())
            return known->second = found;
    }
    return known->second = basedir + own + name + ".ogg";
}
