// A parent's own reward pictures: a numbered picture is found in its theme folder whatever the
// letter case of its name ("2.JPG" from a camera), exactly where the folder count finds it; and
// the asset folders of a family and of a machine, whose theme and sound folders take the place
// of the installed ones where they hold what the game names, and are passed over with a
// message where they do not.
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
            driver.PressKey(SDLK_SPACE, " ");
        });
        driver.Click(Form2, ScreenDriver::Zone(game.objcount));
        EXPECT_FALSE(Form3->Visible());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_TRUE(driver.errors.empty()) << driver.errors.front();
}

TEST(DataFolders, FollowTheXdgRulesTheFamilysFirst) {
    const struct {
        const char* dataHome;
        const char* home;
        const char* dataDirs;
        std::vector<std::string> folders;
    } cases[] = {
        {nullptr,
         "/home/anna",
         nullptr,
         {"/home/anna/.local/share/count/", "/usr/local/share/count/", "/usr/share/count/"}},
        {"/data",
         "/home/anna",
         "",
         {"/data/count/", "/usr/local/share/count/", "/usr/share/count/"}},
        {"",
         "/home/anna",
         "/school:/usr/share/",
         {"/home/anna/.local/share/count/", "/school/count/", "/usr/share/count/"}},
        // Relative folders are left out; a folder named twice is looked at once.
        {"relative/data",
         "/home/anna",
         "share:/school/:/school",
         {"/home/anna/.local/share/count/", "/school/count/"}},
        {"/data/", nullptr, "/data", {"/data/count/"}},
        // Without a home folder, the machine's alone.
        {nullptr, nullptr, "/school", {"/school/count/"}},
        {nullptr, "", "/school", {"/school/count/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.dataHome ? c.dataHome : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)") +
                     " XDG_DATA_DIRS=" + (c.dataDirs ? c.dataDirs : "(unset)"));
        ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        ScopedEnv home("HOME", c.home);
        ScopedEnv dirs("XDG_DATA_DIRS", c.dataDirs);
        EXPECT_EQ(DataFolders("count"), c.folders);
    }
}

// Asset folders in layers: a family's, a school's (the machine's), then the game's own.
class Layers : public ::testing::Test {
protected:
    Layers() {
        const fs::path game = dir.path() / "game" / "Dis";
        const fs::path family = dir.path() / "family" / "Dis";
        const fs::path school = dir.path() / "school" / "Dis";
        for (const char* theme : {"avto", "avia", "flot", "vert", "tank", "pars", "robo", "mult"})
            for (int i = 1; i <= 12; ++i)
                Put(game / theme / (std::to_string(i) + ".jpg"));
        for (const char* name : {"1.wav", "2.wav", "3.wav", "right.ogg", "wrong.ogg"}) {
            Put(game / "zvuk" / "ru" / name);
            Put(game / "zvuk" / "en" / name);
        }
        // The family's: its own cars, camera-named photos of robots, an empty folder of
        // tanks, a file where the aircraft would be, links to the root, to /proc and to
        // themselves, and its own voice for three.
        Put(family / "avto" / "1.JPG");
        Put(family / "avto" / "2.jpg");
        Put(family / "robo" / "IMG_0001.jpg");
        Put(family / "robo" / "IMG_0002.jpg");
        fs::create_directories(family / "tank");
        Put(family / "avia");
        fs::create_symlink("/", family / "flot");
        fs::create_symlink("/proc", family / "vert");
        fs::create_symlink("pars", family / "pars");
        Put(family / "zvuk" / "ru" / "3.wav");
        // The school's: cars the family's hide, robots and tanks of its own, a sound for a
        // right answer, and notes where the English sounds would be.
        for (int i = 1; i <= 5; ++i)
            Put(school / "avto" / (std::to_string(i) + ".jpg"));
        Put(school / "robo" / "1.jpg");
        Put(school / "robo" / "2.jpg");
        Put(school / "tank" / "1.jpg");
        Put(school / "zvuk" / "ru" / "Right.OGG");
        Put(school / "zvuk" / "en" / "notes.txt");

        s.SetBaseDir((dir.path() / "game").string() + "/");
        s.SetOwnDirs({(dir.path() / "family").string() + "/",
                      (dir.path() / "nowhere").string() + "/",
                      (dir.path() / "school").string() + "/"});
        s.Report = [this](const std::string& m) { messages.push_back(m); };
    }

    static void Put(const fs::path& file) { testfiles::WriteFile(file, {1}); }
    std::string Folder(const char* layer) const {
        return (dir.path() / layer / "Dis").string() + "/";
    }

    TempDir dir;
    GameState s;
    std::vector<std::string> messages;
};

TEST_F(Layers, AThemeComesFromTheFirstLayerWhoseFolderHoldsPictureOne) {
    EXPECT_EQ(s.owndirs, (std::vector<std::string>{Folder("family"),
                                                   (dir.path() / "nowhere" / "Dis").string() + "/",
                                                   Folder("school")}));
    const struct {
        const char* theme;
        const char* layer; // "family", "school" or "game"
        int piccount;
        const char* firstPicture;
        const char* passedOver; // what the family's folder is told to be, or nullptr
    } cases[] = {
        {"Imgavto", "family", 2, "1.JPG", nullptr},
        {"Imgrobo", "school", 2, "1.jpg", "holds IMG_000"},
        {"Imgtank", "school", 1, "1.jpg", "is empty or cannot be read"},
        {"Imgavia", "game", 12, "1.jpg", "is no folder that can be opened"},
        {"Imgflot", "game", 12, "1.jpg", "but nothing named as the game names its files"},
        {"Imgvert", "game", 12, "1.jpg", "but nothing named as the game names its files"},
        {"Imgpars", "game", 12, "1.jpg", "is no folder that can be opened"},
        {"Imgmult", "game", 12, "1.jpg", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        messages.clear();
        // Chosen twice: a folder passed over is told of once.
        s.ChooseTheme(c.theme);
        s.ChooseTheme(c.theme);
        const std::string folder = Folder(c.layer) + s.theme + "/";
        EXPECT_EQ(s.ThemeFolder(), folder);
        EXPECT_EQ(s.piccount, c.piccount);
        EXPECT_EQ(s.RewardPicturePath(), folder + c.firstPicture);
        if (c.passedOver) {
            ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
            const std::string& m = messages[0];
            EXPECT_EQ(m.rfind(Folder("family") + s.theme + " ", 0), 0u) << m;
            EXPECT_NE(m.find(c.passedOver), std::string::npos) << m;
            EXPECT_NE(m.find("it is passed over. Name its pictures 1.jpg, 2.jpg, 3.jpg"),
                      std::string::npos)
                << m;
            EXPECT_EQ(m.find('\n'), std::string::npos) << "one line";
        } else {
            EXPECT_TRUE(messages.empty()) << messages.front();
        }
    }
    EXPECT_EQ(s.MainFile("2.jpg"), s.basedir + "main/2.jpg") << "the screens are the game's own";
}

TEST_F(Layers, ASoundComesFromTheFirstLayerWhoseFolderOfTheLanguageHoldsIt) {
    s.language = "ru";
    EXPECT_EQ(s.SoundPath("3"), Folder("family") + "zvuk/ru/3.wav") << "the family's voice";
    EXPECT_EQ(s.SoundPath("right"), Folder("school") + "zvuk/ru/Right.OGG");
    EXPECT_EQ(s.SoundPath("1"), Folder("game") + "zvuk/ru/1.wav");
    EXPECT_EQ(s.SoundPath("wrong"), Folder("game") + "zvuk/ru/wrong.ogg");
    EXPECT_EQ(s.SoundPath("7"), Folder("game") + "zvuk/ru/7.ogg") << "as formed: none has it";
    EXPECT_TRUE(messages.empty()) << messages.front();

    s.language = "en";
    EXPECT_EQ(s.SoundPath("right"), Folder("game") + "zvuk/en/right.ogg");
    EXPECT_EQ(s.SoundPath("3"), Folder("game") + "zvuk/en/3.wav");
    ASSERT_EQ(messages.size(), 1u) << "the school's English notes, once";
    EXPECT_EQ(messages[0], Folder("school") + "zvuk/en holds notes.txt but nothing named as the "
                                              "game names its files; it is passed over. Name "
                                              "its sounds 1.wav to 10.wav, right.ogg and "
                                              "wrong.ogg (.wav or .ogg each), for the game to "
                                              "play them.");
}

TEST_F(Layers, ANameThatCouldSteerATerminalIsShownHarmless) {
    Put(dir.path() / "family" / "Dis" / "mult" / "\x1b[2Jphoto.jpg");
    s.ChooseTheme("Imgmult");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("holds ?[2Jphoto.jpg but"), std::string::npos) << messages[0];
}

TEST(OwnPictures, AFamilysOwnThemeFolderGivesTheRewardsAndTheRestComesFromBesideTheGame) {
    TempDir own;
    const fs::path avto = own.path() / "Dis" / "avto";
    fs::create_directories(avto);
    // Two pictures of another theme stand in for a family's photos.
    fs::copy_file(RepoDis + "robo/3.jpg", avto / "1.jpg");
    fs::copy_file(RepoDis + "mult/2.jpg", avto / "2.jpg");

    ScreenDriver driver(RepoDis);
    driver.UseDis(RepoDis, {(own.path() / "Dis").string() + "/"});
    ASSERT_EQ(game.piccount, 2);
    driver.Play();
    std::vector<std::string> shown;
    for (const char* expected : {"robo/3.jpg", "mult/2.jpg", "robo/3.jpg"}) {
        driver.steps.push_back([&, expected] {
            if (Mismatches(*Form3->Canvas(), {0, 0, 800, 600}, LoadPicture(RepoDis + expected),
                           {0, 0}) == 0)
                shown.push_back(expected);
            driver.PressKey(SDLK_SPACE, " ");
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
