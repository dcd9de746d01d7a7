// The game without a mouse, on SDL's offscreen driver with the test clock: the focus moved by
// the arrows and Tab and pressed with Enter or Space, Escape on the task screen, no second press
// soon after a right answer taking its reward away, and one-switch scanning.
#include "ScreenDriver.h"
#include "SdlEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ev = sdlevents;

namespace {

const std::string RepoDis = std::string(COUNT_SOURCE_DIR) + "/Dis/";

// The behaviour's own figures, in milliseconds: how long a screen just come on top takes no
// press, how long the error word shows, and the scanning pace the tests play at.
constexpr std::uint32_t SettleMs = 500;
constexpr std::uint32_t PauseMs = 900;
constexpr std::uint32_t ScanMs = 1500;
// How far the ring reaches outside the control it lies round.
constexpr int RingOutside = 3;

// The name of the control the focus ring of a form lies round: "" for no ring.
std::string RingOn(const TForm* form) {
    const TRect ring = form->FocusRingRect();
    if (ring.Empty())
        return "";
    for (const auto& c : form->Controls()) {
        const TRect b = c->BoundsRect();
        if (ring == TRect{b.Left - RingOutside, b.Top - RingOutside, b.Right + RingOutside,
                          b.Bottom + RingOutside})
            return c->Name;
    }
    return "somewhere else";
}

// The screen taking the keys: "menu", "task", "reward", or "ended" once the game has ended.
std::string Screen(const TApplication& app) {
    if (app.Terminated())
        return "ended";
    const TForm* f = app.ActiveForm();
    return f == Form1 ? "menu" : f == Form2 ? "task" : f == Form3 ? "reward" : "another";
}

// Presses a key by its name, as a person does, and lets the game take it: "Tab", "Shift+Tab",
// the arrows, "Enter", "KP_Enter", "Space", "Escape", "F1", a letter or a digit, or "right" and
// "wrong" for the number key of the task's count and of another number.
void Press(ScreenDriver& d, const std::string& name) {
    static const std::map<std::string, SDL_Keycode> named{
        {"Tab", SDLK_TAB},
        {"Left", SDLK_LEFT},
        {"Right", SDLK_RIGHT},
        {"Up", SDLK_UP},
        {"Down", SDLK_DOWN},
        {"Enter", SDLK_RETURN},
        {"KP_Enter", SDLK_KP_ENTER},
        {"Escape", SDLK_ESCAPE},
        {"F1", SDLK_F1},
    };
    if (name == "Shift+Tab") {
        d.PressKey(SDLK_TAB, nullptr, KMOD_LSHIFT);
    } else if (name == "Space") {
        d.PressKey(SDLK_SPACE, " ");
    } else if (named.count(name)) {
        d.PressKey(named.at(name));
    } else {
        std::string text = name;
        if (name == "right" || name == "wrong") {
            const int zone = name == "right" ? game.objcount : game.objcount == 1 ? 2 : 1;
            text = std::to_string(zone % 10);
        }
        d.PressKey(SDLK_UNKNOWN, text.c_str());
    }
    d.app.ProcessMessages();
}

// A key going down and coming up, with the text it types, if any.
void Tap(SDL_Keycode sym, const char* text = nullptr, Uint16 modifiers = 0) {
    ev::Key(sym, text, modifiers);
    ev::KeyUp(sym);
}

class Keys : public ::testing::Test, public ScreenDriver {
protected:
    explicit Keys(std::uint32_t scanMs = 0) : ScreenDriver(RepoDis, 12345, false, scanMs) {}

    void Press(const std::string& name) { ::Press(*this, name); }
    // Lets ms pass on the screen on top, as the loop lets it pass: the timers due meanwhile fire
    // each at its time.
    void Wait(std::uint32_t ms) {
        const std::uint32_t end = clock.Now() + ms;
        app.ProcessMessages();
        while (clock.Now() != end) {
            app.WaitMessage(end - clock.Now());
            app.ProcessMessages();
        }
    }
    // The names of the controls the focus comes to on the screen on top, a step every stepMs.
    std::vector<std::string> Visited(int count, std::uint32_t stepMs) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            Wait(stepMs);
            names.push_back(RingOn(app.ActiveForm()));
        }
        return names;
    }
};

class Scanning : public Keys {
protected:
    Scanning() : Keys(ScanMs) {}
};

} // namespace

// Each row: keys pressed from the start of a game, and where they leave it.
TEST(KeySequences, EachEndsOnItsScreenWithTheFocusWhereTheKeysMovedIt) {
    const struct {
        std::vector<std::string> keys;
        const char* screen;
        const char* ring; // the control the ring lies round, "" for none
        const char* theme;
        int limit;
    } cases[] = {
        // Enter, the keypad's Enter or Space press Play, where the focus starts, unseen.
        {{"Enter"}, "task", "", "avto", 5},
        {{"KP_Enter"}, "task", "", "avto", 5},
        {{"Space"}, "task", "", "avto", 5},
        // The first arrow or Tab shows the focus where it is; the next move it, round and round.
        {{"Tab"}, "menu", "Imgplay", "avto", 5},
        {{"Right", "Right"}, "menu", "Imgexit", "avto", 5},
        {{"Tab", "Tab", "Enter"}, "ended", "", "avto", 5},
        {{"Down", "Down", "Space"}, "ended", "", "avto", 5},
        {{"Down", "Right", "Right", "Right", "Enter"}, "menu", "Imgavia", "avia", 5},
        {{"Left", "Left", "Enter"}, "menu", "Img10", "avto", 10},
        {{"Left", "Left", "Left", "Enter"}, "menu", "Img5", "avto", 5},
        {{"Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Space"},
         "menu",
         "Imgmult",
         "mult",
         5},
        {{"Up", "Left", "Enter", "Tab", "Enter"}, "task", "Img1", "avto", 10},
        // Keys that move no focus leave the menu as it is.
        {{"Escape", "a", "F1", "m", "m"}, "menu", "", "avto", 5},
        // On the task screen Escape is Exit, and the focus goes round the numbers shown and Exit.
        {{"Enter", "Escape"}, "menu", "", "avto", 5},
        {{"Enter", "wrong"}, "task", "", "avto", 5},
        {{"Enter", "Tab"}, "task", "Img1", "avto", 5},
        {{"Enter", "Space", "Right", "Right", "Right", "Right"}, "task", "Img5", "avto", 5},
        {{"Enter", "Tab", "Right", "Right", "Right", "Right", "Right"},
         "task",
         "Imgexit",
         "avto",
         5},
        {{"Enter", "Tab", "Shift+Tab", "Enter"}, "menu", "Imgplay", "avto", 5},
        {{"Enter", "Tab", "Escape", "Right", "Enter"}, "ended", "", "avto", 5},
        {{"Left", "Left", "Enter", "Tab", "Enter", "Left", "Left"}, "task", "Img10", "avto", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        ScreenDriver d(RepoDis);
        for (const std::string& key : c.keys) {
            ASSERT_FALSE(d.app.Terminated());
            Press(d, key);
        }
        EXPECT_EQ(Screen(d.app), c.screen);
        if (!d.app.Terminated()) {
            EXPECT_EQ(RingOn(d.app.ActiveForm()), c.ring);
        }
        EXPECT_EQ(game.theme, c.theme);
        EXPECT_EQ(game.limit, c.limit);
        EXPECT_TRUE(d.errors.empty());
    }
}

// Enter on a theme, on 5 and on 10 draws the menu exactly as a click on it does.
TEST(KeySequences, EnterPressesTheFocusedControlExactlyAsAClickDoes) {
    std::vector<TColor> clicked, pressed;
    const auto canvas = [] {
        std::vector<TColor> pixels;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                pixels.push_back(Form1->Canvas()->Pixel(x, y));
        return pixels;
    };
    {
        ScreenDriver d(RepoDis);
        d.Click(Form1, ScreenDriver::CentreOf(Form1->Imgrobo));
        d.Click(Form1, ScreenDriver::CentreOf(Form1->Img10));
        clicked = canvas();
        EXPECT_EQ(game.theme, "robo");
    }
    {
        ScreenDriver d(RepoDis);
        // From Play: shown, then back past 10, 5 and the cartoons to the robots; on to 10.
        for (const char* key :
             {"Left", "Left", "Left", "Left", "Left", "Enter", "Right", "Right", "Right", "Enter"})
            Press(d, key);
        pressed = canvas();
        EXPECT_EQ(game.theme, "robo");
        EXPECT_EQ(game.limit, 10);
        EXPECT_EQ(RingOn(Form1), "Img10");
    }
    EXPECT_TRUE(clicked == pressed) << "the menu's pixels differ after keys and after clicks";
}

// A whole game with the mouse: no focus ring anywhere, ever.
TEST_F(Keys, AGamePlayedWithTheMouseShowsNoRing) {
    std::vector<std::string> rings;
    const auto look = [&] {
        for (const TForm* f :
             {static_cast<TForm*>(Form1), static_cast<TForm*>(Form2), static_cast<TForm*>(Form3)})
            if (!RingOn(f).empty())
                rings.push_back(RingOn(f));
    };
    Click(Form1, CentreOf(Form1->Imgavia));
    Click(Form1, CentreOf(Form1->Img10));
    Play();
    look();
    Click(Form2, Zone(game.objcount == 1 ? 2 : 1));
    steps.push_back([&] {
        look();
        Settle();
        ev::Click(Form3, 400, 300);
    });
    Click(Form2, Zone(game.objcount));
    look();
    ExitTask();
    look();
    EXPECT_TRUE(rings.empty()) << testing::PrintToString(rings);
    EXPECT_FALSE(game.focusShown);
}

// A second press soon after a right answer, of any kind, leaves its reward on screen: a screen
// just come on top takes no press, of a key or a button, for its first half second.
TEST_F(Keys, ASecondPressSoonAfterARightAnswerLeavesTheRewardOnScreen) {
    const auto right = [] {
        const std::string digit = std::to_string(game.objcount);
        ev::Key(SDLK_UNKNOWN, digit.c_str());
    };
    const auto rightClick = [] { ev::Click(Form2, Zone(game.objcount).X, Zone(game.objcount).Y); };
    const struct {
        const char* what;
        std::function<void()> first; // on the task screen
        std::uint32_t after;         // ms after the reward came up
        std::function<void()> second;
        bool stays;
    } cases[] = {
        {"the number key twice, 120 ms apart", right, 120, right, true},
        {"the number key twice, 250 ms apart", right, 250, right, true},
        {"the number key, then Space 499 ms on", right, SettleMs - 1,
         [] { ev::Key(SDLK_SPACE, " "); }, true},
        {"the number key held down", right, 120, [] { ev::Key(SDLK_UNKNOWN, nullptr, 0, true); },
         true},
        {"two keys leant on together", right, 0, [] { ev::Key(SDLK_a, "a"); }, true},
        {"a click, then a key 100 ms on", rightClick, 100, [] { ev::Key(SDLK_RETURN); }, true},
        {"a key, then a click 100 ms on", right, 100, [] { ev::Click(Form3, 400, 300); }, true},
        {"the number key, then Space half a second on", right, SettleMs,
         [] { ev::Key(SDLK_SPACE, " "); }, false},
    };
    Play();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int picture = game.picnumber;
        bool stayed = false;
        steps.push_back([&] {
            clock.Advance(c.after);
            c.second();
        });
        steps.push_back([&] {
            stayed = Form3->Visible() && game.picnumber == picture;
            if (stayed)
                PressKey(SDLK_SPACE, " ");
        });
        Settle();
        c.first();
        app.ProcessMessages();
        EXPECT_EQ(stayed, c.stays);
        EXPECT_EQ(game.picnumber, picture + 1) << "one picture on";
        EXPECT_EQ(Screen(app), "task");
        // A second press that went on leaves the look at the reward after it undone.
        EXPECT_EQ(steps.size(), c.stays ? 0u : 1u);
        steps.clear();
    }
    EXPECT_TRUE(errors.empty());
}

// ---- One-switch scanning ---------------------------------------------------------------------

TEST_F(Scanning, TheFocusGoesRoundTheMenuByItselfAStepEachInterval) {
    EXPECT_EQ(RingOn(Form1), "Imgplay") << "shown from the start, on Play";
    Wait(ScanMs - 1);
    EXPECT_EQ(RingOn(Form1), "Imgplay");
    Wait(1);
    EXPECT_EQ(RingOn(Form1), "Imgexit");
    EXPECT_EQ(
        Visited(11, ScanMs),
        (std::vector<std::string>{"Imgavto", "Imgavia", "Imgflot", "Imgvert", "Imgtank", "Imgpars",
                                  "Imgrobo", "Imgmult", "Img5", "Img10", "Imgplay"}));
    EXPECT_EQ(Screen(app), "menu");
}

TEST_F(Scanning, AnyKeyAnyMouseButtonOrATapChoosesTheFocusedControl) {
    Wait(3 * ScanMs);
    ASSERT_EQ(RingOn(Form1), "Imgavia");
    const TPoint play = CentreOf(Form1->Imgplay);
    const struct {
        const char* what;
        std::function<void()> press;
        bool chooses;
    } cases[] = {
        {"Space", [] { Tap(SDLK_SPACE, " "); }, true},
        {"Enter", [] { Tap(SDLK_RETURN); }, true},
        {"a letter", [] { Tap(SDLK_x, "x"); }, true},
        {"an arrow", [] { Tap(SDLK_LEFT); }, true},
        {"a function key", [] { Tap(SDLK_F1); }, true},
        {"the left button on Play", [&] { ev::Click(Form1, play.X, play.Y); }, true},
        {"the right button on bare menu",
         [] {
             ev::Button(Form1, SDL_MOUSEBUTTONDOWN, 400, 250, 1, SDL_BUTTON_RIGHT);
             ev::Button(Form1, SDL_MOUSEBUTTONUP, 400, 250, 1, SDL_BUTTON_RIGHT);
         },
         true},
        {"a tap",
         [] {
             SDL_Event e{};
             e.type = SDL_MOUSEBUTTONDOWN;
             e.button.which = SDL_TOUCH_MOUSEID;
             e.button.button = SDL_BUTTON_LEFT;
             e.button.clicks = 1;
             e.button.x = Form1->Left() + 300;
             e.button.y = Form1->Top() + 500;
             SDL_PushEvent(&e);
         },
         true},
        {"Shift alone", [] { Tap(SDLK_LSHIFT, nullptr, KMOD_LSHIFT); }, false},
        {"the pointer moving", [&] { ev::Motion(Form1, play.X, play.Y); }, false},
    };
    for (const auto& c : cases) {
        game.theme = "avto";
        c.press();
        app.ProcessMessages();
        EXPECT_EQ(game.theme, c.chooses ? "avia" : "avto") << c.what;
        EXPECT_EQ(Screen(app), "menu") << c.what;
        EXPECT_EQ(RingOn(Form1), "Imgavia") << c.what;
    }
    EXPECT_EQ(Form1->Imgfonar->Left(), Form1->Imgavia->Left()) << "the marker moved";
}

TEST_F(Scanning, OnTheTaskTheFocusGoesRoundTheNumbersShownThenExit) {
    Press("Space"); // on Play
    ASSERT_EQ(Screen(app), "task");
    EXPECT_EQ(RingOn(Form2), "Img1");
    EXPECT_EQ(Visited(6, ScanMs),
              (std::vector<std::string>{"Img2", "Img3", "Img4", "Img5", "Imgexit", "Img1"}));

    // Exit by the switch: the menu, scanned from Play again; on to 10, and Play.
    Wait(5 * ScanMs);
    ASSERT_EQ(RingOn(Form2), "Imgexit");
    Press("Space");
    ASSERT_EQ(Screen(app), "menu");
    EXPECT_EQ(RingOn(Form1), "Imgplay");
    Wait(11 * ScanMs);
    ASSERT_EQ(RingOn(Form1), "Img10");
    Press("Space");
    EXPECT_EQ(game.limit, 10);
    Wait(ScanMs);
    ASSERT_EQ(RingOn(Form1), "Imgplay");
    Press("Space");
    ASSERT_EQ(Screen(app), "task");
    EXPECT_EQ(RingOn(Form2), "Img1");
    EXPECT_EQ(Visited(11, ScanMs),
              (std::vector<std::string>{"Img2", "Img3", "Img4", "Img5", "Img6", "Img7", "Img8",
                                        "Img9", "Img10", "Imgexit", "Img1"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Scanning, TheSwitchAnswersAndGoesOnFromTheRewardOnlyAfterItsHalfSecond) {
    Press("Space");
    for (int task = 1; task <= 2; ++task) {
        SCOPED_TRACE(task);
        ASSERT_EQ(RingOn(Form2), "Img1") << "each task is scanned from 1";
        Wait(static_cast<std::uint32_t>(game.objcount - 1) * ScanMs);
        ASSERT_EQ(RingOn(Form2), "Img" + std::to_string(game.objcount));
        bool stayed = false;
        steps.push_back([&] {
            // The switch again 120 ms on, then a button 499 ms on: the picture stays.
            clock.Advance(120);
            Tap(SDLK_SPACE, " ");
        });
        steps.push_back([&] {
            clock.Advance(SettleMs - 1 - 120);
            ev::Click(Form3, 400, 300);
        });
        steps.push_back([&] {
            stayed = Form3->Visible();
            clock.Advance(1);
            Tap(SDLK_F1); // a key that types nothing goes on while scanning
        });
        PressKey(SDLK_SPACE, " ");
        app.ProcessMessages();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(game.picnumber, task + 1);
        EXPECT_EQ(Screen(app), "task");
        EXPECT_TRUE(steps.empty());
        Settle();
    }
}

class FastScanning : public Keys {
protected:
    FastScanning() : Keys(500) {}
};

// At the fastest pace, 0.5 s, a step would fall inside the 0.9 s the error word shows.
TEST_F(FastScanning, WhileTheErrorWordShowsTheFocusStaysAndTheSwitchDoesNothing) {
    Press("Space");
    const int wrong = game.objcount == 1 ? 2 : 1;
    Wait(static_cast<std::uint32_t>(wrong - 1) * 500);
    ASSERT_EQ(RingOn(Form2), "Img" + std::to_string(wrong));
    std::vector<std::string> during;
    steps.push_back([&] {
        during.push_back(RingOn(Form2));
        clock.Advance(600);
        Tap(SDLK_SPACE, " "); // the switch again, 0.6 s into the pause
    });
    steps.push_back([&] { during.push_back(RingOn(Form2)); });
    Settle();
    const std::uint32_t start = GetTickCount();
    Tap(SDLK_SPACE, " ");
    app.ProcessMessages();
    EXPECT_EQ(GetTickCount() - start, PauseMs) << "the switch did not make a second pause";
    const std::string at = "Img" + std::to_string(wrong);
    EXPECT_EQ(during, (std::vector<std::string>{at, at}));
    // Once the word has gone the focus waits a whole step before it moves on.
    Wait(499);
    EXPECT_EQ(RingOn(Form2), at);
    Wait(1);
    EXPECT_EQ(RingOn(Form2), "Img" + std::to_string(wrong + 1));
    EXPECT_EQ(game.picnumber, 1);
}

// While the switch is held down the focus stays where it chose; let go, it stays a whole step
// more before it moves on.
TEST_F(Scanning, WhileTheSwitchIsHeldDownTheFocusStays) {
    Wait(3 * ScanMs);
    ASSERT_EQ(RingOn(Form1), "Imgavia");
    ev::Key(SDLK_SPACE, " ");
    Wait(2 * ScanMs);
    EXPECT_EQ(game.theme, "avia");
    EXPECT_EQ(RingOn(Form1), "Imgavia");
    ev::KeyUp(SDLK_SPACE);
    Wait(ScanMs - 1);
    EXPECT_EQ(RingOn(Form1), "Imgavia");
    Wait(1);
    EXPECT_EQ(RingOn(Form1), "Imgflot");
    // The same with a mouse button as the switch.
    ev::Button(Form1, SDL_MOUSEBUTTONDOWN, 400, 250, 1, SDL_BUTTON_LEFT);
    Wait(2 * ScanMs);
    EXPECT_EQ(game.theme, "flot");
    EXPECT_EQ(RingOn(Form1), "Imgflot");
    ev::Button(Form1, SDL_MOUSEBUTTONUP, 400, 250, 1, SDL_BUTTON_LEFT);
    Wait(ScanMs);
    EXPECT_EQ(RingOn(Form1), "Imgvert");
}

// A locked game is left by holding Exit for 3 s: with Enter or Space on the focused Exit, or
// with the switch while scanning is on it, as with the mouse; let go sooner, the game goes on.
// Meanwhile the ring that fills round Exit takes the focus ring's place.
TEST(LockedKeys, ExitHeldWithAKeyOrTheSwitchForThreeSecondsEndsTheGame) {
    constexpr std::uint32_t HoldMs = 3000;
    const auto pass = [](ScreenDriver& d, std::uint32_t ms) {
        const std::uint32_t end = GetTickCount() + ms;
        d.app.ProcessMessages();
        while (!d.app.Terminated() && GetTickCount() != end) {
            d.app.WaitMessage(end - GetTickCount());
            d.app.ProcessMessages();
        }
    };
    const struct {
        const char* what;
        std::uint32_t scanMs;
        SDL_Keycode key; // SDLK_UNKNOWN: a mouse button
    } cases[] = {
        {"Enter", 0, SDLK_RETURN},
        {"Space", 0, SDLK_SPACE},
        {"the switch as a key", ScanMs, SDLK_x},
        {"the switch as a mouse button", ScanMs, SDLK_UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenDriver d(RepoDis, 12345, true, c.scanMs);
        if (c.scanMs == 0) {
            Press(d, "Right");
            Press(d, "Right");
        } else {
            pass(d, c.scanMs);
        }
        ASSERT_EQ(RingOn(Form1), "Imgexit");
        const auto down = [&] {
            if (c.key == SDLK_UNKNOWN)
                ev::Button(Form1, SDL_MOUSEBUTTONDOWN, 400, 250, 1, SDL_BUTTON_LEFT);
            else
                ev::Key(c.key, c.key == SDLK_SPACE ? " " : c.key == SDLK_x ? "x" : nullptr);
        };
        const auto up = [&] {
            if (c.key == SDLK_UNKNOWN)
                ev::Button(Form1, SDL_MOUSEBUTTONUP, 400, 250, 1, SDL_BUTTON_LEFT);
            else
                ev::KeyUp(c.key);
        };
        // Scanning goes on between the holds: it is waited for to come back to Exit.
        const auto backOnExit = [&] {
            for (int step = 0; step < 12 && RingOn(Form1) != "Imgexit"; ++step)
                pass(d, c.scanMs);
        };
        // A quick press does nothing; a hold let go at 2.9 s neither.
        down();
        up();
        pass(d, HoldMs);
        EXPECT_FALSE(d.app.Terminated());
        backOnExit();
        ASSERT_EQ(RingOn(Form1), "Imgexit");
        down();
        pass(d, HoldMs - 100);
        EXPECT_EQ(RingOn(Form1), "") << "the hold's ring in its place";
        up();
        pass(d, 1);
        EXPECT_EQ(RingOn(Form1), "Imgexit") << "back once let go";
        pass(d, HoldMs);
        EXPECT_FALSE(d.app.Terminated());
        // Held the whole time, the game ends.
        backOnExit();
        ASSERT_EQ(RingOn(Form1), "Imgexit");
        down();
        pass(d, HoldMs - 1);
        EXPECT_FALSE(d.app.Terminated());
        pass(d, 1);
        EXPECT_TRUE(d.app.Terminated());
    }
}
