// The game's rules, asset paths and object layout.
#include "FocusCycle.h"
#include "GameState.h"
#include "Geometry.h"
#include "ObjectLayout.h"
#include "Random.h"
#include "TestFiles.h"
#include "files/SysUtils.h"

#include <gtest/gtest.h>

#include <set>

using testfiles::TempDir;

TEST(GameState, StartsWithTheInitialValues) {
    const GameState s;
    EXPECT_EQ(s.basedir, "");
    EXPECT_EQ(s.theme, "avto");
    EXPECT_EQ(s.piccount, 0);
    EXPECT_EQ(s.picnumber, 1);
    EXPECT_EQ(s.limit, 5);
    EXPECT_EQ(s.objcount, 0);
    EXPECT_FALSE(s.lit);
}

TEST(GameState, PathsAreJoinedWithThePlatformSeparator) {
    GameState s;
    const std::string d(1, PathDelim);
    s.SetBaseDir("games" + d);
    EXPECT_EQ(s.basedir, "games" + d + "Dis" + d);
    EXPECT_EQ(s.MainFile("2.jpg"), "games" + d + "Dis" + d + "main" + d + "2.jpg");
    s.theme = "avia";
    EXPECT_EQ(s.ThemePattern(), "games" + d + "Dis" + d + "avia" + d + "*.jpg");
    s.picnumber = 3;
    EXPECT_EQ(s.RewardPicturePath(), "games" + d + "Dis" + d + "avia" + d + "3.jpg");
    s.picnumber = 12;
    EXPECT_EQ(s.RewardPicturePath(), "games" + d + "Dis" + d + "avia" + d + "12.jpg");
}

TEST(GameState, CountsEveryEntryMatchingTheThemePattern) {
    TempDir dir;
    const auto avia = dir.path() / "Dis" / "avia";
    for (const char* name :
         {"1.jpg", "2.jpg", ".hidden.jpg", "3.JPG", "notes.txt", "4.bmp", "._1.jpg", "._3.JPG"})
        testfiles::WriteFile(avia / name, {1});
    std::filesystem::create_directories(avia / "folder.jpg");

    GameState s;
    s.SetBaseDir(dir.str());
    s.ChooseTheme("Imgavia");
    EXPECT_EQ(s.piccount, 5); // 1, 2, .hidden, 3.JPG and the folder; no AppleDouble "._" file
    s.ChooseTheme("Imgflot");
    EXPECT_EQ(s.theme, "flot");
    EXPECT_EQ(s.piccount, 0) << "a missing theme folder counts no pictures";
}

TEST(GameState, ChoosingAThemeTakesFourLettersAndRestartsThePictures) {
    const struct {
        const char* component;
        const char* theme;
    } cases[] = {{"Imgavto", "avto"},
                 {"Imgavia", "avia"},
                 {"Imgpars", "pars"},
                 {"Imgmult", "mult"},
                 {"Imgrobots", "robo"}};
    for (const auto& c : cases) {
        GameState s;
        s.picnumber = 7;
        s.ChooseTheme(c.component);
        EXPECT_EQ(s.theme, c.theme) << c.component;
        EXPECT_EQ(s.picnumber, 1) << c.component;
    }
    GameState same;
    same.ChooseTheme("Imgavto");
    same.picnumber = 3;
    same.ChooseTheme("Imgavto");
    EXPECT_EQ(same.picnumber, 1) << "choosing the same theme again restarts it too";
}

TEST(GameState, PicturesAdvanceAndWrapAfterTheLast) {
    const struct {
        int piccount;
        std::vector<int> shown;
    } cases[] = {
        {0, {1, 1, 1, 1}},
        {1, {1, 1, 1}},
        {3, {1, 2, 3, 1, 2, 3, 1}},
        {4, {1, 2, 3, 4, 1}},
    };
    for (const auto& c : cases) {
        GameState s;
        s.piccount = c.piccount;
        std::vector<int> shown;
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            shown.push_back(s.picnumber);
            s.AdvancePicture();
        }
        EXPECT_EQ(shown, c.shown) << "piccount " << c.piccount;
    }
}

TEST(GameState, TasksDrawEveryCountWithinTheLimitAndNoOther) {
    RandSeed(1);
    for (const int limit : {5, 10}) {
        GameState s;
        s.ChooseLimit(limit);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            s.StartTask();
            seen.insert(s.objcount);
        }
        std::set<int> expected;
        for (int n = 1; n <= limit; ++n)
            expected.insert(n);
        EXPECT_EQ(seen, expected) << "limit " << limit;
    }
}

TEST(GameState, ChangingTheLimitLeavesTheCurrentTaskAlone) {
    GameState s;
    s.ChooseLimit(10);
    RandSeed(7);
    do
        s.StartTask();
    while (s.objcount <= 5);
    const int shown = s.objcount;
    s.ChooseLimit(5);
    EXPECT_EQ(s.limit, 5);
    EXPECT_EQ(s.objcount, shown);
    s.ChooseLimit(7);
    EXPECT_EQ(s.limit, 5) << "only 5 and 10 are limits";
}

TEST(GameState, TheAnswerIsRightOnlyForTheCountShown) {
    for (int zone = 1; zone <= 10; ++zone)
        EXPECT_EQ(IsRightAnswer(zone, 4), zone == 4) << zone;
}

TEST(Random, DrawsStayBelowTheBoundAndRepeatForASeed) {
    RandSeed(42);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i)
        first.push_back(Random(8));
    RandSeed(42);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Random(8), first[static_cast<std::size_t>(i)]);
    for (const int d : first) {
        EXPECT_GE(d, 0);
        EXPECT_LT(d, 8);
    }
    EXPECT_EQ(Random(0), 0);
}

TEST(ObjectLayout, PlacesFollowTheDiePatterns) {
    const struct {
        int count;
        int size;
        std::vector<TPoint> places;
    } cases[] = {
        {1, 100, {{230, 140}}},
        {2, 100, {{130, 140}, {330, 140}}},
        {3, 100, {{80, 140}, {230, 140}, {380, 140}}},
        {4, 100, {{130, 70}, {130, 210}, {330, 70}, {330, 210}}},
        {5, 100, {{80, 60}, {80, 220}, {230, 140}, {380, 60}, {380, 220}}},
        {6, 75, {{80, 70}, {230, 70}, {380, 70}, {80, 210}, {230, 210}, {380, 210}}},
        {7, 75, {{80, 60}, {230, 60}, {380, 60}, {80, 220}, {230, 220}, {380, 220}, {130, 140}}},
        {8,
         75,
         {{80, 60},
          {230, 60},
          {380, 60},
          {80, 220},
          {230, 220},
          {380, 220},
          {130, 140},
          {330, 140}}},
        {9,
         75,
         {{70, 60},
          {170, 60},
          {270, 60},
          {370, 60},
          {70, 220},
          {170, 220},
          {270, 220},
          {370, 220},
          {130, 140}}},
        {10,
         75,
         {{70, 60},
          {170, 60},
          {270, 60},
          {370, 60},
          {70, 220},
          {170, 220},
          {270, 220},
          {370, 220},
          {130, 140},
          {330, 140}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ObjectPlaces(c.count), c.places) << "count " << c.count;
        EXPECT_EQ(ObjectSize(c.count), c.size) << "count " << c.count;
        for (const TPoint& p : c.places) {
            // Clear of the answer zones and of the error area.
            EXPECT_LE(p.Y + c.size, geometry::AnswerZone(1).Top);
            EXPECT_LE(p.X + c.size, geometry::ErrorArea.Left);
        }
    }
    EXPECT_TRUE(ObjectPlaces(0).empty());
    EXPECT_TRUE(ObjectPlaces(11).empty());
}

namespace {

constexpr TColor Field = RGB(10, 200, 30);
constexpr TColor Key = RGB(255, 0, 255);
constexpr TColor Frame = RGB(200, 200, 0);

// A sheet whose cell (c, r) holds a 30 x 30 square of a colour of its own on the key colour,
// with a key-coloured hole of 10 x 10 in the middle of the square. The top row and the right
// column of each cell are of another colour, so that only the lower-left corner has the key's.
TColor SheetPixel(int x, int y) {
    const int c = x / 50, r = y / 50, u = x % 50, v = y % 50;
    if (v == 0 || u == 49)
        return Frame;
    const bool square = u >= 10 && u < 40 && v >= 10 && v < 40;
    const bool hole = u >= 20 && u < 30 && v >= 20 && v < 30;
    return square && !hole ? RGB(20 * c + 5, 25 * r + 5, 100) : Key;
}

} // namespace

TEST(DrawObjects, DrawsOneKeyedCellStretchedAtEveryPlace) {
    TempDir dir;
    const auto sheetPath = dir.path() / "icons.bmp";
    testfiles::WriteFile(sheetPath, testfiles::Bmp24(500, 400, SheetPixel));

    for (const int count : {1, 5, 6, 10}) {
        TBitmap screen(800, 600);
        screen.Canvas().Brush.Color = Field;
        screen.Canvas().FillRect({0, 0, 800, 600});

        RandSeed(static_cast<std::uint64_t>(count));
        const int column = Random(10), row = Random(8);
        RandSeed(static_cast<std::uint64_t>(count));
        drawobjects(screen.Canvas(), count, sheetPath.string());

        const int size = ObjectSize(count);
        const TColor object = RGB(20 * column + 5, 25 * row + 5, 100);
        int objectPixels = 0;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                TColor expected = Field;
                for (const TPoint& p : ObjectPlaces(count)) {
                    if (x >= p.X && x < p.X + size && y >= p.Y && y < p.Y + size) {
                        const int u = (x - p.X) * 50 / size, v = (y - p.Y) * 50 / size;
                        const TColor cell = SheetPixel(50 * column + u, 50 * row + v);
                        expected = cell == Key ? Field : cell;
                    }
                }
                ASSERT_EQ(screen.Canvas().Pixel(x, y), expected)
                    << "count " << count << " at " << x << "," << y;
                objectPixels += expected == object;
            }
        }
        // Each copy shows the square of 30 x 30 cell pixels less its hole, stretched.
        EXPECT_EQ(objectPixels, count * (size * 30 / 50) * (size * 30 / 50) -
                                    count * (size * 10 / 50) * (size * 10 / 50));
    }
}

TEST(DrawObjects, AMissingSheetThrowsWithItsPath) {
    TBitmap screen(800, 600);
    try {
        drawobjects(screen.Canvas(), 3, "/nonexistent/icons.bmp");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot open file /nonexistent/icons.bmp.");
    }
}

TEST(Focus, KeysMoveItRoundAndRoundAndEnterOrSpacePress) {
    // On a screen of four stops, from the second: each row a key with Shift or not, and where
    // the focus is after it.
    const struct {
        TKey key;
        bool shift;
        FocusMove move;
        int at;
    } keys[] = {
        {TKey::Tab, false, FocusMove::Forward, 2},  {TKey::Right, false, FocusMove::Forward, 3},
        {TKey::Down, false, FocusMove::Forward, 0}, // round from the last to the first
        {TKey::Tab, true, FocusMove::Back, 3},      // Shift+Tab, round from the first
        {TKey::Left, false, FocusMove::Back, 2},    {TKey::Up, false, FocusMove::Back, 1},
        {TKey::Left, true, FocusMove::Back, 0}, // Shift changes only Tab
        {TKey::Enter, false, FocusMove::Press, 0},  {TKey::Space, false, FocusMove::Press, 0},
        {TKey::Escape, false, FocusMove::None, 0},  {TKey::Other, false, FocusMove::None, 0},
        {TKey::None, false, FocusMove::None, 0},
    };
    FocusCycle focus(4, 1);
    EXPECT_EQ(focus.At(), 1);
    for (const auto& k : keys) {
        const FocusMove move = FocusMoveFor(k.key, k.shift);
        EXPECT_EQ(move, k.move) << static_cast<int>(k.key) << (k.shift ? " with Shift" : "");
        if (move == FocusMove::Forward || move == FocusMove::Back)
            focus.Step(move == FocusMove::Forward);
        EXPECT_EQ(focus.At(), k.at) << static_cast<int>(k.key) << (k.shift ? " with Shift" : "");
    }

    // Started again over fewer stops, the focus is on the one asked for, inside them.
    focus.Reset(6, 5);
    focus.Reset(2, 5);
    EXPECT_EQ(focus.At(), 1);
    FocusCycle one(1, 0);
    one.Step(true);
    one.Step(false);
    EXPECT_EQ(one.At(), 0) << "one stop: the focus stays";
}

TEST(Focus, TheScanningPaceIsReadInSecondsFromHalfASecondToTen) {
    const struct {
        const char* text;
        std::uint32_t ms; // 0: not taken
    } cases[] = {
        {"1.5", 1500},
        {"1,5", 1500},
        {"2", 2000},
        {"0.5", 500},
        {".5", 500},
        {"10", 10000},
        {"10.0", 10000},
        {"3.", 3000},
        {"0.75", 750},
        {"1.2345", 1235},
        {"0.4995", 500},
        {"010", 10000},
        {"0.49", 0},
        {"0", 0},
        {"10.001", 0},
        {"11", 0},
        {"99999999999999999999", 0},
        {"", 0},
        {".", 0},
        {"-1", 0},
        {"+2", 0},
        {"1e1", 0},
        {" 2", 0},
        {"2 ", 0},
        {"2s", 0},
        {"1.5.2", 0},
        {"1,5,0", 0},
        {"two", 0},
        {"\xd9\xa2", 0}, // an Arabic-Indic two
    };
    for (const auto& c : cases) {
        const std::optional<std::uint32_t> ms = ReadScanSeconds(c.text);
        if (c.ms == 0)
            EXPECT_FALSE(ms.has_value()) << '"' << c.text << "\" gives " << ms.value_or(0);
        else
            EXPECT_EQ(ms, std::optional<std::uint32_t>(c.ms)) << '"' << c.text << '"';
    }
}
