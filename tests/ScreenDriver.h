// The three screens of the game on SDL's offscreen driver with the test clock, for tests that
// play it from outside: input pushed as a player gives it, error messages collected, and steps
// run whenever the loop would wait (that is how a test acts inside the reward screen's modal
// loop and the error pause).
#pragma once

#include "Geometry.h"
#include "Random.h"
#include "SdlEvents.h"
#include "TestClock.h"
#include "Unit2.h"
#include "Unit3.h"
#include "mainUnit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class ScreenDriver {
public:
    // Starts the game over the asset folder dis (ending in its separator), menu shown; locked for
    // a classroom when asked; with scanMs, scanning at that pace.
    explicit ScreenDriver(const std::string& dis, std::uint64_t seed = 12345, bool locked = false,
                          std::uint32_t scanMs = 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        game = GameState{};
        game.scanMs = scanMs;
        app.Initialize();
        if (locked)
            app.Lock();
        app.SetClock(&clock);
        app.OnException = [this](const std::string& m) { errors.push_back(m); };
        app.CreateForm(Form1);
        app.CreateForm(Form2);
        app.CreateForm(Form3);
        UseDis(dis);
        Form1->Show();
        RandSeed(seed);
        app.ProcessMessages();
    }
    ~ScreenDriver() { Form1 = nullptr, Form2 = nullptr, Form3 = nullptr; }
    ScreenDriver(const ScreenDriver&) = delete;
    ScreenDriver& operator=(const ScreenDriver&) = delete;

    // Points the game at an asset folder, and the asset folders of a family and a machine,
    // most important first, as the main menu does at start with its own.
    void UseDis(const std::string& dis, const std::vector<std::string>& own = {}) {
        game.basedir = dis;
        game.owndirs = own;
        game.CountThemePictures();
    }

    // A click or pointer move at a point of a form, which must be the one taking input. A click
    // comes as a person's does, once the screen just come on top takes presses.
    void Click(TForm* form, TPoint p) {
        ExpectActive(form);
        Settle();
        sdlevents::Click(form, p.X, p.Y);
        app.ProcessMessages();
    }
    // Lets the time pass until the screen on top takes presses.
    void Settle() { clock.Advance(app.PressGuardLeft()); }
    // A key pressed as a person presses it, once the screen just come on top takes keys: the
    // key going down, the text it types, if any, and the key coming up. The loop is left to take
    // it.
    void PressKey(SDL_Keycode sym, const char* text = nullptr, Uint16 modifiers = 0) {
        Settle();
        sdlevents::Key(sym, text, modifiers);
        sdlevents::KeyUp(sym);
    }
    void Move(TForm* form, TPoint p) {
        ExpectActive(form);
        sdlevents::Motion(form, p.X, p.Y);
        app.ProcessMessages();
    }
    void ExpectActive(const TForm* form) const {
        EXPECT_EQ(app.ActiveForm(), form) << "the form acted on is not the one on top";
    }
    static TPoint CentreOf(const TControl* c) {
        return {c->Left() + c->Width() / 2, c->Top() + c->Height() / 2};
    }
    void Play() { Click(Form1, CentreOf(Form1->Imgplay)); }
    void ExitTask() { Click(Form2, CentreOf(Form2->Imgexit)); }
    static TPoint Zone(int i) { return CentreOf(Form2->Img[static_cast<std::size_t>(i - 1)]); }

    TestClock clock{10000};
    TApplication app;
    std::vector<std::string> errors;
    // Run one at a time whenever the loop would wait: inside the reward's modal show, say.
    std::deque<std::function<void()>>& steps = clock.steps;
};

// The top-left corner of a rectangle.
inline TPoint Corner(const TRect& r) {
    return {r.Left, r.Top};
}

// How many pixels of area on canvas differ from the picture drawn with its corner at `at`.
inline int Mismatches(const TCanvas& canvas, const TRect& area, const TPicture& picture,
                      TPoint at) {
    int wrong = 0;
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            wrong += canvas.Pixel(x, y) != picture.Bitmap().Canvas().Pixel(x - at.X, y - at.Y);
    return wrong;
}

inline TPicture LoadPicture(const std::string& path) {
    TPicture picture;
    picture.LoadFromFile(path);
    return picture;
}

// The pixels of an area of a screen, to compare before and after.
inline std::vector<TColor> Pixels(const TCanvas& canvas, const TRect& area) {
    std::vector<TColor> result;
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            result.push_back(canvas.Pixel(x, y));
    return result;
}

// The whole of a screen.
inline constexpr TRect WholeScreen{0, 0, 800, 600};
