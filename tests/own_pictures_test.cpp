// A parent's own reward pictures: a numbered picture is found in its theme folder whatever the
// letter case of its name ("2.JPG" from a camera), exactly where the folder count finds it.
#include "GameState.h"
#include "ScreenDriver.h"
#include "SdlEvents.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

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

TEST(OwnPictures, PicturesNamedInAnyLetterCaseAreShownInTurnWithoutAMessage) {
    TempDir fixture;
    fs::copy(RepoDis, fixture.path() / "Dis", fs::copy_options::recursive);
    const fs::path avto = fixture.path() / "Dis" / "avto";
    fs::remove_all(avto);
    fs::create_directories(avto);
    // Three different pictures, named the ways a camera or a phone names them.
    const char* names[] = {"1.jpg", "2.JPG", "3.Jpg"};
    for (int i = 0; i < 3; ++i)
        fs::copy_file(RepoDis + "avto/" + std::to_string(i + 1) + ".jpg", avto / names[i]);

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

} // namespace
