#include "GameState.h"

#include "Random.h"
#include "files/SysUtils.h"
#include "sound/Sound.h"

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

void GameState::ChooseLanguage(const std::string& userLanguage) {
    language = userLanguage == "en" ? "en" : "ru";
}

std::string GameState::SoundPath(const std::string& name) const {
    const std::string folder = basedir + "zvuk" + PathDelim + language + PathDelim;
    const auto [known, added] = soundPaths_.try_emplace(folder + name);
    if (added) {
        const std::string found = FindSoundFile(folder, name);
        known->second = found.empty() ? folder + name + ".wav" : found;
    }
    return known->second;
}
