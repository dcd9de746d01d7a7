// The form toolkit on SDL's offscreen driver with the test clock.
#include "CountedReads.h"
#include "JpegWriter.h"
#include "SdlEvents.h"
#include "TestClock.h"
#include "TestFiles.h"
#include "files/FileCalls.h"
#include "files/SysUtils.h"
#include "forms/ErrorBox.h"
#include "forms/Forms.h"
#include "graphics/PictureStore.h"
#include "graphics/Surfaces.h"
#include "platform/Desktop.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace ev = sdlevents;
using testfiles::TempDir;

namespace {

// How long a form just come on top takes no press of a mouse button or a key.
constexpr std::uint32_t SettleMs = 500;

// The colour of one pixel of a surface of any format.
TColor Read(SDL_Surface* s, int x, int y) {
    // Starts at zero because the copy below fills only as many bytes as the format has: for a
    // 16-bit surface two bytes are written, and the other two must not hold leftovers when SDL
    // decodes the value.
    Uint32 pixel = 0;
    // A row starts at y times the pitch, not y times the width, as SDL may pad rows. Copying bytes
    // also works for formats whose pixels are not four bytes wide, where a cast to Uint32 would
    // read into the next pixel.
    std::memcpy(&pixel,
                static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                s->format->BytesPerPixel);
    Uint8 r = 0, g = 0, b = 0;
    // SDL widens components of fewer than eight bits to the range 0 to 255, so colours from a
    // 16-bit surface can be compared with full ones, within the rounding of that format.
    SDL_GetRGB(pixel, s->format, &r, &g, &b);
    return RGB(r, g, b);
}

// The colour the stage window shows at a window point.
TColor StagePixel(int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(SDL_GetWindowFromID(platform::StageWindowId()));
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h)
        return clBlack;
    return Read(s, x, y);
}

class Toolkit : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before Initialize, since SDL picks its video driver from the environment when its
        // video part starts; set later, it would have no effect on a driver already running.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        app.Initialize();
        app.SetClock(&clock);
        // Messages of uncaught handler exceptions are collected instead of opening a box. A test
        // that wants the toolkit's own box sets OnException back to nullptr, and must then close
        // that box itself, from a clock step.
        app.OnException = [this](const std::string& m) { errors.push_back(m); };
        // The first form created is the main one: it gives the stage its size, and closing it ends
        // the program. AddForm relies on this call having come first.
        app.CreateForm(form);
        form->SetClientWidth(200);
        form->SetClientHeight(100);
        // A colour that differs from the black, white and red the tests draw with, and from the
        // black that StagePixel returns for a point it cannot read.
        form->Color = RGB(1, 2, 3);
    }

    // A control with a solid picture of one colour.
    TImage* AddImage(const std::string& name, TRect bounds, TColor colour, TForm* on = nullptr) {
        // Without a form given, the control goes on the main one. Controls added later lie above
        // earlier ones, so the order of AddImage calls decides which gets the mouse where two
        // overlap.
        TImage* image = (on ? on : form)->AddControl<TImage>(name);
        image->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        // The picture is made exactly as large as the control, so the colour fills the bounds to
        // their edges and a pixel just outside them belongs to whatever lies beneath.
        const auto bmp = testfiles::Bmp24(bounds.Width(), bounds.Height(),
                                          [colour](int, int) { return colour; });
        image->LoadPicture(bmp.data(), bmp.size(), ".bmp");
        return image;
    }

    // A second form of its own colour and size, created after the main one.
    TForm* AddForm(TColor colour, int width, int height) {
        // CreateForm fills this pointer in through its reference parameter. The form comes back
        // hidden: the caller shows it, plainly or modally, when its test needs it.
        TForm* other = nullptr;
        app.CreateForm(other);
        other->Color = colour;
        other->SetClientWidth(width);
        other->SetClientHeight(height);
        return other;
    }

    // A key pressed as a person presses it: once the form just come on top takes keys.
    void PressKey(SDL_Keycode sym, const char* text = nullptr) {
        clock.Advance(app.PressGuardLeft());
        ev::Key(sym, text);
    }

    // Declared before app, which is given its address: members are destroyed in reverse order, so
    // the clock is still there while the application is torn down. It starts at 1000 ms, the base
    // of the tick values that the timer test expects.
    TestClock clock{1000};
    TApplication app;
    TForm* form = nullptr;
    std::vector<std::string> errors;
    std::vector<std::string> log;
};

std::string NameOf(TObject* o) {
    // The sender must be a TComponent, since the result of the cast is used directly. The handlers
    // that call this are set on controls, which are.
    return dynamic_cast<TComponent*>(o)->Name;
}

} // namespace

// Handlers get positions relative to their own control. At (50, 20) the point is inside both
// pictures, 10 to 60 and 40 to 90 across, and the later one reports 50 - 40 = 10 and 20 - 10 = 10.
// Bare form positions arrive unchanged.
TEST_F(Toolkit, MouseMovesReachTheTopmostVisibleControlOrTheBareForm) {
    TImage* below = AddImage("below", {10, 10, 60, 60}, clWhite);
    TImage* above = AddImage("above", {40, 10, 90, 60}, clRed);
    TImage* hidden = AddImage("hidden", {100, 10, 150, 60}, clBlack);
    hidden->Hide();
    // The hidden control gets the handler too, so that a move delivered to it by mistake would be
    // seen in the log as "hidden 20,10" instead of passing unnoticed.
    for (TImage* c : {below, above, hidden})
        c->OnMouseMove = [this](TObject* s, int x, int y) {
            log.push_back(NameOf(s) + " " + std::to_string(x) + "," + std::to_string(y));
        };
    form->OnMouseMove = [this](TObject*, int x, int y) {
        log.push_back("form " + std::to_string(x) + "," + std::to_string(y));
    };
    form->Show();

    ev::Motion(form, 20, 20);  // below only
    ev::Motion(form, 50, 20);  // both: the later control lies on top
    ev::Motion(form, 120, 20); // hidden control: bare form
    ev::Motion(form, 5, 90);   // bare form
    // One call delivers all four queued moves, in order. They must not be merged into the last
    // one, or the log would come out shorter.
    app.ProcessMessages();
    EXPECT_EQ(log,
              (std::vector<std::string>{"below 10,10", "above 10,10", "form 120,20", "form 5,90"}));
}

// A click needs its press and release on one control, and a quick second click on the same control
// is taken together with the first as a double-click, which raises OnClick once. The table fixes
// how SDL's running count is turned into such pairs.
TEST_F(Toolkit, AClickIsAPressAndReleaseOnOneControlAndADoubleClickCountsOnce) {
    TImage* a = AddImage("a", {0, 0, 50, 50}, clWhite);
    TImage* b = AddImage("b", {60, 0, 110, 50}, clWhite);
    for (TImage* c : {a, b})
        c->OnClick = [this](TObject* s) { log.push_back(NameOf(s)); };
    form->OnClick = [this](TObject*) { log.push_back("form"); };
    form->Show();
    app.ProcessMessages();

    // Each press as (x, clicks): clicks is SDL's count of quick presses near the last.
    const struct {
        const char* what;
        // The y is 10 in all of them. Control a reaches from x 0 to 50 and b from 60 to 110, so 55
        // and 150 fall on bare form.
        std::vector<std::pair<int, int>> presses;
        // Pairs are counted per control, not by SDL's count alone. In (45, 1), (65, 2), (65, 3)
        // SDL counts on across controls, yet the second press is the first on b and clicks it, and
        // the third completes b's pair and gives nothing: a, b.
        std::vector<std::string> clicked;
    } cases[] = {
        {"a double-click is one click", {{10, 1}, {12, 2}}, {"a"}},
        {"a triple click is two", {{10, 1}, {10, 2}, {10, 3}}, {"a", "a"}},
        {"a quick press on another control is a click of its own", {{45, 1}, {65, 2}}, {"a", "b"}},
        {"and pairs with the next one there", {{45, 1}, {65, 2}, {65, 3}}, {"a", "b"}},
        {"from a control to bare form", {{10, 1}, {55, 2}}, {"a", "form"}},
        {"a double-click on bare form", {{150, 1}, {150, 2}}, {"form"}},
    };
    for (const auto& c : cases) {
        log.clear();
        for (const auto& [x, clicks] : c.presses)
            ev::Click(form, x, 10, clicks);
        app.ProcessMessages();
        EXPECT_EQ(log, c.clicked) << c.what;
        // A second of clock time sets the cases apart, besides the click count starting again at
        // 1, so the last press of one case does not pair with the first of the next.
        clock.Advance(1000);
    }

    log.clear();
    // Three full pairs, none of them on one target. Judged by the release alone they would log b,
    // form, a; judged by the press alone a, a, form. An empty log shows that both ends are
    // compared.
    ev::Button(form, SDL_MOUSEBUTTONDOWN, 10, 10, 1, SDL_BUTTON_LEFT);
    ev::Button(form, SDL_MOUSEBUTTONUP, 70, 10, 1, SDL_BUTTON_LEFT); // released elsewhere
    ev::Button(form, SDL_MOUSEBUTTONDOWN, 10, 10, 1, SDL_BUTTON_LEFT);
    ev::Button(form, SDL_MOUSEBUTTONUP, 150, 10, 1, SDL_BUTTON_LEFT); // released on bare form
    ev::Button(form, SDL_MOUSEBUTTONDOWN, 150, 10, 1, SDL_BUTTON_LEFT);
    ev::Button(form, SDL_MOUSEBUTTONUP, 10, 10, 1, SDL_BUTTON_LEFT); // and the other way
    app.ProcessMessages();
    EXPECT_EQ(log, std::vector<std::string>{}) << "a press released elsewhere is no click";

    // These buttons click just as the left one does. The clock is not advanced between them, but
    // each press carries a count of 1 and so starts a click of its own.
    for (const int button : {SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1}) {
        log.clear();
        ev::Button(form, SDL_MOUSEBUTTONDOWN, 70, 10, 1, static_cast<Uint8>(button));
        ev::Button(form, SDL_MOUSEBUTTONUP, 70, 10, 1, static_cast<Uint8>(button));
        app.ProcessMessages();
        EXPECT_EQ(log, std::vector<std::string>{"b"}) << "button " << button;
    }
}

// A screen just come on top takes no press for half a second, so that the click that brought it,
// doubled by a small hand, or a second key does not act on it as well.
TEST_F(Toolkit, AFormJustComeOnTopTakesNoPressOrKeyForItsFirstHalfSecond) {
    TImage* under = AddImage("under", {0, 0, 200, 100}, clWhite);
    under->OnClick = [this](TObject*) { log.push_back("under"); };
    form->OnKeyPress = [this](TObject*, char32_t&) { log.push_back("under key"); };
    TForm* over = AddForm(clRed, 200, 100);
    TImage* top = AddImage("top", {0, 0, 200, 100}, clRed, over);
    top->OnClick = [this](TObject*) { log.push_back("top"); };
    over->OnKeyDown = [this](TObject*, TKey&, bool) { log.push_back("down"); };
    over->OnKeyPress = [this](TObject*, char32_t&) { log.push_back("key"); };
    form->Show();
    app.ProcessMessages();
    ev::Click(form, 50, 50);
    ev::Key(SDLK_a, "a");
    app.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"under", "under key"}))
        << "the first form shown takes presses and keys at once";

    const auto pressAfter = [&](TForm* on, std::uint32_t ms) {
        log.clear();
        clock.Advance(ms);
        ev::Click(on, 50, 50);
        app.ProcessMessages();
        return log;
    };
    // A key typing text, a key typing a character of its own, one typing none, and text typed
    // with no key press of its own (an input method's).
    const auto keysAfter = [&](std::uint32_t ms) {
        log.clear();
        clock.Advance(ms);
        ev::Key(SDLK_a, "a");
        ev::Key(SDLK_RETURN);
        ev::Key(SDLK_LEFT);
        ev::KeyUp(SDLK_LEFT);
        ev::Text("t");
        app.ProcessMessages();
        return log;
    };
    over->Show();
    EXPECT_EQ(app.PressGuardLeft(), SettleMs);
    EXPECT_EQ(keysAfter(0), std::vector<std::string>{});
    EXPECT_EQ(pressAfter(over, 0), std::vector<std::string>{});
    EXPECT_EQ(keysAfter(SettleMs - 1), std::vector<std::string>{});
    EXPECT_EQ(pressAfter(over, 0), std::vector<std::string>{});
    EXPECT_EQ(keysAfter(1),
              (std::vector<std::string>{"down", "key", "down", "key", "down", "key"}));
    EXPECT_EQ(pressAfter(over, 0), std::vector<std::string>{"top"});

    // Uncovered, the form beneath has come on top again.
    over->Hide();
    EXPECT_EQ(pressAfter(form, 300), std::vector<std::string>{});
    EXPECT_EQ(pressAfter(form, 200), std::vector<std::string>{"under"});

    // A key that brings another form on top types nothing on it, even once that form takes keys:
    // its character belongs to the screen it was pressed on. Text typed with no key press of its
    // own (an input method's) is taken once the guard is over.
    form->OnKeyDown = [&](TObject*, TKey&, bool) {
        over->Show();
        clock.Advance(SettleMs);
    };
    log.clear();
    ev::Key(SDLK_b, "b");
    app.ProcessMessages();
    EXPECT_EQ(log, std::vector<std::string>{});
    form->OnKeyDown = nullptr;
    ev::KeyUp(SDLK_b);
    ev::Text("c");
    app.ProcessMessages();
    EXPECT_EQ(log, std::vector<std::string>{"key"});
    over->Hide();
    clock.Advance(SettleMs);

    // A press in the guard leaves nothing behind for its release: a press held from before the
    // change, released after it, is no click either.
    over->Show();
    ev::Button(over, SDL_MOUSEBUTTONDOWN, 50, 50, 1, SDL_BUTTON_LEFT);
    app.ProcessMessages();
    clock.Advance(SettleMs);
    log.clear();
    ev::Button(over, SDL_MOUSEBUTTONUP, 50, 50, 1, SDL_BUTTON_LEFT);
    app.ProcessMessages();
    EXPECT_EQ(log, std::vector<std::string>{});

    // A modal form is guarded too, and so is the form its end uncovers.
    over->Hide();
    clock.Advance(SettleMs);
    TForm* dialog = AddForm(RGB(0, 0, 255), 100, 50);
    dialog->OnShow = [&](TObject*) { log.clear(); };
    TControl* ok = dialog->AddControl<TControl>("ok");
    ok->SetBounds(0, 0, 100, 50);
    ok->OnClick = [&](TObject*) {
        log.push_back("ok");
        dialog->Close();
    };
    clock.steps.push_back([&] {
        EXPECT_EQ(app.PressGuardLeft(), SettleMs);
        ev::Click(dialog, 10, 10);
    });
    clock.steps.push_back([&] {
        clock.Advance(SettleMs);
        ev::Click(dialog, 10, 10);
    });
    dialog->ShowModal();
    EXPECT_EQ(log, std::vector<std::string>{"ok"});
    EXPECT_EQ(app.ActiveForm(), form);
    EXPECT_EQ(app.PressGuardLeft(), SettleMs);
}

// Each key press: the key going down, as OnKeyDown names it ("" for no key press of the game's),
// and the characters it types.
TEST_F(Toolkit, KeysGoDownByNameAndGiveCharactersByTheirTable) {
    std::string downs;
    std::vector<char32_t> keys;
    form->OnKeyDown = [&](TObject*, TKey& k, bool shift) {
        const char* names[] = {"None",   "Other", "Tab",   "Enter", "Space",
                               "Escape", "Left",  "Right", "Up",    "Down"};
        downs += std::string(downs.empty() ? "" : " ") + names[static_cast<int>(k)] +
                 (shift ? "+Shift" : "");
    };
    form->OnKeyPress = [&](TObject*, char32_t& k) { keys.push_back(k); };
    form->Show();
    const struct {
        SDL_Keycode sym;
        const char* text;
        Uint16 modifiers;
        const char* down;
        std::vector<char32_t> gives;
        bool repeat = false;
    } cases[] = {
        {SDLK_a, "a", 0, "Other", {U'a'}},
        {SDLK_SPACE, " ", 0, "Space", {U' '}},
        {SDLK_UNKNOWN, "ж", 0, "Other", {U'ж'}},
        {SDLK_UNKNOWN, "жи", 0, "Other", {U'ж', U'и'}}, // one text event, two characters
        {SDLK_RETURN, nullptr, 0, "Enter", {13}},
        {SDLK_KP_ENTER, nullptr, 0, "Enter", {13}},
        {SDLK_ESCAPE, nullptr, 0, "Escape", {27}},
        {SDLK_BACKSPACE, nullptr, 0, "Other", {8}},
        {SDLK_a, nullptr, KMOD_LCTRL, "Other", {1}}, // Ctrl with a letter: its control character
        {SDLK_z, nullptr, KMOD_RCTRL, "Other", {26}},
        {SDLK_a, "a", KMOD_LALT, "", {}}, // Alt or Super with a letter: a desktop command
        {SDLK_x, "x", KMOD_LGUI, "", {}},
        {SDLK_a, nullptr, KMOD_LCTRL | KMOD_LALT, "", {}},
        {SDLK_TAB, nullptr, 0, "Tab", {}},
        {SDLK_TAB, nullptr, KMOD_LSHIFT, "Tab+Shift", {}},
        {SDLK_LEFT, nullptr, 0, "Left", {}},
        {SDLK_RIGHT, nullptr, 0, "Right", {}},
        {SDLK_UP, nullptr, 0, "Up", {}},
        {SDLK_DOWN, nullptr, KMOD_RSHIFT, "Down+Shift", {}},
        {SDLK_F1, nullptr, 0, "Other", {}},
        // A modifier key alone is no key press.
        {SDLK_LSHIFT, nullptr, 0, "", {}},
        {SDLK_RCTRL, nullptr, KMOD_RCTRL, "", {}},
        {SDLK_CAPSLOCK, nullptr, 0, "", {}},
        // The keypad's digits, with Num Lock off and on (then SDL types the digit as well).
        {SDLK_KP_1, nullptr, 0, "Other", {U'1'}},
        {SDLK_KP_9, nullptr, 0, "Other", {U'9'}},
        {SDLK_KP_0, nullptr, 0, "Other", {U'0'}},
        {SDLK_KP_7, "7", KMOD_NUM, "Other", {U'7'}},
        {SDLK_KP_0, "0", KMOD_NUM, "Other", {U'0'}},
        {SDLK_KP_PERIOD, ",", KMOD_NUM, "Other", {U','}},
        // A key held down is one press: its auto-repeat none.
        {SDLK_a, "a", 0, "", {}, true},
        {SDLK_5, "5", 0, "", {}, true},
        {SDLK_RETURN, nullptr, 0, "", {}, true},
        {SDLK_KP_4, "4", KMOD_NUM, "", {}, true},
    };
    for (const auto& c : cases) {
        downs.clear();
        keys.clear();
        ev::Key(c.sym, c.text, c.modifiers, c.repeat);
        app.ProcessMessages();
        EXPECT_EQ(downs, c.down) << "key " << c.sym << " with modifiers " << c.modifiers
                                 << (c.repeat ? ", repeated" : "");
        EXPECT_EQ(keys, c.gives) << "key " << c.sym << " with modifiers " << c.modifiers
                                 << (c.repeat ? ", repeated" : "");
    }

    // A key taken as it goes down types nothing.
    form->OnKeyDown = [&](TObject*, TKey& k, bool) {
        if (k == TKey::Space || k == TKey::Enter)
            k = TKey::None;
    };
    keys.clear();
    ev::Key(SDLK_SPACE, " ");
    ev::Key(SDLK_RETURN);
    ev::Key(SDLK_b, "b");
    app.ProcessMessages();
    EXPECT_EQ(keys, std::vector<char32_t>{U'b'});
}

TEST_F(Toolkit, AFormIsToldWhenItComesOnTopAndWhenItLeavesIt) {
    TForm* over = AddForm(clRed, 200, 100);
    TForm* dialog = AddForm(clWhite, 100, 50);
    for (auto [f, name] : {std::pair{form, "form"}, {over, "over"}, {dialog, "dialog"}}) {
        f->OnActivate = [this, name = std::string(name)](TObject*) { log.push_back(name + " on"); };
        f->OnDeactivate = [this, name = std::string(name)](TObject*) {
            log.push_back(name + " off");
        };
    }
    form->Show();
    over->Show();
    over->Show(); // on top already
    over->Hide();
    dialog->OnKeyPress = [&](TObject*, char32_t&) {
        log.push_back("inside");
        dialog->Close();
    };
    clock.steps.push_back([this] { PressKey(SDLK_a, "a"); });
    dialog->ShowModal();
    EXPECT_EQ(log, (std::vector<std::string>{"form on", "form off", "over on", "over off",
                                             "form on", "form off", "dialog on", "inside",
                                             "dialog off", "form on"}));
}

TEST_F(Toolkit, WithMousePreviewEveryPressGoesToTheFormAsItGoesDownAndMakesNoClick) {
    TImage* control = AddImage("control", {0, 0, 50, 50}, clWhite);
    control->OnClick = [this](TObject*) { log.push_back("control click"); };
    form->OnClick = [this](TObject*) { log.push_back("form click"); };
    form->OnMouseDown = [this](TObject*, int x, int y) {
        log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    form->OnMouseUp = [this](TObject*, int x, int y) {
        log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    };
    form->Show();
    ev::Click(form, 10, 10);
    app.ProcessMessages();
    EXPECT_EQ(log, std::vector<std::string>{"control click"}) << "without MousePreview";

    log.clear();
    form->MousePreview = true;
    ev::Button(form, SDL_MOUSEBUTTONDOWN, 10, 10, 1, SDL_BUTTON_LEFT);
    app.ProcessMessages();
    EXPECT_EQ(log, std::vector<std::string>{"down 10,10"}) << "at the press";
    ev::Button(form, SDL_MOUSEBUTTONUP, 10, 10, 1, SDL_BUTTON_LEFT);
    ev::Click(form, 150, 80, 2); // the bare form, the second press of a double-click
    ev::Button(form, SDL_MOUSEBUTTONDOWN, 30, 20, 1, SDL_BUTTON_RIGHT);
    app.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"down 10,10", "up 10,10", "down 150,80", "up 150,80",
                                             "down 30,20"}));

    // A form just come on top takes no press this way either.
    log.clear();
    TForm* over = AddForm(clRed, 200, 100);
    over->MousePreview = true;
    over->OnMouseDown = [this](TObject*, int, int) { log.push_back("over down"); };
    over->Show();
    clock.Advance(SettleMs - 1);
    ev::Click(over, 10, 10);
    app.ProcessMessages();
    clock.Advance(1);
    ev::Click(over, 10, 10);
    app.ProcessMessages();
    EXPECT_EQ(log, std::vector<std::string>{"over down"});
}

// A key coming up reaches the form its going down reached, wherever the keys go by then; a key
// whose going down no form took comes up unheard.
TEST_F(Toolkit, AKeyComesUpOnTheFormItWentDownOn) {
    TForm* over = AddForm(clRed, 200, 100);
    for (auto [f, name] : {std::pair{form, "form"}, {over, "over"}}) {
        f->OnKeyDown = [this, name = std::string(name)](TObject*, TKey&, bool) {
            log.push_back(name + " down");
        };
        f->OnKeyUp = [this, name = std::string(name)](TObject*, TKey& k, bool shift) {
            log.push_back(name + " up" + (k == TKey::Enter ? " Enter" : "") +
                          (shift ? " Shift" : ""));
        };
    }
    form->Show();
    ev::Key(SDLK_RETURN);
    app.ProcessMessages();
    over->Show(); // comes on top while Enter is held
    ev::KeyUp(SDLK_RETURN);
    ev::Key(SDLK_a, "a"); // in over's first half second: no key press
    ev::KeyUp(SDLK_a);
    ev::KeyUp(SDLK_LSHIFT); // a modifier, or a key never seen going down
    ev::KeyUp(SDLK_b);
    app.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"form down", "form up Enter"}));
    log.clear();
    clock.Advance(SettleMs);
    ev::Key(SDLK_TAB, nullptr, KMOD_LSHIFT);
    ev::KeyUp(SDLK_TAB);
    app.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"over down", "over up"}));
}

// The ring: 3 pixels outside its control to 5 inside, 2 black pixels at each edge and yellow
// between; drawn by the stage over the form, whose own pixels stay as they are.
TEST_F(Toolkit, TheFocusRingLiesOverItsControlOnTheStageAndLeavesTheFormsPixels) {
    TImage* control = AddImage("control", {50, 30, 90, 60}, clWhite);
    TImage* corner = AddImage("corner", {0, 0, 20, 20}, clWhite);
    form->Show();
    app.ProcessMessages();
    EXPECT_TRUE(form->FocusRingRect().Empty());
    const TColor yellow = RGB(255, 214, 0);
    form->SetFocusRing(control);
    app.ProcessMessages();
    EXPECT_EQ(form->FocusRingRect(), (TRect{47, 27, 93, 63}));
    const struct {
        int x, y;
        TColor stage;
    } points[] = {
        {46, 40, RGB(1, 2, 3)}, {47, 40, clBlack}, {48, 40, clBlack},      {49, 40, yellow},
        {52, 40, yellow},       {53, 40, clBlack}, {54, 40, clBlack},      {55, 40, clWhite},
        {70, 27, clBlack},      {70, 29, yellow},  {70, 34, clBlack},      {70, 35, clWhite},
        {92, 62, clBlack},      {90, 60, yellow},  {93, 63, RGB(1, 2, 3)}, {70, 45, clWhite},
    };
    for (const auto& p : points) {
        EXPECT_EQ(StagePixel(p.x, p.y), p.stage) << p.x << "," << p.y;
        EXPECT_EQ(form->Canvas()->Pixel(p.x, p.y),
                  control->BoundsRect().Contains(p.x, p.y) ? clWhite : RGB(1, 2, 3))
            << "the form's own pixel at " << p.x << "," << p.y;
    }

    // Moved to a control at the form's corner, the ring stays inside the form; taken away, the
    // stage shows the form alone.
    form->SetFocusRing(corner);
    app.ProcessMessages();
    EXPECT_EQ(form->FocusRingRect(), (TRect{0, 0, 23, 23}));
    EXPECT_EQ(StagePixel(0, 0), yellow) << "the ring's outer edge lies outside the form";
    EXPECT_EQ(StagePixel(47, 40), RGB(1, 2, 3)) << "nothing left where it was";
    form->SetFocusRing(nullptr);
    app.ProcessMessages();
    EXPECT_TRUE(form->FocusRingRect().Empty());
    EXPECT_EQ(StagePixel(0, 0), clWhite);
    EXPECT_EQ(StagePixel(21, 10), RGB(1, 2, 3));

    // A form above covers the ring of the one beneath.
    form->SetFocusRing(control);
    TForm* over = AddForm(clRed, 200, 100);
    over->Show();
    app.ProcessMessages();
    EXPECT_EQ(StagePixel(47, 40), clRed);
    over->Hide();
    app.ProcessMessages();
    EXPECT_EQ(StagePixel(47, 40), clBlack);
}

// The three layers are told apart by nesting: the form's colour outside, a white square from 10 to
// 50, and a red picture from 20 to 40 in it. Any other order would hide one of the colours read
// below; controls painted before OnPaint, for instance, would leave white at (30, 30).
TEST_F(Toolkit, APaintFillsTheFormColourRunsOnPaintThenDrawsTheControls) {
    AddImage("pic", {20, 20, 40, 40}, clRed);
    form->OnPaint = [this](TObject*) {
        form->Canvas()->Brush.Color = clWhite;
        form->Canvas()->FillRect({10, 10, 50, 50});
    };
    form->Show();
    app.ProcessMessages();
    TCanvas& c = *form->Canvas();
    EXPECT_EQ(c.Pixel(5, 5), RGB(1, 2, 3));
    EXPECT_EQ(c.Pixel(12, 12), clWhite);
    EXPECT_EQ(c.Pixel(30, 30), clRed) << "controls lie over what OnPaint drew";
    EXPECT_EQ(StagePixel(30, 30), clRed) << "and the stage shows it";

    // Drawing from a handler lasts until the next paint of that area.
    c.Brush.Color = clBlack;
    c.FillRect({0, 0, 200, 100});
    // Repaint paints at once, not at the next turn of the loop: the pixels are read right after
    // it. The black drawn over everything is replaced by all three layers again.
    form->Repaint();
    EXPECT_EQ(c.Pixel(5, 5), RGB(1, 2, 3));
    EXPECT_EQ(c.Pixel(30, 30), clRed);
}

TEST_F(Toolkit, HidingAControlRepaintsOnlyItsArea) {
    TImage* marker = AddImage("marker", {20, 20, 30, 30}, clRed);
    form->Show();
    app.ProcessMessages();
    // A probe outside the marker's area. A repaint of the whole form would fill it with the form's
    // colour, so finding it still white shows that only the marker's rectangle was painted.
    form->Canvas()->SetPixel(100, 50, clWhite); // drawn by a handler elsewhere
    marker->Hide();
    app.ProcessMessages();
    EXPECT_EQ(form->Canvas()->Pixel(25, 25), RGB(1, 2, 3));
    EXPECT_EQ(form->Canvas()->Pixel(100, 50), clWhite);
    EXPECT_EQ(StagePixel(25, 25), RGB(1, 2, 3));
    EXPECT_EQ(StagePixel(100, 50), clWhite);
}

// The exception must not leave ProcessMessages, nor take the events queued behind it along: the
// move sent after the failing click is still delivered, and the message is reported once.
TEST_F(Toolkit, AHandlerThatThrowsReachesTheDefaultHandlerAndTheLoopGoesOn) {
    TImage* a = AddImage("a", {0, 0, 50, 50}, clWhite);
    a->OnClick = [](TObject*) { throw Exception("Cannot open file x.bmp."); };
    a->OnMouseMove = [this](TObject*, int, int) { log.push_back("moved"); };
    form->Show();
    ev::Click(form, 10, 10);
    ev::Motion(form, 10, 10);
    app.ProcessMessages();
    EXPECT_EQ(errors, std::vector<std::string>{"Cannot open file x.bmp."});
    EXPECT_EQ(log, std::vector<std::string>{"moved"});
}

// A form whose paint fails would otherwise report at every repaint. The failure is noted in the
// paint, reported later from the loop, and then kept quiet until a paint of that form succeeds.
TEST_F(Toolkit, ARecurringPaintFailureIsReportedOnceUntilAPaintSucceeds) {
    bool fail = true;
    form->OnPaint = [&](TObject*) {
        if (fail)
            throw Exception("Cannot open file 2.jpg.");
    };
    form->Show();
    // Every paint up to here fails, yet errors stays empty until the loop runs, and then holds one
    // message for all of them.
    for (int i = 0; i < 3; ++i)
        form->Repaint();
    EXPECT_TRUE(errors.empty()) << "a paint shows no message from inside itself";
    app.ProcessMessages();
    EXPECT_EQ(errors.size(), 1u);
    fail = false;
    // The one clean paint makes the next failure count as new. Without it the repaint that follows
    // would be one more of the same series, and errors would stay at 1.
    form->Repaint();
    fail = true;
    form->Repaint();
    app.ProcessMessages();
    EXPECT_EQ(errors.size(), 2u) << "after a clean paint the failure is news again";
}

TEST_F(Toolkit, AFailedPaintOpensItsBoxFromTheLoopOverTheFinishedScreen) {
    // The toolkit's own box: a paint that fails returns at once, and the loop opens the box
    // over the screen as that paint left it.
    app.OnException = nullptr;
    form->Color = RGB(0, 0, 200);
    form->OnPaint = [](TObject*) { throw Exception("Cannot open file 2.jpg."); };
    form->Show();
    form->Repaint();
    EXPECT_EQ(app.ShownForms().size(), 1u) << "no box was opened inside the paint";
    EXPECT_EQ(StagePixel(30, 30), RGB(0, 0, 200)) << "the paint was shown";
    bool boxOverTheScreen = false;
    clock.steps.push_back([&] {
        const auto& shown = app.ShownForms();
        boxOverTheScreen = shown.size() == 2 && shown.back() == app.ActiveForm() &&
                           dynamic_cast<TErrorBox*>(shown.back()) != nullptr;
        PressKey(SDLK_RETURN);
    });
    app.ProcessMessages();
    EXPECT_TRUE(boxOverTheScreen);
    EXPECT_EQ(app.ShownForms().size(), 1u);
}

TEST_F(Toolkit, TimersFireFromTheLoopClock) {
    TTimer timer;
    timer.Interval = 100;
    int fired = 0;
    timer.OnTimer = [&](TObject*) {
        ++fired;
        // A timer goes on firing at its interval until disabled; switching it off in its own
        // handler limits this one to a single call and shows that doing so there is allowed.
        timer.SetEnabled(false);
    };
    timer.SetEnabled(true);
    // The timer was enabled at 1000 and is due at 1100. No time has passed yet, so running the
    // loop must not fire it.
    app.ProcessMessages();
    EXPECT_EQ(fired, 0);
    // A wait ends at whichever comes first, the limit or the next timer: 1000 ms are asked for,
    // but the clock stops at 1100 instead of 2000.
    app.WaitMessage(1000); // the test clock jumps to the timer's time
    EXPECT_EQ(GetTickCount(), 1100u);
    app.ProcessMessages();
    EXPECT_EQ(fired, 1);
}

TEST_F(Toolkit, TheTestClockWrapsLikeTheRealOne) {
    // Close to the end of the 32-bit range: 0xFFFFFF00 + 0x200 is 0x100000100, of which 32 bits
    // keep 0x100.
    clock.Set(0xFFFFFF00u);
    app.ProcessMessages();
    const std::uint32_t start = GetTickCount();
    app.WaitMessage(0x200);
    EXPECT_EQ(GetTickCount(), 0x100u);
    // The unsigned difference is right across the wrap, 0x100 - 0xFFFFFF00 = 0x200. Code that
    // measures time must subtract like this; comparing two tick values directly would take the
    // later one for the earlier.
    EXPECT_EQ(GetTickCount() - start, 0x200u);
}

// ---- The stage: forms in a stacking order ---------------------------------------------------

TEST_F(Toolkit, TheStageShowsTheTopmostFormAndHidingItUncoversTheOneBeneath) {
    int mainPaints = 0;
    form->OnPaint = [&](TObject*) { ++mainPaints; };
    TForm* cover = AddForm(clWhite, 200, 100);
    form->Show();
    app.ProcessMessages();
    SDL_Window* stage = SDL_GetWindowFromID(platform::StageWindowId());
    ASSERT_NE(stage, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(stage, &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(StagePixel(100, 50), RGB(1, 2, 3));

    cover->Show();
    app.ProcessMessages();
    EXPECT_EQ(app.ActiveForm(), cover);
    EXPECT_EQ(StagePixel(100, 50), clWhite);
    EXPECT_EQ(StagePixel(0, 0), clWhite);

    const int paintsBefore = mainPaints;
    cover->Hide();
    app.ProcessMessages();
    EXPECT_EQ(app.ActiveForm(), form);
    EXPECT_EQ(mainPaints, paintsBefore + 1) << "the uncovered form repaints, as on a desktop";
    EXPECT_EQ(StagePixel(100, 50), RGB(1, 2, 3));
}

// The main form, covering the whole stage, draws straight on the window's pixels: the stage
// holds no second copy of them. A form shown over it gives it pixels of its own, a copy of all
// it drew, paints and handlers' drawing alike, before the other form's pixels are laid there.
TEST_F(Toolkit, TheMainFormDrawsOnTheWindowsOwnPixelsUntilAFormShowsOverIt) {
    AddImage("mark", {0, 0, 10, 10}, clRed);
    TForm* cover = AddForm(clWhite, 50, 40);
    form->Show();
    app.ProcessMessages();
    SDL_Surface* const window =
        SDL_GetWindowSurface(SDL_GetWindowFromID(platform::StageWindowId()));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SurfaceAccess::Of(*form->Canvas())->pixels, window->pixels);
    form->Canvas()->SetPixel(199, 99, RGB(0, 255, 0)); // a handler's drawing
    app.ProcessMessages();
    EXPECT_EQ(StagePixel(199, 99), RGB(0, 255, 0));

    cover->Show();
    app.ProcessMessages();
    EXPECT_NE(SurfaceAccess::Of(*form->Canvas())->pixels, window->pixels);
    EXPECT_EQ(StagePixel(100, 50), clWhite);
    EXPECT_EQ(StagePixel(20, 90), RGB(1, 2, 3)) << "the cover lies centred";
    const std::tuple<int, int, TColor> drawn[] = {
        {0, 0, clRed}, {100, 50, RGB(1, 2, 3)}, {199, 99, RGB(0, 255, 0)}};
    for (const auto& [x, y, colour] : drawn)
        EXPECT_EQ(form->Canvas()->Pixel(x, y), colour) << x << "," << y;

    cover->Hide();
    app.ProcessMessages();
    EXPECT_EQ(StagePixel(100, 50), RGB(1, 2, 3));
    EXPECT_EQ(StagePixel(199, 99), RGB(0, 255, 0));
}

// A form shown over all of the one drawing on the window's pixels takes them over, as the task
// screen and the reward do in turn; the one beneath keeps no copy and paints all of itself
// when it is uncovered, back on the window's pixels.
TEST_F(Toolkit, AFormShownOverTheWholeStageTakesTheWindowsPixelsOver) {
    int mainPaints = 0;
    form->OnPaint = [&](TObject*) { ++mainPaints; };
    AddImage("mark", {0, 0, 10, 10}, clRed);
    TForm* whole = AddForm(clWhite, 200, 100);
    AddImage("its mark", {190, 90, 200, 100}, RGB(0, 0, 255), whole);
    form->Show();
    app.ProcessMessages();
    SDL_Surface* const window =
        SDL_GetWindowSurface(SDL_GetWindowFromID(platform::StageWindowId()));
    ASSERT_NE(window, nullptr);

    for (int round = 0; round < 2; ++round) {
        whole->Show();
        app.ProcessMessages();
        EXPECT_EQ(SurfaceAccess::Of(*whole->Canvas())->pixels, window->pixels);
        EXPECT_EQ(StagePixel(0, 0), clWhite);
        EXPECT_EQ(StagePixel(199, 99), RGB(0, 0, 255));

        const int paintsBefore = mainPaints;
        whole->Hide();
        app.ProcessMessages();
        EXPECT_EQ(mainPaints, paintsBefore + 1);
        EXPECT_EQ(SurfaceAccess::Of(*form->Canvas())->pixels, window->pixels);
        EXPECT_EQ(StagePixel(0, 0), clRed);
        EXPECT_EQ(StagePixel(199, 99), RGB(1, 2, 3));
    }
}

// A form's colour lies under every pixel its paint leaves: the fill is left out only where a
// picture drawn first covers it all, so neither a smaller picture, nor one whose data breaks
// part way, nor one that cannot be read shows what the pixels held before (here the form
// beneath, whose pixels the form took over).
TEST_F(Toolkit, APaintLeavesTheFormColourWhereverItsPictureDoesNotReach) {
    // One solid colour at the highest quality, so that the decoded pixels stay close to pure red
    // and what the picture covers can be told from the white beneath.
    const std::vector<std::uint8_t> red = testjpeg::CompressJpeg(
        {200, 100}, [](jpeg_compress_struct& c) { jpeg_set_quality(&c, 100, TRUE); },
        [](int, JSAMPLE* row) {
            for (int x = 0; x < 200; ++x) {
                row[3 * x] = 255;
                row[3 * x + 1] = row[3 * x + 2] = 0;
            }
        });
    // Cut half way through its coded rows: the rows above the cut decode, the rest do not.
    std::size_t scan = 0;
    // Finds the marker FF DA, after which a JPEG's coded picture data follows. The search stops
    // before the last byte, so reading the byte after it stays in bounds.
    while (scan + 1 < red.size() && !(red[scan] == 0xFF && red[scan + 1] == 0xDA))
        ++scan;
    // Keeps the headers whole and half of what follows them: with the marker at s in a file of n
    // bytes, s + (n - s) / 2 bytes remain. The picture's size can still be read, and the failure
    // comes while its rows are decoded.
    const std::vector<std::uint8_t> broken(
        red.begin(), red.begin() + static_cast<std::ptrdiff_t>(scan + (red.size() - scan) / 2));
    // Read from files, as a screen's pictures are: their pixels are decoded as they are drawn.
    TempDir dir;
    testfiles::WriteFile(dir.path() / "red.jpg", red);
    testfiles::WriteFile(dir.path() / "broken.jpg", broken);
    // Red is read from bits 16 to 23, green from 8 to 15 and blue from 0 to 7. The margins of
    // about 16 allow for the loss in JPEG coding.
    const auto isRed = [](TColor c) {
        return ((c >> 16) & 0xFF) > 240 && ((c >> 8) & 0xFF) < 16 && (c & 0xFF) < 16;
    };
    const TColor white = clWhite;
    const struct {
        const char* what;
        const char* file;
        TPoint at;
        // Whether the paint reports an error. The form's colour must show outside the picture in
        // either case.
        bool fails;
        // Points just beside an edge are chosen on purpose: for the picture at (40, 30), (39, 50)
        // lies one pixel left of it and (100, 29) one above. In the broken picture, row 40 is
        // before the break and row 60 after it.
        std::vector<std::tuple<int, int, bool>> points; // x, y, shows the picture (else white)
    } cases[] = {
        {"a picture over all of it", "red.jpg", {0, 0}, false, {{0, 0, true}, {199, 99, true}}},
        {"a smaller picture",
         "red.jpg",
         {40, 30},
         false,
         {{0, 0, false}, {39, 50, false}, {40, 30, true}, {199, 99, true}, {100, 29, false}}},
        {"a picture broken half way",
         "broken.jpg",
         {0, 0},
         true,
         {{0, 0, true}, {199, 40, true}, {0, 60, false}, {199, 99, false}}},
        {"no picture", "missing.jpg", {0, 0}, true, {{0, 0, false}, {199, 99, false}}},
    };
    form->Show();
    app.ProcessMessages();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        // A new form each time, shown over the whole main form and taking its pixels over. Where
        // the fill is wrongly left out, the main form's RGB(1, 2, 3) would still be there instead
        // of white.
        TForm* whole = AddForm(white, 200, 100);
        whole->OnPaint = [&](TObject*) {
            TPicture picture;
            // For the missing file the exception leaves from here and nothing is drawn; for the
            // broken one it comes from the decoding, after the upper rows are already on the
            // canvas.
            picture.LoadFromFile((dir.path() / c.file).string());
            whole->Canvas()->Draw(c.at.X, c.at.Y, picture);
        };
        whole->Show();
        app.ProcessMessages();
        EXPECT_EQ(errors.size(), c.fails ? 1U : 0U);
        for (const auto& [x, y, picture] : c.points) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // Read from both places, so that a wrong pixel on the form and a wrong one on its way
            // to the stage are both caught.
            for (const TColor shown : {whole->Canvas()->Pixel(x, y), StagePixel(x, y)}) {
                if (picture)
                    EXPECT_TRUE(isRed(shown)) << std::hex << shown;
                else
                    EXPECT_EQ(shown, white);
            }
        }
        // Hidden before the round ends, for two reasons: the next form must again find the main
        // form's pixels beneath it, and the paint handler refers to this round's variables.
        whole->Hide();
        app.ProcessMessages();
        ASSERT_EQ(StagePixel(100, 50), RGB(1, 2, 3));
    }
}

// Waits up to 10 s for every picture asked to be read ahead to be read; says whether they were.
bool ReadAheadReturns() {
    for (int i = 0; i < 1000; ++i) {
        if (TPictureStore::Live()->ReadsAheadReturned())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A picture read ahead is drawn, once loaded, with the pixels a plain load draws at that moment,
// without reading its file again while the file is the version read: one written since, even at
// the same size with its old times put back, made unreadable, removed or renamed over, another
// file, one that cannot be decoded, or any file on a file system without change times, loads as
// it would have without.
TEST_F(Toolkit, APictureReadAheadIsDrawnAsALoadWouldDrawIt) {
    const auto jpeg = [](int width, int height, int quality, int shift) {
        return testjpeg::CompressJpeg(
            {width, height}, [&](jpeg_compress_struct& c) { jpeg_set_quality(&c, quality, TRUE); },
            [=](int y, JSAMPLE* row) {
                for (int x = 0; x < width; ++x) {
                    row[3 * x] = static_cast<JSAMPLE>(x + shift);
                    row[3 * x + 1] = static_cast<JSAMPLE>(y * 3);
                    row[3 * x + 2] = static_cast<JSAMPLE>((x ^ y) + shift);
                }
            });
    };
    std::vector<std::uint8_t> first = jpeg(200, 100, 90, 0);
    std::vector<std::uint8_t> second = jpeg(200, 100, 60, 77);
    // Both of one size: what follows a JPEG's end is not read.
    first.resize(std::max(first.size(), second.size()), 0);
    second.resize(first.size(), 0);
    // Larger than a screen: held as its bytes, decoded where it is drawn.
    const std::vector<std::uint8_t> large = jpeg(1100, 800, 80, 5);
    ASSERT_GT(1100 * 800, MaxPixelsAhead);
    const std::vector<std::uint8_t> broken(first.begin(), first.begin() + 200);

    TempDir dir;
    const auto path = [&](const char* name) { return (dir.path() / name).string(); };
    // What a picture draws on a canvas of the first picture's size.
    const auto shown = [](const TPicture& picture) {
        TBitmap target(200, 100);
        target.Canvas().Draw(0, 0, picture);
        std::vector<TColor> pixels;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                pixels.push_back(target.Canvas().Pixel(x, y));
        return pixels;
    };
    // What a load of the file draws now, or the message it fails with.
    struct Drawn {
        std::vector<TColor> pixels;
        std::string error;
        bool operator==(const Drawn&) const = default;
    };
    const auto drawn = [&](const std::string& file) {
        try {
            TPicture picture;
            picture.LoadFromFile(file);
            return Drawn{shown(picture), {}};
        } catch (const std::exception& e) {
            return Drawn{{}, e.what()};
        }
    };
    testfiles::WriteFile(dir.path() / "second.jpg", second);
    testfiles::WriteFile(dir.path() / "large.jpg", large);
    const Drawn showsSecond = drawn(path("second.jpg"));
    ASSERT_TRUE(showsSecond.error.empty());

    const auto reward = dir.path() / "reward.jpg";
    const auto writeSecondKeepingTimes = [&] {
        const auto written = std::filesystem::last_write_time(reward);
        testfiles::WriteFile(reward, second);
        std::filesystem::last_write_time(reward, written);
    };
    CountedReads calls;
    const struct {
        const char* what;
        const char* ahead;
        std::function<void()> then;
        const char* loaded;
        int reads;
    } cases[] = {
        {"unchanged", "reward.jpg", [] {}, "reward.jpg", 0},
        {"larger than a screen", "large.jpg", [] {}, "large.jpg", 0},
        {"written again since", "reward.jpg", [&] { testfiles::WriteFile(reward, second); },
         "reward.jpg", 1},
        {"written again at its size, its old times put back (touch -r)", "reward.jpg",
         writeSecondKeepingTimes, "reward.jpg", 1},
        {"made unreadable (chmod 000)", "reward.jpg",
         [&] { std::filesystem::permissions(reward, std::filesystem::perms::none); }, "reward.jpg",
         1},
        {"renamed over by a file of its size and times", "reward.jpg",
         [&] {
             const auto other = dir.path() / "other.jpg";
             testfiles::WriteFile(other, second);
             std::filesystem::last_write_time(other, std::filesystem::last_write_time(reward));
             std::filesystem::rename(other, reward);
         },
         "reward.jpg", 1},
        {"removed since", "reward.jpg", [&] { std::filesystem::remove(reward); }, "reward.jpg", 1},
        {"on a file system without change times", "reward.jpg", [&] { calls.noChangeTimes = true; },
         "reward.jpg", 1},
        {"another file loaded", "reward.jpg", [] {}, "second.jpg", 1},
        {"broken", "broken.jpg", [] {}, "broken.jpg", 1},
    };
    UseFileCalls(&calls);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.noChangeTimes = false;
        std::filesystem::remove(reward);
        testfiles::WriteFile(reward, first);
        testfiles::WriteFile(dir.path() / "broken.jpg", broken);
        ReadPicturesAhead({path(c.ahead)});
        ASSERT_TRUE(ReadAheadReturns());
        c.then();
        const int readsBefore = calls.reads;
        const Drawn loaded = drawn(path(c.loaded));
        EXPECT_EQ(calls.reads - readsBefore, c.reads);
        // What a load draws with nothing read ahead, at the same moment.
        EXPECT_TRUE(loaded == drawn(path(c.loaded))) << "drawn otherwise than a plain load";
        if (std::filesystem::exists(reward))
            std::filesystem::permissions(reward, std::filesystem::perms::owner_all);
    }

    // Asked again, a picture held and unchanged is not read again; one no longer asked for is
    // let go.
    testfiles::WriteFile(reward, first);
    ReadPicturesAhead({path("reward.jpg"), path("second.jpg")});
    ASSERT_TRUE(ReadAheadReturns());
    int readsBefore = calls.reads;
    ReadPicturesAhead({path("reward.jpg")});
    EXPECT_EQ(calls.reads - readsBefore, 0);
    const Drawn kept = drawn(path("reward.jpg"));
    EXPECT_EQ(calls.reads - readsBefore, 0);
    EXPECT_TRUE(drawn(path("second.jpg")) == showsSecond);
    EXPECT_EQ(calls.reads - readsBefore, 1);
    EXPECT_TRUE(kept == drawn(path("reward.jpg")));
    UseFileCalls(nullptr);
}

// A bitmap file loaded again (the icon sheet, at every task's paint) is not read again while it
// is the version loaded, and is read again once it has changed, even at its size and times.
TEST_F(Toolkit, ABitmapLoadedAgainIsReadOnlyWhenItHasChanged) {
    TempDir dir;
    const auto sheet = dir.path() / "icons.bmp";
    const auto red = testfiles::Bmp24(40, 20, [](int, int) { return clRed; });
    const auto blue = testfiles::Bmp24(40, 20, [](int, int) { return RGB(0, 0, 255); });
    ASSERT_EQ(red.size(), blue.size());
    CountedReads calls;
    UseFileCalls(&calls);
    const auto load = [&] {
        TBitmap bitmap;
        bitmap.LoadFromFile(sheet.string());
        return bitmap.Canvas().Pixel(39, 19);
    };
    testfiles::WriteFile(sheet, red);
    EXPECT_EQ(load(), clRed);
    EXPECT_EQ(calls.reads, 1);
    EXPECT_EQ(load(), clRed);
    EXPECT_EQ(calls.reads, 1) << "read again unchanged";
    const auto written = std::filesystem::last_write_time(sheet);
    testfiles::WriteFile(sheet, blue);
    std::filesystem::last_write_time(sheet, written);
    EXPECT_EQ(load(), RGB(0, 0, 255));
    EXPECT_EQ(calls.reads, 2);
    std::filesystem::remove(sheet);
    EXPECT_THROW(load(), EFOpenError);
    UseFileCalls(nullptr);
}

// A screen changed from the handler of a modal form over it, and uncovered as that form closes,
// as the reward screen starts the next task: painted once, when it shows, where it lies wholly
// under the form above; at once where part of it shows.
TEST_F(Toolkit, AFormRepaintedUnderAnotherPaintsOnceWhenItShows) {
    const struct {
        int width, height;
        int paintsAtTheRepaint, paintsAfterTheClose;
    } cases[] = {{200, 100, 0, 1}, {100, 50, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " over 200 x 100");
        int paints = 0;
        form->OnPaint = [&](TObject*) { ++paints; };
        TForm* dialog = AddForm(clWhite, c.width, c.height);
        int paintsAtTheRepaint = -1;
        dialog->OnKeyPress = [&](TObject*, char32_t&) {
            paints = 0;
            form->Repaint();
            paintsAtTheRepaint = paints;
            dialog->Close();
        };
        form->Show();
        app.ProcessMessages();
        clock.steps.push_back([this] { PressKey(SDLK_a, "a"); });
        dialog->ShowModal();
        app.ProcessMessages();
        EXPECT_EQ(paintsAtTheRepaint, c.paintsAtTheRepaint);
        EXPECT_EQ(paints, c.paintsAfterTheClose);
        EXPECT_EQ(StagePixel(100, 50), RGB(1, 2, 3)) << "the uncovered form shows";
    }
}

TEST_F(Toolkit, ShowingAFormAgainPutsItOnTopAndInputFollowsIt) {
    TForm* second = AddForm(clWhite, 200, 100);
    TForm* third = AddForm(clRed, 200, 100);
    for (TForm* f : {second, third})
        f->OnMouseMove = [this, f](TObject*, int, int) {
            log.push_back(f->Color == clWhite ? "second" : "third");
        };
    form->Show();
    second->Show();
    third->Show();
    // Sent with the main form's coordinates, but the forms are all 200 x 100 and lie on one
    // another, so it is the topmost one that must receive it.
    ev::Motion(form, 50, 50);
    app.ProcessMessages();
    second->Show(); // shown before: brought to the top again
    ev::Motion(form, 50, 50);
    app.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"third", "second"}));
    // The list runs from the bottom to the top. Showing a form that is already shown moves it to
    // the end; it is not listed a second time.
    EXPECT_EQ(app.ShownForms(), (std::vector<TForm*>{form, third, second}));
    EXPECT_EQ(StagePixel(10, 10), clWhite);
}

TEST_F(Toolkit, AModalFormTakesTheInputUntilItCloses) {
    TForm* dialog = AddForm(clWhite, 100, 50); // centred: it lies from (50, 25) to (150, 75)
    TImage* a = AddImage("a", {0, 0, 50, 50}, clWhite);
    a->OnClick = [this](TObject*) { log.push_back("main form clicked"); };
    form->OnKeyPress = [this](TObject*, char32_t&) { log.push_back("main form key"); };
    dialog->OnKeyPress = [&](TObject*, char32_t&) {
        log.push_back("key");
        dialog->Close();
    };
    form->Show();
    clock.steps.push_back([&] {
        EXPECT_EQ(dialog->Left(), 50);
        EXPECT_EQ(dialog->Top(), 25);
        clock.Advance(app.PressGuardLeft());
        ev::ClickAtWindow(10, 10); // on the main form's control, beside the dialog: no click
        ev::Key(SDLK_x, "x");
    });
    dialog->ShowModal();
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(log, std::vector<std::string>{"key"});
}

TEST_F(Toolkit, AModalShowEndsAsSoonAsItsFormClosesAndLaterKeysGoToTheFormBeneath) {
    TForm* dialog = AddForm(clWhite, 200, 100);
    form->OnKeyPress = [this](TObject*, char32_t& k) {
        log.push_back("main " + std::string(1, static_cast<char>(k)));
    };
    dialog->OnKeyPress = [&](TObject*, char32_t& k) {
        log.push_back("dialog " + std::string(1, static_cast<char>(k)));
        dialog->Close();
    };
    form->Show();
    clock.steps.push_back([this] {
        PressKey(SDLK_a, "a");
        ev::Key(SDLK_b, "b");
        ev::Key(SDLK_c, "c");
    });
    dialog->ShowModal();
    EXPECT_EQ(log, std::vector<std::string>{"dialog a"}) << "the modal show ended at its key";
    // The keys after it reach the form beneath, which has just come on top again and takes
    // them once it has been there for half a second.
    app.ProcessMessages();
    EXPECT_EQ(log, std::vector<std::string>{"dialog a"});
    PressKey(SDLK_d, "d");
    app.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"dialog a", "main d"}));
}

TEST_F(Toolkit, TheWindowsCloseRequestEndsTheProgramWhicheverFormIsOnTop) {
    TForm* other = AddForm(clWhite, 200, 100);
    form->Show();
    other->Show();
    ev::CloseRequest(); // over a plain form
    app.ProcessMessages();
    EXPECT_TRUE(app.Terminated());
}

TEST_F(Toolkit, TheWindowsCloseRequestEndsTheProgramFromInsideAModalShow) {
    TForm* dialog = AddForm(clRed, 200, 100);
    form->Show();
    clock.steps.push_back([] { ev::CloseRequest(); });
    dialog->ShowModal();
    EXPECT_TRUE(app.Terminated());
}

TEST_F(Toolkit, ALockedProgramRefusesTheWindowsCloseButNotTheRequestToEnd) {
    app.Lock();
    EXPECT_TRUE(app.Locked());
    TForm* other = AddForm(clWhite, 200, 100);
    TForm* dialog = AddForm(clRed, 200, 100);
    form->Show();
    other->Show();
    ev::CloseRequest();
    app.ProcessMessages();
    EXPECT_FALSE(app.Terminated());
    EXPECT_TRUE(other->Visible()) << "the form on top stays";

    dialog->OnKeyPress = [&](TObject*, char32_t&) {
        EXPECT_TRUE(dialog->Visible()) << "the modal show goes on";
        dialog->Close();
    };
    clock.steps.push_back([] { ev::CloseRequest(); });
    clock.steps.push_back([this] { PressKey(SDLK_x, "x"); });
    dialog->ShowModal();
    EXPECT_FALSE(app.Terminated());

    // SIGTERM and the session's end come as SDL's quit.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    app.ProcessMessages();
    EXPECT_TRUE(app.Terminated());
}

TEST_F(Toolkit, APressOnAControlTellsItsBeginningAndItsEndWhereverTheReleaseComes) {
    TImage* a = AddImage("a", {0, 0, 50, 50}, clWhite);
    TImage* b = AddImage("b", {60, 0, 110, 50}, clWhite);
    for (TImage* c : {a, b}) {
        c->OnMouseDown = [this](TObject* s) { log.push_back("down " + NameOf(s)); };
        c->OnMouseUp = [this](TObject* s) { log.push_back("up " + NameOf(s)); };
        c->OnClick = [this](TObject* s) { log.push_back("click " + NameOf(s)); };
    }
    TForm* over = AddForm(clRed, 100, 50);
    form->Show();
    app.ProcessMessages();
    const auto press = [&](Uint32 type, int x, int y) {
        ev::Button(form, type, x, y, 1, SDL_BUTTON_LEFT);
        app.ProcessMessages();
    };
    const struct {
        const char* what;
        int releaseX, releaseY; // the press is on a, at 10, 10
        std::vector<std::string> told;
    } cases[] = {
        {"released on it", 12, 10, {"down a", "up a", "click a"}},
        {"released on another control", 70, 10, {"down a", "up a"}},
        {"released on bare form", 150, 10, {"down a", "up a"}},
        {"released beside the form", 250, 150, {"down a", "up a"}},
    };
    for (const auto& c : cases) {
        log.clear();
        press(SDL_MOUSEBUTTONDOWN, 10, 10);
        press(SDL_MOUSEBUTTONUP, c.releaseX, c.releaseY);
        EXPECT_EQ(log, c.told) << c.what;
        clock.Advance(1000);
    }

    // Given up when its form hides, or when another form comes on top; the release after it is
    // no second end.
    log.clear();
    press(SDL_MOUSEBUTTONDOWN, 10, 10);
    form->Hide();
    press(SDL_MOUSEBUTTONUP, 10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"down a", "up a"})) << "hidden";
    form->Show();
    app.ProcessMessages();
    clock.Advance(1000);
    log.clear();
    press(SDL_MOUSEBUTTONDOWN, 10, 10);
    over->Show();
    app.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"down a", "up a"})) << "covered";
}

TEST_F(Toolkit, TextIsDrawnInTheNamedFontWithAClearBrush) {
    constexpr TColor Background = RGB(0, 160, 0);
    TBitmap bitmap(300, 80);
    TCanvas& c = bitmap.Canvas();
    c.Brush.Color = Background;
    c.FillRect({0, 0, 300, 80});
    c.Brush.Color = clWhite; // what a solid brush would fill the text's box with
    c.Brush.Style = TBrushStyle::bsClear;
    c.Font.Name = "Times New Roman";
    c.Font.SetSize(42);
    c.Font.Style = TFontStyle::fsBold;
    c.TextOut(0, 0, "Ошибка !");
    // Only exact black and exact white are counted. Pixels where the letters blend with the green
    // background count as neither.
    int dark = 0, white = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 300; ++x) {
            dark += c.Pixel(x, y) == clBlack;
            white += c.Pixel(x, y) == clWhite;
        }
    EXPECT_GT(dark, 500);
    EXPECT_EQ(white, 0) << "a clear brush leaves the background behind the text";
    EXPECT_EQ(c.Pixel(1, 1), Background);
    // 42 x 96 / 72 = 56. The limit of 50 leaves room for differences in font metrics while still
    // ruling out a size taken as 42 pixels.
    EXPECT_GT(c.TextHeight("Ошибка !"), 50) << "42 points at 96 dpi are 56 pixels";

    // The same text at the same place: the one change is the brush style, so the white now at (1,
    // 1), which was background before, comes from the fill of the text's box.
    c.Brush.Style = TBrushStyle::bsSolid;
    c.TextOut(0, 0, "Ошибка !");
    EXPECT_EQ(c.Pixel(1, 1), clWhite) << "a solid brush fills the box first";
}

// ---- The stage at the desktop's scale and on the whole screen ---------------------------------

TEST(StageMapping, WindowPointsFallOnTheStagePixelsThatTheyShow) {
    using namespace platform;
    const struct {
        StageMapping mapping;
        TPoint window, stage;
    } cases[] = {
        {ScaledStage(800, 600, 1), {0, 0}, {0, 0}},
        {ScaledStage(800, 600, 1), {799, 599}, {799, 599}},
        {ScaledStage(800, 600, 2), {1, 1}, {0, 0}},
        {ScaledStage(800, 600, 2), {2, 3}, {1, 1}},
        {ScaledStage(800, 600, 2), {1599, 1199}, {799, 599}},
        {ScaledStage(800, 600, 3), {5, 6}, {1, 2}},
        {ScaledStage(800, 600, 3), {2399, 1799}, {799, 599}},
        // The whole screen of 1920 x 1080: 1440 x 1080 from x 240, black beside it.
        {FittedStage(800, 600, 1920, 1080), {240, 0}, {0, 0}},
        {FittedStage(800, 600, 1920, 1080), {960, 540}, {400, 300}},
        {FittedStage(800, 600, 1920, 1080), {1679, 1079}, {799, 599}},
        {FittedStage(800, 600, 1920, 1080), {239, 10}, {-1, 5}},
        {FittedStage(800, 600, 1920, 1080), {1680, 10}, {800, 5}},
        // A screen taller than the stage's shape: black above and below.
        {FittedStage(800, 600, 1024, 1280), {0, 256}, {0, 0}},
        {FittedStage(800, 600, 1024, 1280), {1023, 1023}, {799, 599}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowToStage(c.mapping, c.window.X, c.window.Y), c.stage)
            << c.window.X << "," << c.window.Y << " in " << c.mapping.onWindow.Width() << "x"
            << c.mapping.onWindow.Height() << "+" << c.mapping.onWindow.Left << "+"
            << c.mapping.onWindow.Top;
    EXPECT_EQ(FittedStage(800, 600, 1920, 1080).onWindow, (TRect{240, 0, 1680, 1080}));
    EXPECT_EQ(FittedStage(800, 600, 1600, 1200).onWindow, (TRect{0, 0, 1600, 1200}));
    EXPECT_EQ(StageToWindow(ScaledStage(800, 600, 3), {10, 20, 11, 22}), (TRect{30, 60, 33, 66}));
}

// Windows too small to show the stage, as a user or a window manager may size them: a point in
// them lies off the stage, and what is shown of the stage lies within them.
TEST(StageMapping, WindowsTooSmallForTheStageShowNoneOrPartOfIt) {
    using namespace platform;
    for (const TPoint size : {TPoint{1, 1}, TPoint{1, 600}, TPoint{600, 1}, TPoint{0, 0},
                              TPoint{0, 600}, TPoint{3, 2}}) {
        SCOPED_TRACE(std::to_string(size.X) + "x" + std::to_string(size.Y));
        const StageMapping m = FittedStage(800, 600, size.X, size.Y);
        for (const TPoint p : {TPoint{0, 0}, TPoint{size.X - 1, size.Y - 1}, TPoint{-5, 700}}) {
            const TPoint at = WindowToStage(m, p.X, p.Y);
            const bool onStage = at.X >= 0 && at.Y >= 0 && at.X < 800 && at.Y < 600;
            EXPECT_EQ(onStage, !m.onWindow.Empty() && m.onWindow.Contains(p.X, p.Y));
        }
        const TRect shown = StageToWindow(m, {0, 0, 800, 600});
        EXPECT_TRUE(TRect({0, 0, size.X, size.Y}).Contains(shown));
    }
}

namespace {

// A tiny stage of 4 x 3 pixels, each of a colour of its own.
TColor StageColour(int x, int y) {
    // Red goes 10, 50, 90, 130 across and green 10, 70, 130 down, so no two of the twelve pixels
    // are alike and none is the black of the border or the white of the upper layer.
    return RGB(40 * x + 10, 60 * y + 10, 200);
}

SurfacePtr Surface(int w, int h, std::function<TColor(int, int)> colour) {
    SurfacePtr owned = CreateCanvasSurface(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            owned->Row(y)[x] = colour(x, y);
    return owned;
}

} // namespace

TEST(StageComposition, EachStagePixelShowsWhereItsWindowPixelsFallAndTheRestIsBlack) {
    using platform::FittedStage, platform::ScaledStage, platform::StageMapping;
    const SurfacePtr bottom = Surface(4, 3, StageColour);
    const SurfacePtr top = Surface(2, 1, [](int, int) { return clWhite; });
    const platform::Layer layers[] = {{*bottom, {0, 0}}, {*top, {1, 1}}};
    auto expected = [](TPoint at) {
        if (at.X < 0 || at.Y < 0 || at.X >= 4 || at.Y >= 3)
            return clBlack;
        return at.Y == 1 && (at.X == 1 || at.X == 2) ? clWhite : StageColour(at.X, at.Y);
    };
    const struct {
        const char* what;
        StageMapping mapping;
        int windowWidth, windowHeight;
    } cases[] = {
        {"factor 1", ScaledStage(4, 3, 1), 4, 3},
        {"factor 2", ScaledStage(4, 3, 2), 8, 6},
        {"factor 3", ScaledStage(4, 3, 3), 12, 9},
        {"whole screen, wider", FittedStage(4, 3, 13, 6), 13, 6},
        {"whole screen, taller", FittedStage(4, 3, 8, 11), 8, 11},
    };
    for (const auto& c : cases) {
        const SurfacePtr window = Surface(c.windowWidth, c.windowHeight, [](int, int) {
            return RGB(1, 2, 3); // left from before: where the stage lies it is covered
        });
        FillCanvasArea(window.get(), nullptr, 0);
        platform::ComposeStage(*window, {0, 0}, c.mapping, layers, {0, 0, 4, 3});
        for (int y = 0; y < c.windowHeight; ++y)
            for (int x = 0; x < c.windowWidth; ++x)
                ASSERT_EQ(window->Row(y)[x] & 0xFFFFFF,
                          expected(platform::WindowToStage(c.mapping, x, y)))
                    << c.what << " at " << x << "," << y;
    }

    // An area shows only its own window pixels, also into a part of the window.
    const SurfacePtr window = Surface(8, 6, [](int, int) { return clBlack; });
    const TRect written = platform::ComposeStage(*window, {0, 0}, platform::ScaledStage(4, 3, 2),
                                                 layers, {0, 0, 1, 1});
    EXPECT_EQ(written, (TRect{0, 0, 2, 2}));
    EXPECT_EQ(window->Row(1)[1], StageColour(0, 0));
    EXPECT_EQ(window->Row(2)[2], clBlack) << "beyond the area nothing is written";
    const SurfacePtr part = Surface(2, 2, [](int, int) { return clBlack; });
    EXPECT_EQ(
        platform::ComposeStage(*part, {2, 2}, platform::ScaledStage(4, 3, 2), layers, {1, 1, 2, 2}),
        (TRect{2, 2, 4, 4}));
    EXPECT_EQ(part->Row(0)[0], clWhite) << "window pixel (2, 2) shows stage pixel (1, 1)";
}

TEST(DesktopScale, TheFactorComesFromGdkScaleThenXftDpi) {
    const struct {
        const char* text;
        // For gdk, a whole number from 1 to 4, spaces around it allowed; otherwise 0, for no
        // answer. For xft, the dots per inch divided by 96 and rounded down, held between 1 and 4:
        // 191.9 / 96 gives 1, 288 gives 3, 9600 gives 4 and 60 gives 1. Zero, negative or
        // unreadable text gives 0.
        int gdk, xft;
    } cases[] = {
        {nullptr, 0, 0}, {"", 0, 0},     {"1", 1, 1},   {"2", 2, 1},     {" 3 ", 3, 1},
        {"4", 4, 1},     {"5", 0, 1},    {"0", 0, 0},   {"-2", 0, 0},    {"2x", 0, 0},
        {"96", 0, 1},    {"120", 0, 1},  {"192", 0, 2}, {"191.9", 0, 1}, {"288", 0, 3},
        {"384", 0, 4},   {"9600", 0, 4}, {"60", 0, 1},  {"abc", 0, 0},   {"1.5", 0, 1},
    };
    for (const auto& c : cases) {
        // A null text is replaced in the message, because streaming a null char pointer is not
        // allowed.
        EXPECT_EQ(ScaleFromGdkScale(c.text), c.gdk) << (c.text ? c.text : "(none)");
        EXPECT_EQ(ScaleFromXftDpi(c.text), c.xft) << (c.text ? c.text : "(none)");
    }
}

TEST_F(Toolkit, AtFactorTwoTheWindowIsTwiceAsLargeAndTheMouseHalved) {
    setenv("GDK_SCALE", "2", 1);
    TImage* target = AddImage("target", {20, 20, 40, 40}, clRed);
    target->OnClick = [this](TObject*) { log.push_back("clicked"); };
    target->OnMouseMove = [this](TObject*, int x, int y) {
        log.push_back("moved " + std::to_string(x) + "," + std::to_string(y));
    };
    form->Show();
    unsetenv("GDK_SCALE");
    app.ProcessMessages();
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(platform::StageWindowId()), &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 200);
    for (const TPoint p : {TPoint{40, 40}, TPoint{41, 41}, TPoint{79, 79}})
        EXPECT_EQ(StagePixel(p.X, p.Y), clRed) << p.X << "," << p.Y;
    EXPECT_EQ(StagePixel(39, 40), RGB(1, 2, 3));
    EXPECT_EQ(StagePixel(80, 79), RGB(1, 2, 3));

    ev::MotionAtWindow(45, 43);
    ev::ClickAtWindow(79, 79);
    ev::ClickAtWindow(80, 80); // stage (40, 40): beside the control
    app.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"moved 2,1", "clicked"}));
}

TEST_F(Toolkit, F11ShowsTheStageOnTheWholeScreenAndBack) {
    AddImage("mark", {0, 0, 10, 10}, clRed);
    form->Show();
    app.ProcessMessages();
    form->Canvas()->SetPixel(199, 99, clWhite); // drawn by a handler: kept through both changes
    app.ProcessMessages();
    SDL_Window* stage = SDL_GetWindowFromID(platform::StageWindowId());
    SDL_DisplayMode screen{};
    SDL_GetDesktopDisplayMode(0, &screen);

    // Held down, F11 changes the view once, whatever its auto-repeat.
    ev::Key(SDLK_F11);
    for (int i = 0; i < 25; ++i)
        ev::Key(SDLK_F11, nullptr, 0, true);
    app.ProcessMessages();
    int w = 0, h = 0;
    SDL_GetWindowSize(stage, &w, &h);
    EXPECT_EQ(w, screen.w);
    EXPECT_EQ(h, screen.h);
    const platform::StageMapping whole = platform::FittedStage(200, 100, w, h);
    EXPECT_EQ(StagePixel(whole.onWindow.Left, whole.onWindow.Top), clRed);
    EXPECT_EQ(StagePixel(whole.onWindow.Right - 1, whole.onWindow.Bottom - 1), clWhite);
    EXPECT_EQ(StagePixel(whole.onWindow.Left + whole.onWindow.Width() / 2,
                         whole.onWindow.Top + whole.onWindow.Height() / 2),
              RGB(1, 2, 3));
    ASSERT_TRUE(whole.onWindow.Top > 0 || whole.onWindow.Left > 0) << "the screen's shape differs";
    EXPECT_EQ(StagePixel(0, 0), clBlack) << "a black border";

    ev::Key(SDLK_F11);
    app.ProcessMessages();
    SDL_GetWindowSize(stage, &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(StagePixel(0, 0), clRed);
    EXPECT_EQ(StagePixel(199, 99), clWhite);
}

TEST_F(Toolkit, AStageAskedForTheWholeScreenShowsThereFromItsFirstFrame) {
    AddImage("mark", {0, 0, 10, 10}, clRed);
    app.StartFullScreen();
    form->Show();
    app.ProcessMessages();
    SDL_DisplayMode screen{};
    SDL_GetDesktopDisplayMode(0, &screen);
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(platform::StageWindowId()), &w, &h);
    EXPECT_EQ(w, screen.w);
    EXPECT_EQ(h, screen.h);
    const platform::StageMapping whole = platform::FittedStage(200, 100, w, h);
    EXPECT_EQ(StagePixel(whole.onWindow.Left, whole.onWindow.Top), clRed);

    ev::Key(SDLK_F11);
    app.ProcessMessages();
    SDL_GetWindowSize(SDL_GetWindowFromID(platform::StageWindowId()), &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(StagePixel(0, 0), clRed);
}

// ---- The toolkit's error box ------------------------------------------------------------------

namespace {

class ErrorBoxes : public Toolkit {
protected:
    void SetUp() override {
        // The base part comes first, since it creates the form and sets the collecting handler
        // that the next line removes.
        Toolkit::SetUp();
        app.OnException = nullptr; // the real default handler: the toolkit's box
        form->SetClientWidth(480);
        form->SetClientHeight(360);
        form->OnPaint = [this](TObject*) {
            ++paints;
            // Something more than the form colour, to see that it comes back.
            form->Canvas()->Brush.Color = RGB(200, 100, 50);
            form->Canvas()->FillRect({100, 100, 380, 260});
        };
    }

    // Null whenever the active form is not an error box, which is also how the tests see that the
    // box has closed.
    TErrorBox* OpenBox() const { return dynamic_cast<TErrorBox*>(app.ActiveForm()); }

    // Every pixel the stage window shows.
    static std::vector<TColor> Stage() {
        int w = 0, h = 0;
        SDL_GetWindowSize(SDL_GetWindowFromID(platform::StageWindowId()), &w, &h);
        std::vector<TColor> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(StagePixel(x, y));
        return pixels;
    }

    int paints = 0;
};

std::string WithoutSpaces(std::string text) {
    // Wrapping may drop the space at which it breaks a line, so texts are compared with all spaces
    // taken out.
    std::erase(text, ' ');
    return text;
}

} // namespace

TEST_F(ErrorBoxes, TheBoxShowsTheWholeMessageOverTheActiveFormAndPutsItsPixelsBack) {
    form->Show();
    app.ProcessMessages();
    const std::vector<TColor> before = Stage();
    const int paintsBefore = paints;
    const std::string message = "Cannot open file /home/parent/Pictures/Игры/count-1.0/Dis/avto/"
                                "a-rather-long-folder-name-for-the-pictures/12.jpg.";
    bool seen = false;
    clock.steps.push_back([&] {
        const TErrorBox* box = OpenBox();
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->Left(), (480 - box->ClientWidth()) / 2) << "centred on the form";
        EXPECT_EQ(box->Top(), (360 - box->ClientHeight()) / 2);
        EXPECT_LE(box->ClientWidth(), 480);
        ASSERT_GE(box->Lines().size(), 2u) << "the long message is wrapped";
        std::string shown;
        for (const std::string& line : box->Lines())
            shown += line;
        EXPECT_EQ(WithoutSpaces(shown), WithoutSpaces(message)) << "and shows whole";
        // The stage shows the box's own pixels where it lies, with text written on them.
        int dark = 0, differ = 0;
        TCanvas& c = *const_cast<TErrorBox*>(box)->Canvas();
        for (int y = 0; y < box->ClientHeight(); ++y)
            for (int x = 0; x < box->ClientWidth(); ++x) {
                differ += StagePixel(box->Left() + x, box->Top() + y) != c.Pixel(x, y);
                dark += GetRValue(c.Pixel(x, y)) < 80 && GetBValue(c.Pixel(x, y)) < 80;
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(dark, 100);
        PressKey(SDLK_RETURN);
    });
    app.ShowException(message);
    app.ProcessMessages();
    EXPECT_TRUE(seen);
    EXPECT_EQ(app.ActiveForm(), form);
    EXPECT_EQ(Stage(), before) << "the form's pixels are back exactly";
    EXPECT_EQ(paints, paintsBefore) << "without a repaint";
}

TEST_F(ErrorBoxes, EnterSpaceEscapeOrOKCloseItAndNothingUnderItTakesInput) {
    int clicksUnder = 0, keysUnder = 0;
    TControl* under = form->AddControl<TControl>("under");
    under->SetBounds(0, 0, 480, 360);
    under->OnClick = [&](TObject*) { ++clicksUnder; };
    form->OnKeyPress = [&](TObject*, char32_t&) { ++keysUnder; };
    form->Show();
    app.ProcessMessages();

    auto clickBox = [this](const TErrorBox& box, TPoint at) {
        clock.Advance(app.PressGuardLeft());
        ev::ClickAtWindow(box.Left() + at.X, box.Top() + at.Y);
    };
    const struct {
        const char* what;
        std::function<void(const TErrorBox&)> act;
        bool closes;
    } cases[] = {
        {"Enter", [this](const TErrorBox&) { PressKey(SDLK_RETURN); }, true},
        {"Space", [this](const TErrorBox&) { PressKey(SDLK_SPACE, " "); }, true},
        {"Escape", [this](const TErrorBox&) { PressKey(SDLK_ESCAPE); }, true},
        {"Enter in the box's first half second",
         [this](const TErrorBox&) {
             clock.Advance(SettleMs - 1);
             ev::Key(SDLK_RETURN);
         },
         false},
        {"a click on OK",
         [&](const TErrorBox& b) {
             clickBox(b, {b.OkButton().Left + 5, b.OkButton().Top + 5});
         },
         true},
        {"a letter", [this](const TErrorBox&) { PressKey(SDLK_a, "a"); }, false},
        {"Tab", [this](const TErrorBox&) { PressKey(SDLK_TAB); }, false},
        {"a click beside OK",
         [&](const TErrorBox& b) {
             clickBox(b, {4, b.ClientHeight() - 4});
         },
         false},
        {"a click beside the box", [](const TErrorBox&) { ev::ClickAtWindow(5, 5); }, false},
        {"a press on OK released beside it",
         [this](const TErrorBox& b) {
             clock.Advance(app.PressGuardLeft());
             ev::ButtonAtWindow(SDL_MOUSEBUTTONDOWN, b.Left() + b.OkButton().Left + 5,
                                b.Top() + b.OkButton().Top + 5, 1, SDL_BUTTON_LEFT);
             ev::ButtonAtWindow(SDL_MOUSEBUTTONUP, b.Left() + 4, b.Top() + 30, 1, SDL_BUTTON_LEFT);
         },
         false},
    };
    for (const auto& c : cases) {
        bool openAfter = false;
        clock.steps.push_back([&] { c.act(*OpenBox()); });
        clock.steps.push_back([&] {
            openAfter = OpenBox() != nullptr;
            PressKey(SDLK_ESCAPE);
        });
        app.ShowException("Cannot open file /x/y.jpg.");
        clock.steps.clear();
        EXPECT_EQ(!openAfter, c.closes) << c.what;
        EXPECT_EQ(app.ActiveForm(), form) << c.what;
        EXPECT_FALSE(app.Terminated()) << c.what;
    }
    EXPECT_EQ(clicksUnder, 0);
    EXPECT_EQ(keysUnder, 0);
}

TEST_F(ErrorBoxes, AMessageTallerThanTheStageEndsInAnEllipsisWithinIt) {
    form->Show();
    std::string message;
    for (int i = 0; i < 400; ++i)
        message += "word ";
    clock.steps.push_back([&] {
        const TErrorBox* box = OpenBox();
        ASSERT_NE(box, nullptr);
        EXPECT_LE(box->Top(), 360 - box->ClientHeight());
        EXPECT_GE(box->Top(), 0);
        EXPECT_EQ(box->Lines().back().substr(box->Lines().back().size() - 3), "\u2026");
        PressKey(SDLK_RETURN);
    });
    app.ShowException(message);
    EXPECT_TRUE(clock.steps.empty());
}

TEST(WrapText, BreaksAtSpacesThenAfterSeparatorsThenBetweenCharacters) {
    // The measure is passed in; with one unit per byte the widths in the table can be counted by
    // hand, without a font.
    const auto bytes = [](const std::string& s) { return static_cast<int>(s.size()); };
    const struct {
        const char* text;
        int width;
        // A line takes as much as fits. In the path "/usr/share/" is 11 of 12, and "count/" would
        // not fit after it; "count/Dis/" is 10, and "avto/" would make 15. A line feed ends its
        // line whatever the width, and an empty text gives one empty line, not none.
        std::vector<std::string> lines;
    } cases[] = {
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 100, {"one two three"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"/usr/share/count/Dis/avto/1.jpg", 12, {"/usr/share/", "count/Dis/", "avto/1.jpg"}},
        {"first\nsecond line", 8, {"first", "second", "line"}},
        {"жжжжж", 4, {"жж", "жж", "ж"}}, // two bytes a letter: never half of one
        {"", 10, {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapText(c.text, c.width, bytes), c.lines) << c.text;
}

// ---- Loading files --------------------------------------------------------------------------

namespace {

// The message of loading a picture file and drawing it, as the game does; "" for none.
std::string LoadError(const std::string& path) {
    try {
        TPicture picture;
        picture.LoadFromFile(path);
        TBitmap screen(64, 48);
        // Loading alone may not find all errors, since a JPEG's pixels can be decoded as late as
        // when it is drawn. Exceptions of other types are not caught and fail the test.
        screen.Canvas().Draw(0, 0, picture);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(Loaders, ValidPicturesLoadByExtension) {
    const std::string res = std::string(COUNT_SOURCE_DIR) + "/screens/res/mainUnit/";
    const struct {
        const char* file;
        // The size in pixels that the picture must report once it is loaded, without having been
        // drawn.
        int width, height;
    } cases[] = {{"Imgavto.jpg", 69, 52}, {"Imgtank.bmp", 69, 52}, {"Imgfonar.bmp", 10, 5}};
    for (const auto& c : cases) {
        TPicture picture;
        picture.LoadFromFile(res + c.file);
        EXPECT_EQ(picture.Width(), c.width) << c.file;
        EXPECT_EQ(picture.Height(), c.height) << c.file;
    }
    TPicture marker;
    marker.LoadFromFile(res + "Imgfonar.bmp");
    EXPECT_EQ(marker.Bitmap().Canvas().Pixel(0, 0), RGB(192, 192, 192));
    EXPECT_EQ(marker.Bitmap().Canvas().Pixel(1, 1), RGB(0, 255, 0));
}

TEST(Bitmaps, AMoveTakesPixelsLookAndDrawnAreaAlikeByConstructionAndAssignment) {
    // A bitmap with everything a move must carry, and one already holding pixels of its own to
    // receive it, as a moved-into bitmap does.
    auto source = [] {
        TBitmap b(6, 4);
        b.Transparent = true;
        b.Canvas().Brush = {RGB(10, 20, 30), TBrushStyle::bsClear};
        b.Canvas().Font.Name = "Times New Roman";
        b.Canvas().Font.SetSize(42);
        // The one pixel drawn makes the drawn area exactly {5, 3, 6, 4}, right and bottom being
        // one past it.
        b.Canvas().SetPixel(5, 3, RGB(200, 100, 50));
        return b;
    };
    const struct {
        const char* how;
        std::function<TBitmap(TBitmap&)> move;
    } ways[] = {
        {"construction", [](TBitmap& from) { return TBitmap(std::move(from)); }},
        {"assignment",
         [](TBitmap& from) {
             // The receiver has a pixel drawn at (0, 0) as well. Its own drawn area must be
             // replaced: joined to the source's it would come out as {0, 0, 6, 4}.
             TBitmap to(3, 3);
             to.Canvas().SetPixel(0, 0, clWhite);
             to = std::move(from);
             return to;
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        TBitmap from = source();
        TBitmap to = way.move(from);
        EXPECT_EQ(to.Width(), 6);
        EXPECT_EQ(to.Height(), 4);
        EXPECT_TRUE(to.Transparent);
        EXPECT_EQ(to.Canvas().Brush.Color, RGB(10, 20, 30));
        EXPECT_EQ(to.Canvas().Brush.Style, TBrushStyle::bsClear);
        EXPECT_EQ(to.Canvas().Font.Name, "Times New Roman");
        EXPECT_EQ(to.Canvas().Font.Size(), 42);
        EXPECT_EQ(to.Canvas().Pixel(5, 3), RGB(200, 100, 50));
        EXPECT_EQ(to.Canvas().TakeDrawnArea(), (TRect{5, 3, 6, 4}));
        // The bitmap moved from is left empty in a defined way: no size, no drawn area, and still
        // usable for calls.
        EXPECT_TRUE(from.Empty());
        EXPECT_EQ(from.Canvas().Width(), 0);
        EXPECT_TRUE(from.Canvas().TakeDrawnArea().Empty());
        // The canvas draws on the pixels it now has, not on those of the bitmap moved from.
        to.Canvas().SetPixel(1, 1, clRed);
        EXPECT_EQ(to.Canvas().Pixel(1, 1), clRed);
        // Drawing on a canvas without pixels does nothing, and reading from it gives black. Red
        // here would mean that it still reached the pixels it gave away.
        from.Canvas().SetPixel(1, 1, clRed);
        EXPECT_EQ(from.Canvas().Pixel(1, 1), clBlack);
    }
}

TEST(Loaders, AJpegDrawnStraightOntoACanvasEqualsItsDecodedBitmap) {
    // Drawn straight from its bytes, a JPEG is cut by the canvas's edges and by a clip
    // rectangle exactly as its decoded bitmap would be.
    TPicture direct, decoded;
    direct.LoadFromFile(std::string(COUNT_SOURCE_DIR) + "/Dis/avto/1.jpg");
    decoded.LoadFromFile(std::string(COUNT_SOURCE_DIR) + "/Dis/avto/1.jpg");
    // Asking for the bitmap decodes this picture as a whole, which is why the file is loaded
    // twice: the other one must stay in its undecoded form to be drawn straight.
    const TBitmap& bitmap = decoded.Bitmap();
    EXPECT_EQ(direct.Width(), bitmap.Width());
    EXPECT_EQ(direct.Height(), bitmap.Height());
    const struct {
        TPoint at;
        TRect clip;
    } cases[] = {
        {{0, 0}, {0, 0, 300, 200}},
        {{-250, -130}, {0, 0, 300, 200}},
        {{120, 70}, {0, 0, 300, 200}},
        {{-40, 10}, {30, 20, 150, 90}}, // rows above, below and beside the clip
    };
    for (const auto& c : cases) {
        TBitmap a(300, 200), b(300, 200);
        for (TBitmap* screen : {&a, &b}) {
            // A ground colour under both, so that pixels left out by the clip compare equal and
            // one drawn outside it in either canvas shows up.
            screen->Canvas().Brush.Color = RGB(9, 8, 7);
            screen->Canvas().FillRect({0, 0, 300, 200});
        }
        {
            // The clips hold until the end of this block, so they are lifted again before the
            // pixels and the drawn areas are compared.
            const CanvasClip clipA(a.Canvas(), c.clip), clipB(b.Canvas(), c.clip);
            a.Canvas().Draw(c.at.X, c.at.Y, direct);
            b.Canvas().Draw(c.at.X, c.at.Y, bitmap);
        }
        int differ = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                differ += a.Canvas().Pixel(x, y) != b.Canvas().Pixel(x, y);
        EXPECT_EQ(differ, 0) << "at " << c.at.X << "," << c.at.Y;
        EXPECT_EQ(a.Canvas().TakeDrawnArea(), b.Canvas().TakeDrawnArea());
    }
}

TEST(Loaders, FilesThatAreNoPicturesGiveOneClearErrorAtOnce) {
    TempDir dir;
    // File names are appended to this directly, so it has to end with a separator.
    const std::string d = dir.str();
    const auto jpeg =
        testfiles::ReadFile(std::string(COUNT_SOURCE_DIR) + "/screens/res/mainUnit/Imgavto.jpg");
    std::filesystem::create_directories(d + "folder.jpg");
    // Opening a pipe that has no writer would block, and reading from /dev/zero would not end.
    // Both must be turned down because they are not regular files, before their contents are asked
    // for.
    ASSERT_EQ(mkfifo((d + "fifo.jpg").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", d + "zero.bmp");
    testfiles::WriteFile(d + "empty.jpg", {});
    testfiles::WriteFile(d + "text.bmp", {'h', 'e', 'l', 'l', 'o'});
    testfiles::WriteFile(d + "cut.jpg",
                         std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
    // Valid JPEG data under another extension: the file is refused for its name, not for what is
    // in it.
    testfiles::WriteFile(d + "picture.gif", jpeg);
    {
        std::ofstream big(d + "big.jpg", std::ios::binary);
        // Writing one byte at that offset makes the file one byte larger than the limit, without
        // writing the rest of it.
        big.seekp(static_cast<std::streamoff>(MaxPictureFileSize));
        big.put('\0');
    }
    // A JPEG header declaring 65500 x 65500: the frame size sits after SOF0's length, precision.
    std::vector<std::uint8_t> huge = jpeg;
    // Starts after the two bytes that open a JPEG and looks for the frame header FF C0 or, in a
    // progressive file, FF C2. Marker, length and precision take 2 + 2 + 1 bytes, so height is at
    // i + 5 and width at i + 7, high byte first: 0xFFDC is 65500.
    for (std::size_t i = 2; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && (huge[i + 1] == 0xC0 || huge[i + 1] == 0xC2)) {
            huge[i + 5] = 0xFF, huge[i + 6] = 0xDC, huge[i + 7] = 0xFF, huge[i + 8] = 0xDC;
            break;
        }
    }
    testfiles::WriteFile(d + "huge.jpg", huge);
    std::vector<std::uint8_t> hugeBmp = testfiles::Bmp24(1, 1, [](int, int) { return 0u; });
    // Cut down to the 14 bytes of file header and 40 of picture header, with no pixels. Width sits
    // at offset 18 and height at 22, low byte first, so FF FF in each makes 65535.
    hugeBmp.resize(54);
    hugeBmp[18] = hugeBmp[19] = hugeBmp[22] = hugeBmp[23] = 0xFF;
    testfiles::WriteFile(d + "huge.bmp", hugeBmp);
    std::vector<std::uint8_t> palette = testfiles::Bmp24(2, 2, [](int, int) { return 0u; });
    // Offset 28 holds the bits per pixel and 46 the number of palette entries. One bit can select
    // between two colours, so 200 entries contradict it.
    palette[28] = 1;   // one bit per pixel ...
    palette[46] = 200; // ... but 200 palette entries
    testfiles::WriteFile(d + "palette.bmp", palette);

    const struct {
        const char* file;
        // A part of the message that tells the reasons apart. The path has to be in the message
        // too, as the user needs to know which file is meant.
        const char* says;
    } cases[] = {
        {"missing.jpg", "Cannot open file "},
        {"folder.jpg", "Cannot open file "},
        {"fifo.jpg", "Cannot open file "},
        {"zero.bmp", "Cannot open file "},
        {"empty.jpg", "is an empty file"},
        {"text.bmp", "is not a BMP picture"},
        {"cut.jpg", "is damaged or cut short"},
        {"picture.gif", "is not a picture format"},
        {"big.jpg", "too large"},
        {"huge.jpg", "is 65500 \u00d7 65500 pixels"},
        {"huge.bmp", "is 65535 \u00d7 65535 pixels"},
        {"palette.bmp", "palette"},
    };
    for (const auto& c : cases) {
        const std::string error = LoadError(d + c.file);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.file << ": " << error;
        EXPECT_NE(error.find(d + c.file), std::string::npos) << c.file << " names the file";
    }
    EXPECT_EQ(LoadError(d + "missing.jpg"), "Cannot open file " + d + "missing.jpg.");
}
