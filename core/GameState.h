// What the game remembers and the rules that change it. No window in here.
#pragma once

#include <array>
#include <map>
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
    // A family's own asset folder, ending in its separator, or empty for none: a theme folder
    // there takes the place of basedir's of the same name, pictures and count together.
    std::string owndir;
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
    // The language of the spoken numbers, which names their folder ("ru", "de", "zh").
    std::string language = "ru";
    // The languages asked for, in the order they count: the command line's (--lang), then the
    // settings files' (language = ...); "" where one is not asked.
    std::vector<std::string> askedLanguages;

    // Sets basedir from the folder of the executable (with its trailing separator).
    void SetBaseDir(const std::string& executableFolder);
    // Sets owndir from a user's data folder for the game (with its trailing separator): its
    // "Dis" folder; no own folder when it is "".
    void SetOwnDir(const std::string& userDataFolder);
    // Counts the entries of the theme folder that match "*.jpg" into piccount.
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
    // The folder of the theme's pictures, ending in its separator: owndir's theme folder when
    // it exists, else basedir's.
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
    // Whether a language has a folder of sounds: "zvuk" + code in owndir or in basedir.
    bool HasSoundFolder(const std::string& code) const;
    // The codes of the languages that have a folder of sounds, in alphabetical order.
    std::vector<std::string> SoundLanguages() const;
    // The path of a named sound ("3", "right", "wrong"): its .ogg, else its .wav file, the
    // extension in any letter case, from the first of these folders that holds one: the
    // language's folder in owndir's "zvuk", in basedir's, then the "zvuk" folder itself, whose
    // sounds every language shares, in owndir and in basedir; the .ogg path in basedir's
    // language folder as formed when none holds it. Which file a sound is, is looked up once,
    // so a click that speaks looks up nothing in the folders; a file changed in place is still
    // read anew when it plays.
    std::string SoundPath(const std::string& name) const;

private:
    // The sounds looked up so far, by folder and name.
    mutable std::map<std::string, std::string> soundPaths_;
};
