// A parent's own reward pictures: a numbered picture is found in its theme folder whatever the
// letter case of its name ("2.JPG" from a camera), exactly where the folder count finds it; and
// a family's own theme folders in their data folder, which take the place of the installed ones.
#include "GameState.h"
#include "ScopedEnv.h"
#include "ScreenDriver.h"
#include "SdlEvents.h"
#include "TestFiles.h"
#include "files/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace fs = std::filesystem;
using testfiles::TempDir;

namespace {

const std::string RepoDis = std::string(COUNT_SOURCE_DIR) + "/Dis/";

TEST(FindEntryIgnoringCase, FindsTheEntryWhateverItsLetterCase) {
    const struct {
        // files; folders when they end in '/', links to nothing when they end in '@'
        std::vector<const char*> entries;
        const char* wanted;
        const char* found;
    } cases[] = {
        {{"2.jpg"}, "2.jpg", "2.jpg"},
        {{"2.JPG"}, "2.jpg", "2.JPG"},
        {{"2.Jpg", "1.jpg"}, "2.jpg", "2.Jpg"},
        {{"2.JPG", "2.jpg", "2.Jpg"}, "2.jpg", "2.jpg"}, // the exact name first
        {{"2.jPG", "2.Jpg", "2.JPG"}, "2.jpg", "2.JPG"}, // else the first in byte order
        {{"12.jpg", "2.jpg.bak", "x2.jpg", "2.jpeg", "2jpg"}, "2.jpg", ""},
        {{"2.JPG/"}, "2.jpg", "2.JPG"}, // every kind of entry, as counted
        {{"2.jpg@"}, "2.jpg", "2.jpg"},
        {{"2.JPG@"}, "2.jpg", "2.JPG"},
        {{}, "2.jpg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.entries));
        TempDir dir;
        for (const std::string entry : c.entries) {
            if (entry.back() == '/')
                fs::create_directories(dir.path() / entry);
            else if (entry.back() == '@')
                fs::create_symlink(dir.path() / "nothing",
                                   dir.path() / entry.substr(0, entry.size() - 1));
            else
                testfiles::WriteFile(dir.path() / entry, {1});
        }
        EXPECT_EQ(FindEntryIgnoringCase(dir.str(), c.wanted), c.found);
    }
    TempDir dir;
    EXPECT_EQ(FindEntryIgnoringCase(dir.str() + "missing/", "1.jpg"), "");
}

TEST(GameState, TheRewardPathNamesTheEntryTheCountFound) {
    TempDir dir;
    const fs::path avto = dir.path() / "Dis" / "avto";
    for (const char* name : {"1.jpg", "2.JPG", "3.Jpg"})
        testfiles::WriteFile(avto / name, {1});
    GameState s;
    s.SetBaseDir(dir.str());
    s.CountThemePictures();
    ASSERT_EQ(s.piccount, 3);
    const std::string folder = s.basedir + "avto" + PathDelim;
    const struct {
        int picnumber;
        const char* name;
    } cases[] = {{1, "1.jpg"}, {2, "2.JPG"}, {3, "3.Jpg"}, {4, "4.jpg"}};
    for (const auto& c : cases) {
        s.picnumber = c.picnumber;
        EXPECT_EQ(s.RewardPicturePath(), folder + c.name) << c.picnumber;
    }
}

TEST(OwnPictures, PicturesNamedInAnyLetterCaseFromAMacAreShownInTurnWithoutAMessage) {
    TempDir fixture;
    fs::copy(RepoDis, fixture.path() / "Dis", fs::copy_options::recursive);
    const fs::path avto = fixture.path() / "Dis" / "avto";
    fs::remove_all(avto);
    fs::create_directories(avto);
    // Three different pictures, named the ways a camera or a phone names them.
    const char* names[] = {"1.jpg", "2.JPG", "3.Jpg"};
    for (int i = 0; i < 3; ++i) {
        fs::copy_file(RepoDis + "avto/" + std::to_string(i + 1) + ".jpg", avto / names[i]);
        // The AppleDouble file a Mac leaves beside each on a USB stick: its header and no picture.
        std::vector<std::uint8_t> appleDouble{0x00, 0x05, 0x16, 0x07, 0x00, 0x02, 0x00, 0x00};
        appleDouble.resize(4096, 0);
        testfiles::WriteFile(avto / ("._" + std::string(names[i])), appleDouble);
    }

    ScreenDriver driver((fixture.path() / "Dis").string() + "/");
    ASSERT_EQ(game.piccount, 3);
    driver.Play();
    std::vector<int> shown;
    for (int round = 0; round < 4; ++round) {
        driver.steps.push_back([&] {
            const int picture = game.picnumber;
            const TPicture expected =
                LoadPicture(RepoDis + "avto/" + std::to_string(picture) + ".jpg");
            EXPECT_EQ(Mismatches(*Form3->Canvas(), {0, 0, 800, 600}, expected, {0, 0}), 0)
                << names[picture - 1];
            shown.push_back(picture);
            sdlevents::Key(SDLK_SPACE, " ");
        });
        driver.Click(Form2, ScreenDriver::Zone(game.objcount));
        EXPECT_FALSE(Form3->Visible());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_TRUE(driver.errors.empty()) << driver.errors.front();
}

TEST(UserDataFolder, FollowsTheXdgRulesForTheDataHome) {
    const struct {
        const char* dataHome;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/data", "/home/anna", "/data/count/"},
        {nullptr, "/home/anna", "/home/anna/.local/share/count/"},
        {"", "/home/anna", "/home/anna/.local/share/count/"},
        {"relative/data", "/home/anna", "/home/anna/.local/share/count/"}, // ignored
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        {"/data", nullptr, "/data/count/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.dataHome ? c.dataHome : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(UserDataFolder("count"), c.folder);
    }
}

TEST(GameState, AnOwnThemeFolderTakesThePlaceOfTheInstalledOneWherePresent) {
    TempDir dir;
    for (int i = 1; i <= 3; ++i)
        testfiles::WriteFile(dir.path() / "game" / "Dis" / "avto" / (std::to_string(i) + ".jpg"),
                             {1});
    testfiles::WriteFile(dir.path() / "game" / "Dis" / "robo" / "1.jpg", {1});
    testfiles::WriteFile(dir.path() / "own" / "count" / "Dis" / "avto" / "1.JPG", {1});
    fs::create_directories(dir.path() / "own" / "count" / "Dis" / "mult"); // present, empty
    fs::create_directories(dir.path() / "own" / "count" / "Dis" / "main"); // not a theme

    GameState s;
    s.SetBaseDir((dir.path() / "game").string() + "/");
    s.SetOwnDir((dir.path() / "own" / "count").string() + "/");
    EXPECT_EQ(s.owndir, (dir.path() / "own" / "count" / "Dis").string() + "/");
    const struct {
        const char* theme;
        const char* folder; // "game" or "own"
        int piccount;
        const char* firstPicture;
    } cases[] = {
        {"Imgavto", "own", 1, "1.JPG"},  // pictures and count from the own folder
        {"Imgrobo", "game", 1, "1.jpg"}, // no own folder: the installed one
        {"Imgmult", "own", 0, "1.jpg"},  // an empty own folder still takes the place
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        s.ChooseTheme(c.theme);
        const std::string folder = std::string(c.folder) == "own" ? s.owndir : s.basedir;
        EXPECT_EQ(s.ThemeFolder(), folder + s.theme + "/");
        EXPECT_EQ(s.piccount, c.piccount);
        EXPECT_EQ(s.RewardPicturePath(), folder + s.theme + "/" + c.firstPicture);
    }
    EXPECT_EQ(s.MainFile("2.jpg"), s.basedir + "main/2.jpg") << "the rest is the game's own";

    s.SetOwnDir("");
    EXPECT_EQ(s.owndir, "");
    s.ChooseTheme("Imgavto");
    EXPECT_EQ(s.piccount, 3);
}

TEST(OwnPictures, AFamilysOwnThemeFolderGivesTheRewardsAndTheRestComesFromBesideTheGame) {
    TempDir own;
    const fs::path avto = own.path() / "Dis" / "avto";
    fs::create_directories(avto);
    // Two pictures of another theme stand in for a family's photos.
    fs::copy_file(RepoDis + "robo/3.jpg", avto / "1.jpg");
    fs::copy_file(RepoDis + "mult/2.jpg", avto / "2.jpg");

    ScreenDriver driver(RepoDis);
    driver.UseDis(RepoDis, (own.path() / "Dis").string() + "/");
    ASSERT_EQ(game.piccount, 2);
    driver.Play();
    std::vector<std::string> shown;
    for (const char* expected : {"robo/3.jpg", "mult/2.jpg", "robo/3.jpg"}) {
        driver.steps.push_back([&, expected] {
            if (Mismatches(*Form3->Canvas(), {0, 0, 800, 600}, LoadPicture(RepoDis + expected),
                           {0, 0}) == 0)
                shown.push_back(expected);
            sdlevents::Key(SDLK_SPACE, " ");
        });
        driver.Click(Form2, ScreenDriver::Zone(game.objcount));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"robo/3.jpg", "mult/2.jpg", "robo/3.jpg"}));
    EXPECT_EQ(Mismatches(*Form2->Canvas(), {550, 0, 800, 300}, LoadPicture(RepoDis + "main/2.jpg"),
                         {0, 0}),
              0)
        << "the task background comes from beside the game";
    EXPECT_TRUE(driver.errors.empty()) << driver.errors.front();
}

} // namespace
