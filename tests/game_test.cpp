// Whole games on SDL's offscreen driver with the test clock: events go in, the pixels of the
// screens come back and are compared with the files drawn there.
#include "ClickFlood.h"
#include "JpegWriter.h"
#include "ObjectLayout.h"
#include "Random.h"
#include "ScreenDriver.h"
#include "SdlEvents.h"
#include "TestFiles.h"
#include "Unit2.h"
#include "Unit3.h"
#include "files/SysUtils.h"
#include "mainUnit.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace ev = sdlevents;
namespace fs = std::filesystem;
using testfiles::TempDir;

namespace {

const std::string RepoDis = std::string(COUNT_SOURCE_DIR) + "/Dis/";

TPicture Load(const std::string& path) {
    return LoadPicture(path);
}

TPicture BuiltIn(const std::string& name) {
    return Load(std::string(COUNT_SOURCE_DIR) + "/screens/res/" + name);
}

// How long the error word shows, and when the chosen range look comes back after the task
// screen closes: the behaviour's own figures, in milliseconds.
constexpr std::uint32_t PauseMs = 900;
constexpr std::uint32_t RangeLookMs = 100;
// How long a screen just come on top takes no press of a mouse button or a key.
constexpr std::uint32_t SettleMs = 500;

// The game over the repository's pictures, the main menu shown.
class Game : public ::testing::Test, public ScreenDriver {
protected:
    Game() : ScreenDriver(RepoDis) {}

    // A copy of the repository's asset folder that a test may change.
    std::string CopyOfDis() {
        fs::copy(RepoDis, fixture.path() / "Dis", fs::copy_options::recursive);
        return (fixture.path() / "Dis").string() + "/";
    }

    // A copy of the asset folder whose task background has detail in every pixel of the word's
    // area (main/2.jpg is plain white there), so that the area put back one pixel off, or not
    // at all, shows.
    std::string CopyOfDisWithDetailUnderTheWord() {
        const std::string dis = CopyOfDis();
        const testjpeg::JpegInput input{800, 600, 3, JCS_RGB};
        testfiles::WriteFile(dis + "main/2.jpg",
                             testjpeg::CompressJpeg(
                                 input,
                                 [](jpeg_compress_struct& c) { jpeg_set_quality(&c, 95, TRUE); },
                                 [](int y, JSAMPLE* row) {
                                     for (int x = 0; x < 800; ++x) {
                                         row[3 * x] = static_cast<JSAMPLE>(x * 37 + y * 11);
                                         row[3 * x + 1] = static_cast<JSAMPLE>(x * 5 + y * 29);
                                         row[3 * x + 2] = static_cast<JSAMPLE>((x ^ y) * 3);
                                     }
                                 }));
        return dis;
    }

    int WrongZone() const { return game.objcount == 1 ? 2 : 1; }

    TempDir fixture;
};

} // namespace

TEST_F(Game, TheMainMenuShowsItsBackgroundCreditAndControls) {
    TCanvas& c = *Form1->Canvas();
    EXPECT_EQ(Form1->ClientWidth(), 800);
    EXPECT_EQ(Form1->ClientHeight(), 600);
    const TPicture background = Load(RepoDis + "main/main.jpg");
    EXPECT_EQ(Mismatches(c, {200, 150, 500, 330}, background, {0, 0}), 0);

    const struct {
        TImage* control;
        const char* picture;
        TPoint at;
    } controls[] = {
        {Form1->Imgavto, "mainUnit/Imgavto.jpg", {56, 56}},
        {Form1->Imgtank, "mainUnit/Imgtank.bmp", {408, 56}},
        {Form1->Imgmult, "mainUnit/Imgmult.jpg", {672, 56}},
        {Form1->Imgfonar, "mainUnit/Imgfonar.bmp", {56, 48}},
        {Form1->Img5, "mainUnit/Img5.bmp", Corner(geometry::FiveButton)},
        {Form1->Img10, "mainUnit/Img10.bmp", Corner(geometry::TenButton)},
        {Form1->Imgplay, "mainUnit/Imgplay.bmp", Corner(geometry::Play)},
        {Form1->Imgexit, "mainUnit/Imgexit.bmp", Corner(geometry::MenuExit)},
    };
    for (const auto& k : controls) {
        EXPECT_EQ(k.control->Left(), k.at.X) << k.picture;
        EXPECT_EQ(k.control->Top(), k.at.Y) << k.picture;
        const TPicture picture = BuiltIn(k.picture);
        const TRect shown{k.at.X, k.at.Y, k.at.X + std::min(k.control->Width(), picture.Width()),
                          k.at.Y + std::min(k.control->Height(), picture.Height())};
        EXPECT_EQ(Mismatches(c, shown, picture, k.at), 0) << k.picture;
    }
    // The range buttons' pictures are 52 pixels high, cut to their 50-pixel controls: below
    // them the background shows.
    EXPECT_EQ(Form1->Img5->Height(), 50);
    EXPECT_EQ(BuiltIn("mainUnit/Img5.bmp").Height(), 52);
    EXPECT_EQ(Mismatches(c, {86, 410, 134, 412}, background, {0, 0}), 0);
    EXPECT_EQ(Mismatches(c, {142, 410, 190, 412}, background, {0, 0}), 0);

    int red = 0;
    for (int y = 540; y < 556; ++y)
        for (int x = 50; x < 400; ++x)
            red += GetRValue(c.Pixel(x, y)) > 200 && GetGValue(c.Pixel(x, y)) < 80;
    EXPECT_GT(red, 100) << "the credit line is written in red at (50, 540)";
    EXPECT_TRUE(errors.empty());
}

TEST_F(Game, ChoosingAThemeMovesTheMarkerAndRestartsThePictures) {
    game.picnumber = 4;
    Click(Form1, CentreOf(Form1->Imgpars));
    EXPECT_EQ(game.theme, "pars");
    EXPECT_EQ(game.picnumber, 1);
    EXPECT_EQ(game.piccount, game.piccount > 0 ? game.piccount : -1);
    EXPECT_EQ(Form1->Imgfonar->Left(), 496);
    EXPECT_EQ(Form1->Imgfonar->Top(), 48);
    TCanvas& c = *Form1->Canvas();
    EXPECT_EQ(c.Pixel(496, 48), RGB(192, 192, 192));
    EXPECT_EQ(c.Pixel(500, 50), RGB(0, 255, 0));
    const TPicture background = Load(RepoDis + "main/main.jpg");
    EXPECT_EQ(Mismatches(c, {56, 48, 66, 53}, background, {0, 0}), 0) << "the old place is clear";
}

TEST_F(Game, RangeButtonsDrawTheirLookAndSetTheAnswerZones) {
    TCanvas& c = *Form1->Canvas();
    for (int i = 6; i <= 10; ++i)
        EXPECT_TRUE(Form2->Img[static_cast<std::size_t>(i - 1)]->Visible()) << "at start";

    struct Case {
        int limit;
        const char* fiveLook; // the file the 5 button shows, below Dis
        const char* tenLook;
    };
    const Case cases[] = {{10, "main/dn5.bmp", "main/up10.bmp"},
                          {5, "main/up5.bmp", "main/dn10.bmp"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.limit);
        Click(Form1, CentreOf(k.limit == 5 ? Form1->Img5 : Form1->Img10));
        EXPECT_EQ(game.limit, k.limit);
        EXPECT_EQ(Mismatches(c, geometry::FiveButton, Load(RepoDis + k.fiveLook),
                             Corner(geometry::FiveButton)),
                  0);
        EXPECT_EQ(Mismatches(c, geometry::TenButton, Load(RepoDis + k.tenLook),
                             Corner(geometry::TenButton)),
                  0);
        for (int i = 1; i <= 10; ++i)
            EXPECT_EQ(Form2->Img[static_cast<std::size_t>(i - 1)]->Visible(), i <= k.limit)
                << "zone " << i;
    }
}

TEST_F(Game, PlayGivesTasksWithinTheLimitDrawnOverTheBackground) {
    for (const int limit : {5, 10}) {
        Click(Form1, CentreOf(limit == 5 ? Form1->Img5 : Form1->Img10));
        std::set<int> counts;
        for (int round = 0; round < 60; ++round) {
            Play();
            ASSERT_TRUE(Form2->Visible());
            counts.insert(game.objcount);
            ExitTask();
            ASSERT_FALSE(Form2->Visible());
        }
        EXPECT_EQ(*counts.begin(), 1);
        EXPECT_EQ(*counts.rbegin(), limit);
        EXPECT_EQ(static_cast<int>(counts.size()), limit);
    }
    Play();
    TCanvas& c = *Form2->Canvas();
    const TPicture background = Load(RepoDis + "main/2.jpg");
    EXPECT_EQ(Mismatches(c, {0, 392, 400, 470}, background, {0, 0}), 0) << "numbers 1 to 5";
    EXPECT_EQ(Mismatches(c, {550, 0, 800, 300}, background, {0, 0}), 0) << "no object there";
    const int size = ObjectSize(game.objcount);
    for (const TPoint& p : ObjectPlaces(game.objcount))
        EXPECT_GT(Mismatches(c, {p.X, p.Y, p.X + size, p.Y + size}, background, {0, 0}), 0)
            << "an object stands at " << p.X << "," << p.Y;
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Game, TheLimitFivePatchCoversNumbersSixToTen) {
    Click(Form1, CentreOf(Form1->Img5));
    Play();
    const TPicture patch = Load(RepoDis + "main/zapl.jpg");
    EXPECT_EQ(Mismatches(*Form2->Canvas(),
                         {geometry::HighNumbersPatch.X, geometry::HighNumbersPatch.Y,
                          geometry::HighNumbersPatch.X + patch.Width(),
                          geometry::HighNumbersPatch.Y + patch.Height()},
                         patch, geometry::HighNumbersPatch),
              0);
    const int before = game.objcount;
    Settle();
    const std::uint32_t start = GetTickCount();
    Click(Form2, Zone(8));
    EXPECT_EQ(game.objcount, before);
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(GetTickCount(), start) << "a hidden zone takes no click, so no error pause";
}

TEST_F(Game, AWrongAnswerFlashesTheWordThenPutsTheAreaBack) {
    Play();
    const int count = game.objcount;
    const std::vector<TColor> before = Pixels(*Form2->Canvas(), WholeScreen);
    int darkDuringPause = 0;
    steps.push_back([&] {
        const TCanvas& c = *Form2->Canvas();
        for (int y = ErrorArea.Top; y < ErrorArea.Bottom; ++y)
            for (int x = ErrorArea.Left; x < ErrorArea.Right; ++x)
                darkDuringPause += c.Pixel(x, y) == clWindowText;
    });
    Settle();
    const std::uint32_t start = GetTickCount();
    Click(Form2, Zone(WrongZone()));
    EXPECT_GT(darkDuringPause, 500) << "the word shows in the window-text colour";
    EXPECT_EQ(GetTickCount() - start, PauseMs);
    EXPECT_EQ(Pixels(*Form2->Canvas(), WholeScreen), before) << "area restored, task unchanged";
    EXPECT_EQ(game.objcount, count);
    EXPECT_FALSE(Form3->Visible());
    EXPECT_TRUE(errors.empty());
}

// Every way the error pause ends puts the word's area back exactly as it was, over a background
// whose every pixel there differs from its neighbours.
TEST_F(Game, TheWordsAreaIsPutBackPixelForPixelOverABackgroundWithDetail) {
    const std::string dis = CopyOfDisWithDetailUnderTheWord();
    UseDis(dis);
    const TPicture background = Load(dis + "main/2.jpg");
    // The word's area and a border of the background around it, where nothing else is drawn.
    const TRect around{ErrorArea.Left - 8, ErrorArea.Top - 8, ErrorArea.Right,
                       ErrorArea.Bottom + 8};
    Play(); // no range chosen: the zones 6 to 10 take answers, always wrong ones
    const auto clickZone = [](int zone) { ev::Click(Form2, Zone(zone).X, Zone(zone).Y); };
    const struct {
        const char* what;
        // What happens whenever the game waits in the pause, the first while the word shows.
        std::vector<std::function<void()>> duringThePause;
    } cases[] = {
        {"one wrong answer", {[] {}}},
        {"a second wrong answer during the pause", {[&] { clickZone(WrongZone()); }}},
        // A paint of the task screen wipes the word, and a wrong key writes it again over the
        // area saved before it. (The next task cannot come inside the pause: the reward and the
        // task screen each take no press for their first half second.)
        {"a paint of the screen, then a wrong key",
         {[] {
              Form2->Repaint();
              ev::Key(SDLK_UNKNOWN, "7");
          },
          [] {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TColor> before = Pixels(*Form2->Canvas(), ErrorArea);
        ASSERT_EQ(Mismatches(*Form2->Canvas(), around, background, {0, 0}), 0);
        int wordPixels = 0;
        steps.push_back([&] {
            const std::vector<TColor> during = Pixels(*Form2->Canvas(), ErrorArea);
            for (std::size_t i = 0; i < during.size(); ++i)
                wordPixels += during[i] != before[i];
            c.duringThePause.front()();
        });
        steps.insert(steps.end(), c.duringThePause.begin() + 1, c.duringThePause.end());
        Settle();
        Click(Form2, Zone(WrongZone()));
        EXPECT_TRUE(steps.empty());
        EXPECT_GT(wordPixels, 500) << "the word shows";
        EXPECT_EQ(app.ActiveForm(), Form2);
        EXPECT_EQ(Mismatches(*Form2->Canvas(), around, background, {0, 0}), 0)
            << "the area is put back pixel for pixel, and only the area";
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Game, TheErrorWordIsWrittenIn42PointBoldSerif) {
    // 42 points at 96 dots per inch make an em of 56 pixels. A serif capital O stands about
    // 0.69 em high with its overshoot, 37 to 40 pixels; the side of a bold one is about 0.16 em
    // thick, 8 to 10 pixels with its soft edge, where a regular weight's is 6 at most.
    constexpr int MinCapital = 37, MaxCapital = 40, MinStroke = 8, MaxStroke = 10;
    Play();
    int capital = 0, stroke = 0;
    steps.push_back([&] {
        const TCanvas& c = *Form2->Canvas();
        const TRect area = geometry::ErrorArea;
        auto dark = [&](int x, int y) {
            const TColor p = c.Pixel(x, y);
            return GetRValue(p) + GetGValue(p) + GetBValue(p) < 3 * 110;
        };
        auto darkColumn = [&](int x) {
            for (int y = area.Top; y < area.Bottom; ++y)
                if (dark(x, y))
                    return true;
            return false;
        };
        // The first letter, O: the columns from the first dark one to the next clear one.
        int left = area.Left;
        while (left < area.Right && !darkColumn(left))
            ++left;
        int right = left;
        while (right < area.Right && darkColumn(right))
            ++right;
        int top = area.Bottom, bottom = area.Top;
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = left; x < right; ++x)
                if (dark(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        capital = bottom - top;
        // Its left side, across the middle row.
        const int middle = (top + bottom) / 2;
        int x = left;
        while (x < right && !dark(x, middle))
            ++x;
        while (x < right && dark(x, middle))
            ++x, ++stroke;
    });
    Click(Form2, Zone(WrongZone()));
    EXPECT_GE(capital, MinCapital) << "the capital is " << capital << " pixels high";
    EXPECT_LE(capital, MaxCapital) << "the capital is " << capital << " pixels high";
    EXPECT_GE(stroke, MinStroke) << "its stroke is " << stroke << " pixels wide";
    EXPECT_LE(stroke, MaxStroke) << "its stroke is " << stroke << " pixels wide";
}

TEST_F(Game, TheErrorPauseSurvivesAWrapOfTheTickCounter) {
    Play();
    clock.Set(0xFFFFFF00u);
    Settle();
    const std::uint32_t start = GetTickCount();
    Click(Form2, Zone(WrongZone()));
    EXPECT_EQ(GetTickCount() - start, PauseMs);
}

TEST_F(Game, ASecondClickDuringThePauseIsJudgedAtOnce) {
    Play();
    const std::vector<TColor> before = Pixels(*Form2->Canvas(), WholeScreen);
    steps.push_back([&] { ev::Click(Form2, Zone(WrongZone()).X, Zone(WrongZone()).Y); });
    Settle();
    const std::uint32_t start = GetTickCount();
    Click(Form2, Zone(WrongZone()));
    // The second wrong answer came at once, so the pause still ends 0.9 s after the start.
    EXPECT_EQ(GetTickCount() - start, PauseMs);
    EXPECT_EQ(Pixels(*Form2->Canvas(), WholeScreen), before);
}

TEST_F(Game, AFloodOfWrongClicksKeepsOnePauseUntilTheLastAndTheAreaExact) {
    Play();
    const std::vector<TColor> before = Pixels(*Form2->Canvas(), WholeScreen);
    // One wrong answer first, so that what the first error word and the screen's reading ahead
    // keep is counted before the flood.
    Click(Form2, Zone(WrongZone()));
    Settle();
    const long residentBefore = ResidentKb();
    const std::uint32_t start = GetTickCount();
    EXPECT_EQ(ClickThroughFlood(*this, Form2, Zone(WrongZone()), FloodClicks), FloodClicks);
    EXPECT_EQ(GetTickCount() - start, FloodClicks + PauseMs) << "0.9 s after the last click";
    EXPECT_EQ(Pixels(*Form2->Canvas(), WholeScreen), before);
    EXPECT_LT(ResidentKb() - residentBefore, FloodSlackKb) << "kilobytes more after the flood";

    // And the game plays on: the right answer opens the reward.
    bool rewarded = false;
    steps.push_back([&] {
        rewarded = Form3->Visible();
        PressKey(SDLK_SPACE, " ");
    });
    Click(Form2, Zone(game.objcount));
    EXPECT_TRUE(rewarded);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Game, ARightAnswerDuringThePauseOpensTheRewardAndEndsThePause) {
    Play();
    Settle();
    const std::uint32_t start = GetTickCount();
    steps.push_back([&] {
        clock.Advance(100);
        ev::Click(Form2, Zone(game.objcount).X, Zone(game.objcount).Y);
    });
    steps.push_back([&] {
        EXPECT_TRUE(Form3->Visible());
        PressKey(SDLK_RETURN);
    });
    Click(Form2, Zone(WrongZone()));
    EXPECT_EQ(GetTickCount() - start, 100u + SettleMs) << "the pause ended when the reward closed";
    EXPECT_EQ(game.picnumber, 2);
    EXPECT_EQ(app.ActiveForm(), Form2);
    const TPicture background = Load(RepoDis + "main/2.jpg");
    EXPECT_EQ(Mismatches(*Form2->Canvas(), ErrorArea, background, {0, 0}), 0) << "no word left";
}

TEST_F(Game, ADoubleClickOnAZoneCountsAsOneClick) {
    Play();
    Settle();
    const std::uint32_t start = GetTickCount();
    ev::Click(Form2, Zone(WrongZone()).X, Zone(WrongZone()).Y, 1);
    ev::Click(Form2, Zone(WrongZone()).X, Zone(WrongZone()).Y, 2);
    app.ProcessMessages();
    EXPECT_EQ(GetTickCount() - start, PauseMs);
}

// Quick clicks as small hands give them: each press is judged on the screen it lands on, and a
// screen just come on top lets the rest of a double or triple click meant for the one before
// pass.
TEST_F(Game, QuickClicksOnNeighbouringZonesAreTwoAnswers) {
    Play();
    if (game.objcount == 1)
        game.objcount = 2; // the right zone needs a wrong neighbour on its left
    const TControl* wrong = Form2->Img[static_cast<std::size_t>(game.objcount - 2)];
    const TControl* right = Form2->Img[static_cast<std::size_t>(game.objcount - 1)];
    bool rewarded = false;
    steps.push_back([&] {
        // 300 ms into the pause, 13 pixels to the right: SDL may count it as a double-click.
        clock.Advance(300);
        ev::Click(Form2, right->Left() + 12, right->Top() + 30, 2);
    });
    steps.push_back([&] {
        rewarded = Form3->Visible();
        PressKey(SDLK_SPACE, " ");
    });
    Settle();
    ev::Click(Form2, wrong->Left() + wrong->Width() - 1, wrong->Top() + 30, 1);
    app.ProcessMessages();
    EXPECT_TRUE(rewarded);
}

TEST_F(Game, ThreeQuickClicksOnTheTaskExitLeaveTheGameOnTheMenu) {
    Play();
    Settle();
    // As SDL counts them: 1, 2, 3 quick presses 150 ms apart, near one another; the task's
    // Exit and the menu's lie under the same spot.
    for (int press = 1; press <= 3; ++press) {
        ev::Click(Form2, CentreOf(Form2->Imgexit).X, CentreOf(Form2->Imgexit).Y - press, press);
        app.ProcessMessages();
        clock.Advance(150);
    }
    EXPECT_FALSE(app.Terminated());
    EXPECT_EQ(app.ActiveForm(), Form1);
    // Once the menu has been on top for half a second, its Exit ends the game.
    Click(Form1, CentreOf(Form1->Imgexit));
    EXPECT_TRUE(app.Terminated());
}

TEST_F(Game, AClickOrTapWithAnyButtonGoesOnFromTheRewardAfterHalfASecond) {
    Play();
    for (const Uint8 button :
         {Uint8{SDL_BUTTON_LEFT}, Uint8{SDL_BUTTON_RIGHT}, Uint8{SDL_BUTTON_MIDDLE}}) {
        const int picture = game.picnumber;
        bool stayed = false;
        steps.push_back([&] {
            // The press that gave the answer, doubled, and another 499 ms on: the picture stays.
            ev::Click(Form3, 400, 300, 2);
            clock.Advance(499);
            ev::Button(Form3, SDL_MOUSEBUTTONDOWN, 100, 100, 1, button);
            ev::Button(Form3, SDL_MOUSEBUTTONUP, 100, 100, 1, button);
        });
        steps.push_back([&] {
            stayed = Form3->Visible() && game.picnumber == picture;
            clock.Advance(1);
            ev::Button(Form3, SDL_MOUSEBUTTONDOWN, 100, 100, 1, button);
            ev::Button(Form3, SDL_MOUSEBUTTONUP, 100, 100, 1, button);
        });
        Settle();
        ev::Button(Form2, SDL_MOUSEBUTTONDOWN, Zone(game.objcount).X, Zone(game.objcount).Y, 1,
                   button);
        ev::Button(Form2, SDL_MOUSEBUTTONUP, Zone(game.objcount).X, Zone(game.objcount).Y, 1,
                   button);
        app.ProcessMessages();
        EXPECT_TRUE(stayed) << "button " << int(button);
        EXPECT_FALSE(Form3->Visible()) << "button " << int(button);
        EXPECT_EQ(game.picnumber, picture + 1) << "button " << int(button);
        EXPECT_EQ(app.ActiveForm(), Form2);
        EXPECT_TRUE(steps.empty());
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Game, NumberKeysAnswerAsAClickOnTheirZone) {
    Click(Form1, CentreOf(Form1->Img10));
    Play();
    // The keys of each zone: the main row's digit (typed as text) and the keypad's, with Num
    // Lock off (no text) and on.
    const auto press = [this](int zone, int way) {
        const int digit = zone % 10;
        const std::string text = std::to_string(digit);
        const SDL_Keycode keypad = digit == 0 ? SDLK_KP_0 : SDLK_KP_1 + digit - 1;
        if (way == 0)
            PressKey(SDLK_0 + digit, text.c_str());
        else if (way == 1)
            PressKey(keypad);
        else
            PressKey(keypad, text.c_str(), KMOD_NUM);
    };
    for (int way = 0; way < 3; ++way) {
        for (const int count : {1, 7, 10}) {
            SCOPED_TRACE("count " + std::to_string(count) + ", way " + std::to_string(way));
            game.objcount = count;
            const int wrong = count == 1 ? 10 : count - 1;
            int darkDuringPause = 0;
            bool rewarded = false;
            steps.push_back([&] {
                for (int y = ErrorArea.Top; y < ErrorArea.Bottom; ++y)
                    for (int x = ErrorArea.Left; x < ErrorArea.Right; ++x)
                        darkDuringPause += Form2->Canvas()->Pixel(x, y) == clWindowText;
                press(count, way); // the pause takes the right key as it takes a click
            });
            steps.push_back([&] {
                rewarded = Form3->Visible();
                press(3, way); // and the reward goes on with a number key too
            });
            const int picture = game.picnumber;
            press(wrong, way);
            app.ProcessMessages();
            EXPECT_GT(darkDuringPause, 500) << "a wrong key writes the word";
            EXPECT_TRUE(rewarded) << "the right key opens the reward";
            EXPECT_EQ(game.picnumber, picture + 1);
            EXPECT_EQ(app.ActiveForm(), Form2);
            EXPECT_TRUE(steps.empty());
        }
    }

    // Only zones that are shown answer: with limit 5, the keys 6 to 9 and 0 do nothing.
    ExitTask();
    Click(Form1, CentreOf(Form1->Img5));
    Play();
    game.objcount = 5;
    Settle();
    const std::uint32_t start = GetTickCount();
    for (const char* text : {"6", "0", "a", "-"})
        ev::Key(SDLK_UNKNOWN, text);
    app.ProcessMessages();
    EXPECT_EQ(GetTickCount(), start) << "no error pause";
    EXPECT_FALSE(Form3->Visible());
    EXPECT_TRUE(errors.empty());
}

// A paint of the task screen during the pause (the window uncovered, say) wipes the word; the
// next wrong answer writes it again. (A new task cannot come during the pause: the reward and
// then the task screen each take no press for their first half second, longer than the pause.)
TEST_F(Game, AWrongAnswerAfterAPaintDuringThePauseWritesTheWordAgain) {
    Play(); // no range chosen: the zones 6 to 10 take answers, always wrong ones
    const TPicture background = Load(RepoDis + "main/2.jpg");
    const auto dark = [] {
        int n = 0;
        for (int y = ErrorArea.Top; y < ErrorArea.Bottom; ++y)
            for (int x = ErrorArea.Left; x < ErrorArea.Right; ++x)
                n += Form2->Canvas()->Pixel(x, y) == clWindowText;
        return n;
    };
    int darkAfterThePaint = -1, darkAgain = 0;
    steps.push_back([&] {
        Form2->Repaint();
        darkAfterThePaint = dark();
        ev::Key(SDLK_UNKNOWN, "7");
    });
    steps.push_back([&] { darkAgain = dark(); });
    Settle();
    ev::Key(SDLK_UNKNOWN, "7");
    app.ProcessMessages();
    EXPECT_EQ(darkAfterThePaint, 0) << "the paint wiped the word";
    EXPECT_GT(darkAgain, 500) << "the word shows again";
    EXPECT_EQ(Mismatches(*Form2->Canvas(), ErrorArea, background, {0, 0}), 0)
        << "and its area is put back once the pause ends";
    EXPECT_TRUE(steps.empty());
}

TEST_F(Game, RightAnswersShowTheThemesPicturesInTurnAndAKeyGoesOn) {
    const std::string dis = CopyOfDis();
    for (const char* extra : {"4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg", "9.jpg", "10.jpg",
                              "11.jpg", "12.jpg", "13.jpg", "14.jpg", "15.jpg", "16.jpg"})
        fs::remove(fs::path(dis) / "avia" / extra);
    UseDis(dis);
    Click(Form1, CentreOf(Form1->Imgavia));
    ASSERT_EQ(game.piccount, 3);
    Play();

    std::vector<int> shown;
    for (int round = 0; round < 4; ++round) {
        const int picture = game.picnumber;
        steps.push_back([&, picture] {
            EXPECT_TRUE(Form3->Visible());
            EXPECT_EQ(Mismatches(*Form3->Canvas(), WholeScreen,
                                 Load(dis + "avia/" + std::to_string(picture) + ".jpg"), {0, 0}),
                      0);
            shown.push_back(picture);
            ev::Click(Form3, 400, 300); // a click in its first half second leaves it
        });
        steps.push_back([&] {
            EXPECT_TRUE(Form3->Visible()) << "still open after a click in its first half second";
            PressKey(SDLK_LEFT); // an arrow types nothing: the reward stays
        });
        steps.push_back([&] {
            EXPECT_TRUE(Form3->Visible()) << "still open after an arrow key";
            PressKey(SDLK_SPACE, " ");
        });
        Click(Form2, Zone(game.objcount));
        EXPECT_FALSE(Form3->Visible());
        EXPECT_TRUE(Form2->Visible());
        EXPECT_TRUE(steps.empty());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Game, TheNextTaskIsDrawnWhenTheRewardCloses) {
    Play();
    steps.push_back([&] { PressKey(SDLK_RETURN); });
    RandSeed(99);
    Click(Form2, Zone(game.objcount));
    // The screen shows the new task: its objects stand at the places of the new count.
    const TPicture background = Load(RepoDis + "main/2.jpg");
    const int size = ObjectSize(game.objcount);
    for (const TPoint& p : ObjectPlaces(game.objcount))
        EXPECT_GT(
            Mismatches(*Form2->Canvas(), {p.X, p.Y, p.X + size, p.Y + size}, background, {0, 0}),
            0);
    EXPECT_EQ(Mismatches(*Form2->Canvas(), geometry::ErrorArea, background, {0, 0}), 0);
}

TEST_F(Game, KeysPressedTogetherOnTheRewardMoveOnePictureOn) {
    Play();
    steps.push_back([this] {
        PressKey(SDLK_a, "a");
        ev::Key(SDLK_b, "b");
        ev::Key(SDLK_c, "c");
    });
    Click(Form2, Zone(game.objcount));
    app.ProcessMessages(); // the rest of the burst reaches the task screen, which takes no keys
    EXPECT_EQ(game.picnumber, 2);
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(app.ActiveForm(), Form2);
    steps.push_back([&] {
        EXPECT_EQ(Mismatches(*Form3->Canvas(), WholeScreen, Load(RepoDis + "avto/2.jpg"), {0, 0}),
                  0);
        PressKey(SDLK_SPACE, " ");
    });
    Click(Form2, Zone(game.objcount));
    EXPECT_EQ(game.picnumber, 3);
}

TEST_F(Game, ChoosingAThemeBetweenRewardsStartsItAtItsFirstPicture) {
    Play();
    steps.push_back([&] { PressKey(SDLK_a, "a"); });
    Click(Form2, Zone(game.objcount));
    EXPECT_EQ(game.picnumber, 2);
    ExitTask();
    Click(Form1, CentreOf(Form1->Imgrobo));
    Play();
    steps.push_back([&] {
        EXPECT_EQ(Mismatches(*Form3->Canvas(), WholeScreen, Load(RepoDis + "robo/1.jpg"), {0, 0}),
                  0);
        PressKey(SDLK_ESCAPE);
    });
    Click(Form2, Zone(game.objcount));
    EXPECT_EQ(game.picnumber, 2);
}

TEST_F(Game, ExitReturnsToTheMenuAndTheRangeLookComesBackAfter100ms) {
    Click(Form1, CentreOf(Form1->Img10));
    Play();
    Settle();
    const std::uint32_t closed = GetTickCount();
    ExitTask();
    EXPECT_FALSE(Form2->Visible());
    TCanvas& c = *Form1->Canvas();
    // Uncovered, the menu repaints with the built-in look of the range buttons ...
    EXPECT_EQ(Mismatches(c, geometry::TenButton, BuiltIn("mainUnit/Img10.bmp"),
                         Corner(geometry::TenButton)),
              0);
    app.WaitMessage(RangeLookMs - 1);
    app.ProcessMessages();
    EXPECT_EQ(Mismatches(c, geometry::TenButton, BuiltIn("mainUnit/Img10.bmp"),
                         Corner(geometry::TenButton)),
              0)
        << "not before " << RangeLookMs << " ms";
    // ... and 100 ms after the task screen closed the chosen look is back, once: the loop
    // waits for its timer and no longer.
    app.WaitMessage(10 * RangeLookMs);
    EXPECT_EQ(GetTickCount() - closed, RangeLookMs);
    app.ProcessMessages();
    EXPECT_EQ(Mismatches(c, geometry::TenButton, Load(RepoDis + "main/up10.bmp"),
                         Corner(geometry::TenButton)),
              0);
    EXPECT_FALSE(Form1->Timer1.Enabled());
    for (int i = 6; i <= 10; ++i)
        EXPECT_TRUE(Form2->Img[static_cast<std::size_t>(i - 1)]->Visible());
}

TEST_F(Game, HoverLooksFollowTheSharedLitFlag) {
    TCanvas& menu = *Form1->Canvas();
    // Exit's bitmap is 48 pixels wide, narrower than its control.
    const TRect play = geometry::Play,
                exitArea{geometry::MenuExit.Left, geometry::MenuExit.Top,
                         geometry::MenuExit.Left + 48, geometry::MenuExit.Bottom};
    Move(Form1, CentreOf(Form1->Imgplay));
    EXPECT_TRUE(game.lit);
    EXPECT_EQ(Mismatches(menu, play, Load(RepoDis + "main/plup.bmp"), Corner(geometry::Play)), 0);
    Move(Form1, CentreOf(Form1->Imgexit));
    EXPECT_EQ(
        Mismatches(menu, exitArea, BuiltIn("mainUnit/Imgexit.bmp"), Corner(geometry::MenuExit)), 0)
        << "already lit: moving onto Exit draws nothing";
    // The unlit looks are the built-in ones; a mark over both shows that they are drawn.
    menu.Brush.Color = clRed;
    menu.FillRect(play);
    menu.FillRect(exitArea);
    Move(Form1, {400, 300});
    EXPECT_FALSE(game.lit);
    EXPECT_EQ(Mismatches(menu, play, Load(RepoDis + "main/pldn.bmp"), Corner(geometry::Play)), 0);
    EXPECT_EQ(
        Mismatches(menu, exitArea, Load(RepoDis + "main/exdn.bmp"), Corner(geometry::MenuExit)), 0);

    // Play is clicked lit, so the first move over the bare task screen draws Exit unlit.
    Move(Form1, CentreOf(Form1->Imgplay));
    Play();
    TCanvas& task = *Form2->Canvas();
    const TRect taskExit = geometry::TaskExit;
    task.Brush.Color = clRed;
    task.FillRect(taskExit);
    Move(Form2, {600, 300});
    EXPECT_FALSE(game.lit);
    EXPECT_EQ(
        Mismatches(task, taskExit, Load(RepoDis + "main/zexitdn.bmp"), Corner(geometry::TaskExit)),
        0);
    Move(Form2, CentreOf(Form2->Imgexit));
    EXPECT_TRUE(game.lit);
    EXPECT_EQ(
        Mismatches(task, taskExit, Load(RepoDis + "main/zexitup.bmp"), Corner(geometry::TaskExit)),
        0);
    Move(Form2, Zone(2));
    EXPECT_TRUE(game.lit) << "an answer zone is a control, not bare screen";

    // Exit is clicked lit: back on the menu Play does not light until bare screen was crossed.
    ExitTask();
    Move(Form1, CentreOf(Form1->Imgplay));
    EXPECT_EQ(Mismatches(menu, play, BuiltIn("mainUnit/Imgplay.bmp"), Corner(geometry::Play)), 0);
    Move(Form1, {400, 300});
    Move(Form1, CentreOf(Form1->Imgplay));
    EXPECT_EQ(Mismatches(menu, play, Load(RepoDis + "main/plup.bmp"), Corner(geometry::Play)), 0);
}

TEST_F(Game, AMissingPictureGivesOneMessageAndTheGameGoesOn) {
    const std::string dis = CopyOfDis();
    fs::remove(fs::path(dis) / "main" / "2.jpg");
    UseDis(dis);
    Play();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot open file " + dis + "main" + PathDelim + "2.jpg.");
    Form2->Repaint();
    Form2->Repaint();
    EXPECT_EQ(errors.size(), 1u) << "the same failure at every paint is shown once";
    EXPECT_EQ(Mismatches(*Form2->Canvas(), geometry::TaskExit, BuiltIn("Unit2/Imgexit.bmp"),
                         Corner(geometry::TaskExit)),
              0)
        << "the Exit button is still drawn";
    ExitTask();
    EXPECT_FALSE(Form2->Visible());
}

TEST_F(Game, AMissingMenuBackgroundLeavesAPlainMenuWithoutAMessage) {
    const std::string dis = CopyOfDis();
    fs::remove(fs::path(dis) / "main" / "main.jpg");
    UseDis(dis);
    Form1->Repaint();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Form1->Canvas()->Pixel(400, 300), clBtnFace);
}

TEST_F(Game, AMissingRewardPictureIsReportedAndAKeyStillGoesOn) {
    const std::string dis = CopyOfDis();
    fs::remove(fs::path(dis) / "avto" / "1.jpg");
    UseDis(dis);
    Play();
    steps.push_back([&] {
        EXPECT_EQ(Form3->Canvas()->Pixel(400, 300), clBtnFace);
        PressKey(SDLK_b, "b");
    });
    Click(Form2, Zone(game.objcount));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot open file " + dis + "avto" + PathDelim + "1.jpg.");
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(game.picnumber, 2);
}

// The task screen reads its reward picture ahead; a picture written again or removed after that,
// while the task shows, is shown or reported as it is at the click.
TEST_F(Game, ARewardPictureChangedWhileTheTaskShowsIsTakenAsItIsAtTheClick) {
    const std::string dis = CopyOfDis();
    UseDis(dis);
    const fs::path theme = fs::path(dis) / "avto";
    const TPicture other = Load((theme / "5.jpg").string());
    Play();
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "written again");
        const fs::path reward = theme / (std::to_string(game.picnumber) + ".jpg");
        Settle();
        app.ProcessMessages();
        if (removed)
            fs::remove(reward);
        else
            fs::copy_file(theme / "5.jpg", reward, fs::copy_options::overwrite_existing);
        errors.clear();
        steps.push_back([&] {
            if (removed)
                EXPECT_EQ(Form3->Canvas()->Pixel(400, 300), clBtnFace);
            else
                EXPECT_EQ(Mismatches(*Form3->Canvas(), WholeScreen, other, {0, 0}), 0);
            PressKey(SDLK_SPACE, " ");
        });
        Click(Form2, Zone(game.objcount));
        EXPECT_TRUE(steps.empty());
        if (removed)
            EXPECT_EQ(errors,
                      std::vector<std::string>{"Cannot open file " + reward.string() + "."});
        else
            EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(Form2->Visible());
    }
}

// The reward screen reads the next task's background ahead; one written again after that, while
// the reward shows, is drawn as it is when the task shows.
TEST_F(Game, ATaskBackgroundChangedWhileTheRewardShowsIsDrawnAsItIsThen) {
    const std::string dis = CopyOfDis();
    UseDis(dis);
    const fs::path background = fs::path(dis) / "main" / "2.jpg";
    const TPicture other = Load(dis + "avto/5.jpg");
    Play();
    steps.push_back([] {}); // time goes on to the reward's reading ahead
    steps.push_back([&] {
        fs::copy_file(fs::path(dis) / "avto" / "5.jpg", background,
                      fs::copy_options::overwrite_existing);
        PressKey(SDLK_SPACE, " ");
    });
    Click(Form2, Zone(game.objcount));
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(Form2->Visible());
    EXPECT_EQ(Mismatches(*Form2->Canvas(), geometry::ErrorArea, other, {0, 0}), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Game, TheIconSheetIsFoundFromAnyWorkingDirectory) {
    const fs::path before = fs::current_path();
    fs::current_path(fixture.path());
    Play();
    fs::current_path(before);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Game, ExitOnTheMenuEndsTheProgram) {
    Click(Form1, CentreOf(Form1->Imgexit));
    EXPECT_TRUE(app.Terminated());
}
