// The game locked for a classroom, on SDL's offscreen driver with the test clock: the window's
// close refused on every screen, a quick click on the menu's Exit changing nothing, Exit held
// for 3 s ending the game with a ring filling around it, and letting go earlier leaving all as
// it was. Unlocked, the window's close ends the game from every screen.
#include "ScreenDriver.h"
#include "SdlEvents.h"
#include "Unit2.h"
#include "Unit3.h"
#include "mainUnit.h"

#include <gtest/gtest.h>

namespace ev = sdlevents;

namespace {

const std::string RepoDis = std::string(COUNT_SOURCE_DIR) + "/Dis/";

// How long Exit is held to leave, as a grown-up is told.
constexpr std::uint32_t HoldMs = 3000;

class Game : public ScreenDriver {
public:
    explicit Game(bool locked) : ScreenDriver(RepoDis, 12345, locked) {}

    // Lets ms milliseconds pass as the loop would spend them, timers firing on the way.
    void Pass(std::uint32_t ms) {
        const std::uint32_t end = GetTickCount() + ms;
        while (!app.Terminated() && static_cast<std::int32_t>(end - GetTickCount()) > 0) {
            app.WaitMessage(end - GetTickCount());
            app.ProcessMessages();
        }
    }
    void Press(TPoint p) {
        Settle();
        ev::Button(Form1, SDL_MOUSEBUTTONDOWN, p.X, p.Y, 1, SDL_BUTTON_LEFT);
        app.ProcessMessages();
    }
    void Release(TPoint p) {
        ev::Button(Form1, SDL_MOUSEBUTTONUP, p.X, p.Y, 1, SDL_BUTTON_LEFT);
        app.ProcessMessages();
    }
    TPoint Exit() const { return CentreOf(Form1->Imgexit); }
    // Pixels around Exit that are yellow now and were not before: the filled part of the ring.
    int Filled(const std::vector<TColor>& before) const {
        const std::vector<TColor> now = Pixels(*Form1->Canvas(), WholeScreen);
        int filled = 0;
        for (std::size_t i = 0; i < now.size(); ++i)
            filled += now[i] != before[i] && GetRValue(now[i]) > 200 && GetGValue(now[i]) > 150 &&
                      GetBValue(now[i]) < 80;
        return filled;
    }
    int Changed(const std::vector<TColor>& before) const {
        const std::vector<TColor> now = Pixels(*Form1->Canvas(), WholeScreen);
        int changed = 0;
        for (std::size_t i = 0; i < now.size(); ++i)
            changed += now[i] != before[i];
        return changed;
    }
};

TEST(Locked, TheWindowsCloseIsRefusedOnEveryScreen) {
    Game g(true);
    ev::CloseRequest();
    g.app.ProcessMessages();
    EXPECT_FALSE(g.app.Terminated()) << "on the menu";
    EXPECT_EQ(g.app.ActiveForm(), Form1);

    g.Play();
    ev::CloseRequest();
    g.app.ProcessMessages();
    EXPECT_FALSE(g.app.Terminated()) << "on the task screen";
    EXPECT_EQ(g.app.ActiveForm(), Form2);

    // On the reward, from inside its modal show.
    bool rewardStayed = false;
    g.steps.push_back([] { ev::CloseRequest(); });
    g.steps.push_back([&] {
        rewardStayed = Form3->Visible() && g.app.ActiveForm() == Form3;
        g.PressKey(SDLK_SPACE, " ");
    });
    g.Click(Form2, ScreenDriver::Zone(game.objcount));
    EXPECT_TRUE(rewardStayed);
    EXPECT_FALSE(g.app.Terminated()) << "on the reward";
    EXPECT_EQ(g.app.ActiveForm(), Form2) << "a key went on from the reward as ever";

    // The task screen's Exit still goes back to the menu.
    g.ExitTask();
    EXPECT_EQ(g.app.ActiveForm(), Form1);
    EXPECT_TRUE(g.errors.empty()) << g.errors.front();
}

TEST(Locked, AQuickClickOnExitChangesNothing) {
    Game g(true);
    const std::vector<TColor> before = Pixels(*Form1->Canvas(), WholeScreen);
    for (const std::uint32_t heldMs : {0u, 100u, 250u}) {
        SCOPED_TRACE(heldMs);
        g.Press(g.Exit());
        g.Pass(heldMs);
        EXPECT_EQ(g.Changed(before), 0) << "while it is held";
        g.Release(g.Exit());
        g.Pass(2 * HoldMs);
        EXPECT_FALSE(g.app.Terminated());
        EXPECT_EQ(g.Changed(before), 0) << "after it";
    }
    // A double-click is two quick clicks.
    g.Settle();
    ev::Click(Form1, g.Exit().X, g.Exit().Y, 1);
    ev::Click(Form1, g.Exit().X, g.Exit().Y, 2);
    g.app.ProcessMessages();
    g.Pass(2 * HoldMs);
    EXPECT_FALSE(g.app.Terminated());
    EXPECT_EQ(g.Changed(before), 0);
}

TEST(Locked, HoldingExitForThreeSecondsEndsTheGame) {
    Game g(true);
    g.Press(g.Exit());
    g.Pass(HoldMs - 1);
    EXPECT_FALSE(g.app.Terminated()) << "not before " << HoldMs << " ms";
    g.Pass(1);
    EXPECT_TRUE(g.app.Terminated()) << "at " << HoldMs << " ms";
}

TEST(Locked, AHoldMovedOffExitStillCounts) {
    Game g(true);
    g.Press(g.Exit());
    ev::Motion(Form1, 400, 300);
    g.app.ProcessMessages();
    g.Pass(HoldMs);
    EXPECT_TRUE(g.app.Terminated());
}

TEST(Locked, ARingFillsAroundExitAndLettingGoEarlierPutsAllBack) {
    Game g(true);
    const std::vector<TColor> before = Pixels(*Form1->Canvas(), WholeScreen);
    g.Press(g.Exit());
    // The ring's filled part grows with the time held: a quarter, a half, three quarters.
    std::vector<int> filled;
    for (int quarter = 1; quarter <= 3; ++quarter) {
        g.Pass(HoldMs / 4);
        filled.push_back(g.Filled(before));
    }
    ASSERT_GT(filled[2], 300) << "a ring shows around Exit";
    EXPECT_NEAR(filled[0], filled[2] / 3.0, filled[2] * 0.05);
    EXPECT_NEAR(filled[1], filled[2] * 2 / 3.0, filled[2] * 0.05);
    // It stays around Exit: nothing changes farther than 40 pixels from its centre.
    const TPoint centre = g.Exit();
    const std::vector<TColor> now = Pixels(*Form1->Canvas(), WholeScreen);
    int far = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            far += now[static_cast<std::size_t>(y * 800 + x)] !=
                       before[static_cast<std::size_t>(y * 800 + x)] &&
                   (std::abs(x - centre.X) > 40 || std::abs(y - centre.Y) > 40);
    EXPECT_EQ(far, 0);

    // Let go at 2.25 s, released beside Exit: all is as it was, and stays so.
    g.Release({400, 300});
    EXPECT_EQ(g.Changed(before), 0);
    g.Pass(2 * HoldMs);
    EXPECT_FALSE(g.app.Terminated());
    EXPECT_EQ(g.Changed(before), 0);
    // A new hold starts from nothing: 2 s is not enough.
    g.Press(g.Exit());
    g.Pass(2000);
    g.Release(g.Exit());
    g.Pass(2 * HoldMs);
    EXPECT_FALSE(g.app.Terminated());
}

TEST(Locked, ARepaintDuringTheHoldKeepsTheRing) {
    Game g(true);
    const std::vector<TColor> before = Pixels(*Form1->Canvas(), WholeScreen);
    g.Press(g.Exit());
    g.Pass(HoldMs / 2);
    const int shown = g.Filled(before);
    ASSERT_GT(shown, 100);
    Form1->Invalidate();
    g.Pass(100);
    EXPECT_GE(g.Filled(before), shown);
    g.Release(g.Exit());
    EXPECT_EQ(g.Changed(before), 0);
}

TEST(Unlocked, AClickOnExitEndsTheGameAndAHoldDrawsNothing) {
    Game g(false);
    const std::vector<TColor> before = Pixels(*Form1->Canvas(), WholeScreen);
    g.Press(g.Exit());
    g.Pass(HoldMs / 2);
    EXPECT_EQ(g.Filled(before), 0) << "no ring";
    EXPECT_FALSE(g.app.Terminated());
    g.Release(g.Exit());
    EXPECT_TRUE(g.app.Terminated()) << "the release on Exit is its click";
}

// Where the window's close comes: on the menu, on a task, in the error pause, on the reward.
TEST(Unlocked, TheWindowsCloseEndsTheGameFromEveryScreen) {
    for (const char* screen : {"menu", "task", "pause", "reward"}) {
        SCOPED_TRACE(screen);
        Game g(false);
        const std::string where = screen;
        if (where != "menu")
            g.Play();
        if (where == "pause") {
            g.steps.push_back([] { ev::CloseRequest(); });
            g.Click(Form2, ScreenDriver::Zone(game.objcount == 1 ? 2 : 1));
        } else if (where == "reward") {
            g.steps.push_back([] { ev::CloseRequest(); });
            g.Click(Form2, ScreenDriver::Zone(game.objcount));
        } else {
            ev::CloseRequest();
            g.app.ProcessMessages();
        }
        EXPECT_TRUE(g.app.Terminated());
        EXPECT_TRUE(g.errors.empty()) << g.errors.front();
    }
}

} // namespace
