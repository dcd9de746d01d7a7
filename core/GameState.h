// What the game remembers and the rules that change it. No window in here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The counting limits a player can choose.
inline constexpr int SmallLimit = 5;
inline constexpr int LargeLimit = 10;

// The theme folders, in the order of the main menu's theme pictures: cars, aircraft, ships,
// helicopters, tanks, sailing ships, robots and cartoon characters.
inline constexpr std::array<std::string_view, 8> ThemeNames{"avto", "avia", "flot", "vert",
                                                            "tank", "pars", "robo", "mult"};

// The answer rule: the clicked answer zone's number must be the number of objects shown.
inline bool IsRightAnswer(int zone, int objectCount) {
    return zone == objectCount;
}

// The whole state of one game, with its initial values; one lives for the whole process.
struct GameState {
    // The asset folder, ending in its separator: the executable's folder followed by "Dis".
    std::string basedir;
    // The asset folders a family or a machine adds, most important first, each ending in its
    // separator: a theme folder in the first of them that holds a picture 1.jpg takes the place
    // of basedir's of the same name, pictures and count together; a sound is taken from the
    // first whose folder of the language holds it.
    std::vector<std::string> owndirs;
    // The theme folder inside basedir.
    std::string theme = "avto";
    // How many entries of the theme folder match "*.jpg".
    int piccount = 0;
    // The reward picture shown next, from 1.
    int picnumber = 1;
    // The highest number a task may ask for: 5 or 10.
    int limit = SmallLimit;
    // How many objects the current task shows; 0 before the first task.
    int objcount = 0;
    // Whether a hover button was last drawn lit; shared by the main menu and the task screen.
    bool lit = false;
    // Whether a key has moved a screen's focus: from then on the focus ring shows on the menu
    // and the task screen.
    bool focusShown = false;
    // How long scanning's focus stays on each control, in milliseconds; 0 for a game played
    // without scanning.
    std::uint32_t scanMs = 0;
    // The language of the spoken numbers, which names their folder ("ru", "de", "zh").
    std::string language = "ru";
    // The languages asked for, in the order they count: the command line's (--lang), then the
    // settings files' (language = ...); "" where one is not asked.
    std::vector<std::string> askedLanguages;

    // Sets basedir from the folder of the executable (with its trailing separator).
    void SetBaseDir(const std::string& executableFolder);
    // Sets owndirs from the data folders of the game (with their trailing separators), most
    // important first: the "Dis" folder of each.
    void SetOwnDirs(const std::vector<std::string>& dataFolders);
    // Takes the theme folder anew, from the first asset folder where it holds a picture 1.jpg,
    // and counts its entries that match "*.jpg" into piccount.
    void CountThemePictures();
    // Takes the theme from a theme picture's name (four letters from the fourth, "Imgavia"
    // gives "avia"), recounts its pictures and restarts the pictures at 1.
    void ChooseTheme(const std::string& componentName);
    // Sets the limit; nothing else changes. Only 5 and 10 are taken.
    void ChooseLimit(int newLimit);
    // The task-start rule: objcount becomes a random number from 1 to limit.
    void StartTask();
    // Moves on to the next reward picture, back to 1 after the last.
    void AdvancePicture();

    // The path of a file of the shared artwork folder "main".
    std::string MainFile(const std::string& name) const;
    // The folder of the theme's pictures, ending in its separator: the first of owndirs' theme
    // folders that holds a picture 1.jpg (in any letter case), else basedir's. It is looked for
    // when the pictures are counted. A theme folder there that holds none, is empty, cannot be
    // read or is no folder is passed over, with one message for each such folder in a run.
    std::string ThemeFolder() const;
    // The pattern path that CountThemePictures matches.
    std::string ThemePattern() const;
    // The path of reward picture picnumber of the theme: the theme folder's entry named
    // "<picnumber>.jpg" in any letter case, as CountThemePictures counts it ("2.JPG"), or that
    // path as formed when the folder has no such entry.
    std::string RewardPicturePath() const;
    // Chooses the language of the spoken numbers: the first of askedLanguages and then the
    // desktop's languages (its language settings as the platform gives them, first first) that
    // has a folder of sounds, else the game's own. Returns the codes asked for that have none.
    std::vector<std::string> ChooseLanguage(const std::vector<std::string>& desktopSettings);
    // Chooses the language again, from the settings the last choice had, unless the chosen one
    // was the first asked for or set on the desktop (or none was) and its folder of sounds is
    // still there: the web page's sounds arrive after the game has started, so that the first
    // choice may have seen none.
    void KeepSoundLanguage();
    // Whether a language has a folder of sounds: "zvuk" + code in basedir, or one holding a
    // sound in one of owndirs.
    bool HasSoundFolder(const std::string& code) const;
    // The codes of the languages that have a folder of sounds, in alphabetical order.
    std::vector<std::string> SoundLanguages() const;
    // The path of a named sound ("3", "right", "wrong"): its .ogg, else its .wav file, the
    // extension in any letter case, from the first of these folders that holds one: the
    // language's folder in each of owndirs' "zvuk", in basedir's, then the "zvuk" folder itself,
    // whose sounds every language shares, in each of owndirs and in basedir; the .ogg path in
    // basedir's language folder as formed when none holds it. A language's folder in owndirs
    // that holds no sound named so is passed over, with one message in a run. Which file a sound
    // is, is looked up once, so a click that speaks looks up nothing in the folders; a file
    // changed in place is still read anew when it plays.
    std::string SoundPath(const std::string& name) const;

    // Where the messages about folders passed over go, one line each without its newline;
    // standard error when unset.
    std::function<void(const std::string& message)> Report;

private:
    // The desktop's language settings the language was last chosen from, and whether that
    // choice could be no better: the first language asked for or set, or none asked or set.
    std::vector<std::string> desktopSettings_;
    bool languageSettled_ = true;
    // Tells the message about folder, unless one was told already.
    void TellOnce(const std::string& folder, const std::string& message) const;
    // Whether folder, layer's entry called name, holds a file that wanted takes: false without
    // a word when layer holds no such entry, false with a message saying why otherwise.
    bool Usable(const std::string& layer, const std::string& name,
                const std::function<bool(std::string_view entry)>& wanted,
                const std::string& naming) const;
    // Whether the language's folder in layer's "zvuk" holds a sound, looked at once.
    bool HoldsSounds(const std::string& layer, const std::string& code) const;

    // The sounds looked up so far, by folder and name.
    mutable std::map<std::string, std::string> soundPaths_;
    // Whether each folder of a language in owndirs holds a sound, once looked at.
    mutable std::map<std::string, bool> soundFolders_;
    // The theme folder taken when the pictures were last counted, and for what theme.
    std::string themeFolder_, themeFolderOf_;
    // The folders passed over and told of.
    mutable std::set<std::string> told_;
};
