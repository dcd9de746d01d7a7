// The language the numbers are spoken in: the codes of locales and language tags, the rule that
// takes the first language asked for or set on the desktop that has a folder of sounds, and the
// folders a family's own sounds come from first.
#include "GameState.h"
#include "Languages.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using testfiles::TempDir;

} // namespace

TEST(Languages, TheCodeOfALocaleOrALanguageTag) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de"},
        {"pt_BR", "pt"},
        {"pt-BR", "pt"},
        {"PT", "pt"},
        {"zh_CN.GB2312", "zh"},
        {"zh_TW", "zh"},
        {"zh-Hant-TW", "zh"},
        {"sr@latin", "sr"},
        {"fil_PH", "fil"},
        {"en", "en"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"", ""},
        {"english", ""},
        {"1", ""},
        {"de1", ""},
        {"_DE", ""},
    };
    for (const auto& [tag, code] : cases)
        EXPECT_EQ(LanguageCode(tag), code) << tag;
}

// The whole rule over each platform's lists: what is asked for (the command line's, then the
// settings file's), then the desktop's languages in their order, each taken only where it has a
// folder of sounds, else Russian.
TEST(Languages, TheFirstLanguageAskedForOrOfTheDesktopThatHasAFolder) {
    const std::set<std::string> folders = {"ru", "en", "uk", "de", "fr",
                                           "es", "pt", "zh", "it", "ar"};
    const auto has = [&](const std::string& code) { return folders.count(code) > 0; };
    struct Case {
        const char* what;
        std::vector<std::string> asked;
        // The settings as the platform gives them: on Linux LANGUAGE, LC_ALL, LC_MESSAGES and
        // LANG, those set, in that order.
        std::vector<std::string> settings;
        const char* spoken;
    };
    const Case cases[] = {
        {"LANG alone", {}, {"de_DE.UTF-8"}, "de"},
        {"LANGUAGE's list, its unknown first entry passed over",
         {},
         {"xx:uk", "en_GB.UTF-8"},
         "uk"},
        {"LANGUAGE's list in its order", {}, {"fr:de", "es_ES.UTF-8"}, "fr"},
        {"LC_ALL before LC_MESSAGES before LANG", {}, {"it_IT.UTF-8", "es_ES", "de_DE"}, "it"},
        {"LC_MESSAGES before LANG", {}, {"ar_EG.UTF-8", "de_DE.UTF-8"}, "ar"},
        {"C names no language", {}, {"C", "pt_BR.UTF-8"}, "pt"},
        {"POSIX and an empty LANGUAGE name none", {}, {"", "POSIX"}, "ru"},
        {"a region of a language with a folder", {}, {"pt_PT.UTF-8"}, "pt"},
        {"Chinese of Taiwan", {}, {"zh_TW.UTF-8"}, "zh"},
        {"a language without a folder", {}, {"ja_JP.UTF-8"}, "ru"},
        {"nothing set", {}, {}, "ru"},
        {"--lang over the desktop", {"de"}, {"fr_FR.UTF-8"}, "de"},
        {"--lang with a region", {"pt_BR"}, {}, "pt"},
        {"--lang without a folder: the desktop's next", {"xx"}, {"fr_FR.UTF-8"}, "fr"},
        {"--lang without a folder and nothing set", {"xx"}, {}, "ru"},
        {"the settings file's when --lang is not given", {"", "it"}, {"fr_FR.UTF-8"}, "it"},
        {"--lang over the settings file's", {"es", "it"}, {}, "es"},
        {"Windows' preferred languages", {}, {"zh-Hant-TW", "en-US"}, "zh"},
        {"Windows: the next where the first has none", {}, {"ja-JP", "en-US"}, "en"},
        {"the browser's preferred languages", {}, {"es-ES", "es", "en"}, "es"},
        {"the browser, none with a folder", {}, {"ko-KR", "ja"}, "ru"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseSoundLanguage(c.asked, DesktopLanguages(c.settings), has), c.spoken)
            << c.what;
}

// A family's own folder of sounds: its files for the language come first, each where it has one,
// then the game's; right and wrong from the language's folder where it has them, else from the
// folder every language shares; a language only the family has a folder for is spoken too.
TEST(Languages, AFamilysOwnSoundsComeFirst) {
    TempDir game, family;
    const std::string zvuk = game.str() + "Dis/zvuk/";
    const std::string own = family.str() + "Dis/zvuk/";
    for (const char* code : {"de", "ru"}) {
        for (int n = 1; n <= 10; ++n)
            testfiles::WriteFile(zvuk + code + "/" + std::to_string(n) + ".ogg", {1});
    }
    testfiles::WriteFile(zvuk + "right.ogg", {1});
    testfiles::WriteFile(zvuk + "wrong.ogg", {1});
    testfiles::WriteFile(own + "de/3.wav", {1});
    testfiles::WriteFile(own + "de/right.ogg", {1});
    testfiles::WriteFile(own + "eo/1.wav", {1});
    std::filesystem::create_directories(game.path() / "Dis/zvuk/notes");

    GameState state;
    state.SetBaseDir(game.str());
    state.SetOwnDirs({family.str()});
    EXPECT_EQ(state.SoundLanguages(), (std::vector<std::string>{"de", "eo", "ru"}));

    EXPECT_TRUE(state.ChooseLanguage({"de_AT.UTF-8"}).empty());
    EXPECT_EQ(state.language, "de");
    EXPECT_EQ(state.SoundPath("3"), own + "de/3.wav");
    EXPECT_EQ(state.SoundPath("4"), zvuk + "de/4.ogg");
    EXPECT_EQ(state.SoundPath("right"), own + "de/right.ogg");
    EXPECT_EQ(state.SoundPath("wrong"), zvuk + "wrong.ogg");

    state.askedLanguages = {"eo"};
    EXPECT_TRUE(state.ChooseLanguage({"de_DE.UTF-8"}).empty());
    EXPECT_EQ(state.language, "eo");
    EXPECT_EQ(state.SoundPath("1"), own + "eo/1.wav");
    EXPECT_EQ(state.SoundPath("2"), zvuk + "eo/2.ogg") << "as formed, where no folder holds it";
    EXPECT_EQ(state.SoundPath("right"), zvuk + "right.ogg");

    state.askedLanguages = {"xx", "notes"};
    EXPECT_EQ(state.ChooseLanguage({"ja_JP.UTF-8"}), (std::vector<std::string>{"xx", "notes"}));
    EXPECT_EQ(state.language, "ru");
    EXPECT_EQ(state.SoundPath("3"), zvuk + "ru/3.ogg");
    EXPECT_EQ(state.SoundPath("right"), zvuk + "right.ogg");
}

// The web page's sounds arrive after the game has started: a language chosen while no folder
// was there is chosen again, from the same settings, once they are.
TEST(Languages, ALanguageChosenBeforeItsSoundsArriveIsChosenAgain) {
    TempDir game;
    GameState state;
    state.SetBaseDir(game.str());
    EXPECT_TRUE(state.ChooseLanguage({"es-MX", "es"}).empty());
    EXPECT_EQ(state.language, "ru");
    state.KeepSoundLanguage();
    EXPECT_EQ(state.language, "ru") << "nothing there yet";
    for (const char* code : {"es", "ru"})
        std::filesystem::create_directories(game.path() / "Dis/zvuk" / code);
    state.KeepSoundLanguage();
    EXPECT_EQ(state.language, "es");
    std::filesystem::create_directories(game.path() / "Dis/zvuk/mx");
    state.KeepSoundLanguage();
    EXPECT_EQ(state.language, "es") << "a language whose folder is there stays";
}
