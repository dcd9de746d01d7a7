// What the game remembers and the rules that change it. No window in here.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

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
    // The language of the spoken numbers, which names their folder: "ru", or "en".
    std::string language = "ru";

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
    // Takes the language of the spoken numbers from the user's interface language: English
    // where that is English ("en"), Russian, the game's own, otherwise.
    void ChooseLanguage(const std::string& userLanguage);
    // The path of a named sound ("3", "right", "wrong") in the folder of the language,
    // basedir + "zvuk" + language: its .ogg, else its .wav file, the extension in any letter
    // case, or the .wav path as formed when the folder has neither. Which file a sound is, is
    // looked up once, so a click that speaks looks up nothing in the folder; a file changed in
    // place is still read anew when it plays.
    std::string SoundPath(const std::string& name) const;

private:
    // The sounds looked up so far, by folder and name.
    mutable std::map<std::string, std::string> soundPaths_;
};
