/*
 * Puts forms on the screen through SDL and runs the loop that feeds them mouse, keyboard and
 * timers. The loop takes an event, finds its form, runs the handler inside Guard, which reports a
 * thrown std::exception, and then paints and shows what became dirty. Changes to forms and
 * controls mostly just mark an area; PaintNow later fills it, runs OnPaint and draws the controls
 * over that. Forms and timers reach the loop through the global Application, so that object has to
 * exist before them, and Initialize belongs before the first form, whose constructor already
 * creates a window. A modal form runs a nested copy of the loop until it is closed.
 */
#include "Forms.h"

#include "Fonts.h"
#include "ImageLoaders.h"
#include "SysUtils.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

// Set by the constructor of TApplication and cleared by its destructor. Timers and GetTickCount
// test it for null, while showing and hiding a form use it untested.
TApplication* Application = nullptr;

namespace {
// An event taken off the queue while waiting, handled first by the next ProcessMessages.
SDL_Event heldEvent;
// True while heldEvent waits to be handled. WaitMessage returns at once in that state, so a held
// event is not overwritten.
bool hasHeldEvent = false;

// The held event left the queue before whatever is in it now, so it goes first to keep the order
// of input. This never blocks; false means that nothing is waiting.
bool NextEvent(SDL_Event& event) {
    if (hasHeldEvent) {
        hasHeldEvent = false;
        event = heldEvent;
        return true;
    }
    return SDL_PollEvent(&event) != 0;
}
} // namespace

// Follows the test clock when one is in use. The count wraps after about 49.7 days, so compare two
// times by unsigned subtraction.
std::uint32_t GetTickCount() {
    return Application ? Application->Ticks() : SDL_GetTicks();
}

namespace {

// Appends the code points of UTF-8 text; malformed bytes are skipped.
std::vector<char32_t> DecodeUtf8(const char* text) {
    std::vector<char32_t> result;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        // The lead byte tells how many bytes follow, and its remaining bits start the character.
        // For C3 A9, extra is 1 and c is 3; the next byte gives (3 << 6) | 0x29 = 0xE9.
        int extra = 0;
        char32_t c = *p;
        if (c >= 0xF0)
            extra = 3, c &= 0x07;
        else if (c >= 0xE0)
            extra = 2, c &= 0x0F;
        else if (c >= 0xC0)
            extra = 1, c &= 0x1F;
        else if (c >= 0x80) {
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p) {
            // The closing zero fails this test too, so a sequence cut short at the end is not read
            // past it. The byte that fails is not consumed: the outer loop takes it as the start
            // of the next character.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
        }
        if (ok)
            result.push_back(c);
    }
    return result;
}

// With COUNT_FIRST_FRAME_STAMP set, the first frame shown writes "first frame <ns> ns" to
// standard error: the steady clock at that moment, for the start-up probe in bench/.
void StampFirstFrame() {
    static bool stamped = false;
    if (stamped || !SDL_getenv("COUNT_FIRST_FRAME_STAMP"))
        return;
    stamped = true;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(
        stderr, "first frame %lld ns\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

// Copies one area of a form's canvas to its window and shows just that area.
void ShowArea(SDL_Window* window, SDL_Surface* canvas, SDL_Rect area) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target || !canvas || SDL_RectEmpty(&area))
        return;
    // Canvas and window share one coordinate system, so the area goes to the same place it came
    // from.
    SDL_Rect shown = area;
    BlitCanvas(canvas, &area, target, &shown);
    if (SDL_RectEmpty(&shown))
        return;
    SDL_UpdateWindowSurfaceRects(window, &shown, 1);
    StampFirstFrame();
}

} // namespace

// ---- TControl, TImage ----------------------------------------------------------------------

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    // The old place is marked as well as the new one, so that the form paints over what the
    // control leaves behind. A hidden control has nothing on the screen to replace.
    const TRect before = BoundsRect();
    left_ = left, top_ = top, width_ = width, height_ = height;
    if (parent_ && visible_) {
        parent_->InvalidateRect(before);
        parent_->InvalidateRect(BoundsRect());
    }
}

// The area is marked in both directions: showing must draw the control, hiding must draw what lies
// under it.
void TControl::SetVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    if (parent_)
        parent_->InvalidateRect(BoundsRect());
}

// The base draws nothing, yet such a control still takes the mouse, because ControlAt looks at
// visibility and bounds alone.
void TControl::Paint(TCanvas&) {}

void TImage::LoadPicture(const std::uint8_t* data, std::size_t size, const std::string& extension) {
    Picture.LoadFromMemory(data, size, extension, Name + extension);
    // The size goes through SetBounds, so a picture smaller than the last one also gets the
    // uncovered edge painted again.
    if (AutoSize)
        SetBounds(Left(), Top(), Picture.Width(), Picture.Height());
}

void TImage::Paint(TCanvas& canvas) {
    if (!Picture.Empty())
        canvas.DrawClipped(BoundsRect(), Picture.Bitmap());
}

// ---- TTimer --------------------------------------------------------------------------------

TTimer::TTimer() {
    // The application holds a plain pointer and does not own the timer. A timer made while
    // Application is null is not registered here.
    if (Application)
        Application->RegisterTimer(this);
}

// Takes the pointer out of the application's list, which FireDueTimers would otherwise follow to a
// dead timer.
TTimer::~TTimer() {
    if (Application)
        Application->UnregisterTimer(this);
}

// Enabling starts the interval afresh even when the timer already runs: one of 100 ms, enabled
// again after 80, is due 100 ms from then.
void TTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled)
        startedAt_ = GetTickCount();
}

// ---- TForm ---------------------------------------------------------------------------------

TForm::TForm() {
    canvas_.Brush.Color = Color;
    window_ =
        SDL_CreateWindow(Application ? Application->Title.c_str() : "", SDL_WINDOWPOS_CENTERED,
                         SDL_WINDOWPOS_CENTERED, ClientWidth(), ClientHeight(),
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window_)
        throw Exception(std::string("A window cannot be created: ") + SDL_GetError());
    // FormOfWindow reads the form back under this same key, so the two strings must stay equal.
    SDL_SetWindowData(window_, "TForm", this);
}

TForm::~TForm() {
    controls_.clear();
    if (window_)
        SDL_DestroyWindow(window_);
}

// The form owns the control from here on. The order of adoption is the stacking order: later
// controls are painted over earlier ones and are the first to get the mouse.
void TForm::AdoptControl(std::unique_ptr<TControl> control) {
    control->parent_ = this;
    controls_.push_back(std::move(control));
}

void TForm::ResizeWindow() {
    // Each resize of an X window waits for the server, and a form that was never shown needs no
    // pixels yet: a hidden window takes its size when shown.
    if (visible_) {
        // The window is resized first, because AttachCanvas compares the window's surface with the
        // new client size.
        SDL_SetWindowSize(window_, ClientWidth(), ClientHeight());
        AttachCanvas();
    }
    Invalidate();
}

// Decides where the form draws: straight onto the window's surface when its pixel format and size
// fit, otherwise onto pixels of its own that ShowCanvasArea copies over. It must run again after
// each change of the window's size, since SDL then replaces the window's surface.
void TForm::AttachCanvas() {
    SDL_Surface* before = canvas_.Surface();
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (window && window->format->format == CanvasPixelFormat && window->w == clientWidth_ &&
        window->h == clientHeight_) {
        if (window == before)
            return;
        // What the form's own pixels held moves onto the window's; the window's earlier
        // pixels are gone, so the form paints again.
        if (before && before == ownPixels_.Surface()) {
            SDL_Rect at{0, 0, 0, 0};
            BlitCanvas(before, nullptr, window, &at);
        } else {
            Invalidate();
        }
        // The canvas moves to the window before the form's own pixels are given up, so it does not
        // point at pixels that are gone.
        canvas_.SetSurface(window);
        ownPixels_.Adopt(nullptr);
        drawsOnWindow_ = true;
        return;
    }
    // Coming from the window's surface, the earlier picture is not carried over, so the whole form
    // has to be painted. The old pointer is only compared, not read through.
    if (before != ownPixels_.Surface())
        Invalidate();
    ownPixels_.Canvas().Brush.Color = Color;
    ownPixels_.SetSize(clientWidth_, clientHeight_);
    canvas_.SetSurface(ownPixels_.Surface());
    drawsOnWindow_ = false;
}

// A hidden form needs nothing here, as Show attaches the canvas itself.
void TForm::HandleWindowResized() {
    if (visible_)
        AttachCanvas();
}

// When the form draws on the window's surface the pixels are already in place and SDL only has to
// be told which part to show; otherwise they are copied first.
void TForm::ShowCanvasArea(const TRect& area) {
    if (!visible_ || area.Width() <= 0 || area.Height() <= 0)
        return;
    if (drawsOnWindow_) {
        const SDL_Rect rect = ToSdl(area);
        SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
        StampFirstFrame();
    } else {
        ShowArea(window_, ownPixels_.Surface(), ToSdl(area));
    }
}

// Setting width and height of a visible form resizes the window twice, the first time with one new
// and one old measure.
void TForm::SetClientWidth(int width) {
    clientWidth_ = width;
    ResizeWindow();
}

void TForm::SetClientHeight(int height) {
    clientHeight_ = height;
    ResizeWindow();
}

// Searches from the last adopted control to the first, the reverse of the painting order, so the
// one seen on top is found. Null means the bare form.
TControl* TForm::ControlAt(int x, int y) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if ((*it)->Visible() && (*it)->BoundsRect().Contains(x, y))
            return it->get();
    }
    return nullptr;
}

void TForm::Show() {
    // A form already on the screen only comes to the front; OnShow does not run again.
    if (visible_) {
        SDL_RaiseWindow(window_);
        Application->FormShown(this);
        return;
    }
    // Set before OnShow, so sizes the handler changes reach the window at once. The handler runs
    // guarded, so the form is shown even if it fails.
    visible_ = true;
    if (OnShow)
        Application->Guard([this] { OnShow(this); });
    // Sizes set while the form was hidden were only noted, so they are applied here, ahead of
    // AttachCanvas, which needs a window of the right size.
    SDL_SetWindowSize(window_, ClientWidth(), ClientHeight());
    AttachCanvas();
    // Centred after the final size is known and only at the first showing; later ones leave the
    // position alone.
    if (!shownBefore_ && Position == TPosition::poScreenCenter)
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    shownBefore_ = true;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    Application->FormShown(this);
    // Show does not paint the form itself; this leaves the whole of it to the next pass of the
    // loop.
    Invalidate();
}

void TForm::Hide() {
    if (!visible_)
        return;
    visible_ = false;
    // A press begun before hiding must not become a click when the form is shown again.
    pressed_ = nullptr;
    SDL_HideWindow(window_);
    Application->FormHidden(this);
}

// Closing the main form ends the program, even if it is modal. A modal form only raises a flag:
// RunModal sees it and leaves its loop, and ShowModal then hides the form.
void TForm::Close() {
    if (Application->MainForm() == this)
        Application->Terminate();
    else if (modal_)
        modalDone_ = true;
    else
        Hide();
}

void TForm::ShowModal() {
    modal_ = true;
    // Cleared before Show, so a form that closes itself in OnShow keeps the flag, and RunModal
    // returns without waiting.
    modalDone_ = false;
    Show();
    Application->RunModal(this);
    modal_ = false;
    Hide();
}

// Paints and shows the form before returning, so a long-running handler can display its progress
// without going back to the loop.
void TForm::Repaint() {
    if (!visible_)
        return;
    Invalidate();
    PaintNow();
    Present(false);
}

void TForm::Invalidate() {
    InvalidateRect({0, 0, ClientWidth(), ClientHeight()});
}

void TForm::InvalidateRect(const TRect& rect) {
    // One rectangle around everything marked is kept, not a list: (0, 0, 10, 10) and (90, 90, 100,
    // 100) together make (0, 0, 100, 100).
    dirty_ = UnionRect(dirty_, rect);
}

void TForm::PaintNow() {
    if (!NeedsPaint())
        return;
    TCanvas& canvas = *Canvas();
    SDL_Surface* surface = canvas.Surface();
    if (!surface)
        return;
    const SDL_Rect clip{dirty_.Left, dirty_.Top, dirty_.Width(), dirty_.Height()};
    // Emptied before any handler runs, so an area that OnPaint itself invalidates stays marked for
    // the next paint.
    dirty_ = {};
    // Handlers may draw the whole form; the clip keeps their drawing, the fill and the controls
    // inside the dirty area.
    SDL_SetClipRect(surface, &clip);
    FillCanvasArea(surface, &clip, Color);

    // The controls are drawn even when OnPaint fails, so the buttons stay usable.
    std::string error;
    if (OnPaint) {
        // Caught here and not by Guard, because the controls must still be drawn and the clip
        // lifted before the failure is reported.
        try {
            OnPaint(this);
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    for (const auto& control : controls_) {
        if (control->Visible())
            control->Paint(canvas);
    }
    // Lifted again so that drawing done outside a paint can reach the whole surface.
    SDL_SetClipRect(surface, nullptr);
    // The paint covers the clip; drawing done before it, not yet shown, may lie beyond.
    ShowCanvasArea(UnionRect(FromSdl(clip), canvas.TakeChangedArea()));

    // The same failure at every paint is reported once, until a paint succeeds again.
    if (error.empty()) {
        lastPaintError_.clear();
    } else if (error != lastPaintError_) {
        // Noted before it is reported: an OnException handler that repaints the form would
        // otherwise report the same failure again from within itself.
        lastPaintError_ = error;
        Application->ShowException(error);
    }
}

void TForm::Present(bool force) {
    // Only what was drawn since the last showing is copied, unless everything must be.
    const TRect drawn = canvas_.TakeChangedArea();
    // The changed area is taken even when everything is shown, since the full showing covers it.
    ShowCanvasArea(force ? TRect{0, 0, ClientWidth(), ClientHeight()} : drawn);
}

// The topmost control under the mouse gets the move in its own coordinates: x 130 over a control
// whose Left is 100 arrives as 30. The form's handler runs only where no control lies.
void TForm::HandleMouseMove(int x, int y) {
    TControl* control = ControlAt(x, y);
    Application->SetCursor(control ? control->Cursor : TCursor::crDefault);
    if (control) {
        if (control->OnMouseMove)
            control->OnMouseMove(control, x - control->Left(), y - control->Top());
    } else if (OnMouseMove) {
        OnMouseMove(this, x, y);
    }
}

void TForm::HandleMouseDown(int x, int y, int clicks) {
    // Only remembers the control; the click comes with the release. SDL numbers quick presses 1,
    // 2, 3 and so on, so 1 and 3 can click while 2 and 4 cannot.
    pressed_ = ControlAt(x, y);
    // The second press of a double-click is no new click.
    pressedIsDoubleClick_ = clicks > 0 && clicks % 2 == 0;
}

void TForm::HandleMouseUp(int x, int y) {
    TControl* control = ControlAt(x, y);
    // Cleared before OnClick runs, since the handler may open a modal form and handle further
    // events before it returns. A click needs press and release on the same control.
    TControl* pressed = std::exchange(pressed_, nullptr);
    if (control && control == pressed && !pressedIsDoubleClick_ && control->OnClick)
        control->OnClick(control);
}

void TForm::HandleKeyPress(char32_t key) {
    if (OnKeyPress)
        OnKeyPress(this, key);
}

// ---- TApplication --------------------------------------------------------------------------

struct TApplication::Cursors {
    // Both cursors are made in Initialize and stay null if the system has none; SetCursor then
    // leaves the pointer as it is.
    SDL_Cursor* arrow = nullptr;
    SDL_Cursor* hand = nullptr;
    TCursor current = TCursor::crDefault;
    ~Cursors() {
        if (arrow)
            SDL_FreeCursor(arrow);
        if (hand)
            SDL_FreeCursor(hand);
    }
};

TApplication::TApplication() : cursors_(std::make_unique<Cursors>()) {
    Application = this;
}

TApplication::~TApplication() {
    // On X11, SDL wakes its own event wait with a message sent to one of the windows over a
    // second connection. Drain the queue until a wait adds nothing, so that no such message is
    // still on its way to a window about to be destroyed: the server's error for it would
    // end the process.
    if (initialized_ && !testClock_) {
        SDL_Event event;
        for (int i = 0; i < 50 && SDL_WaitEventTimeout(&event, 20); ++i) {
        }
    }
    // Forms go one by one, the last added first, while SDL and Application still exist, because
    // their windows and any timers destroyed with them need both.
    while (!forms_.empty())
        forms_.pop_back();
    // Cursors, fonts and surfaces are SDL's, so they are freed before SDL_Quit.
    cursors_.reset();
    CloseFonts();
    FreeSpareSurface();
    if (TTF_WasInit())
        TTF_Quit();
    if (initialized_)
        SDL_Quit();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() {
    // Without this SDL probes OpenGL for the window surfaces: about 90 ms and 90 MB.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL_Init needs this in a program that does not start through SDL's own main.
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw Exception(std::string("The display cannot be opened: ") + SDL_GetError());
    // Set as soon as SDL runs, so the destructor shuts it down even if a later step here throws.
    initialized_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    // These drivers draw to no screen. They are accepted only when SDL_VIDEODRIVER is set;
    // otherwise the game would run unseen.
    const bool invisible =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !SDL_getenv("SDL_VIDEODRIVER"))
        throw Exception("No display was found: the game needs a desktop to show its windows.");
    if (TTF_Init() != 0)
        throw Exception(std::string("Text cannot be drawn: ") + TTF_GetError());
    cursors_->arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    cursors_->hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
    TForm* raw = form.get();
    // The form joins the list before OnCreate runs, and it stays there if that handler fails, as
    // Guard only reports the failure.
    forms_.push_back(std::move(form));
    raw->Canvas()->Font = raw->Font;
    raw->Canvas()->Brush.Color = raw->Color;
    if (raw->OnCreate)
        Guard([raw] { raw->OnCreate(raw); });
}

// The innermost modal form comes before the one shown last; null when no form is shown.
TForm* TApplication::ActiveForm() const {
    if (!modal_.empty())
        return modal_.back();
    return shown_.empty() ? nullptr : shown_.back();
}

void TApplication::FormShown(TForm* form) {
    // The list runs from the bottom form to the top one. Erasing first keeps a form from appearing
    // twice when it is raised again.
    std::erase(shown_, form);
    shown_.push_back(form);
    // The keyboard follows the topmost form, also where no window manager moves it.
    SDL_SetWindowInputFocus(form->Window());
}

void TApplication::FormHidden(TForm* form) {
    std::erase(shown_, form);
    // The form that was underneath is uncovered, takes the keyboard and paints again.
    if (!shown_.empty()) {
        SDL_SetWindowInputFocus(shown_.back()->Window());
        shown_.back()->Invalidate();
    }
}

void TApplication::RegisterTimer(TTimer* timer) {
    timers_.push_back(timer);
}

void TApplication::UnregisterTimer(TTimer* timer) {
    std::erase(timers_, timer);
}

void TApplication::SetCursor(TCursor cursor) {
    if (cursor == cursors_->current)
        return;
    // Mouse moves ask for a cursor each time, so the last request is kept and SDL is called only
    // on a change.
    cursors_->current = cursor;
    SDL_Cursor* c = cursor == TCursor::crHandPoint ? cursors_->hand : cursors_->arrow;
    if (c)
        SDL_SetCursor(c);
}

void TApplication::Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowException(e.what());
    }
}

void TApplication::ShowException(const std::string& message) {
    if (OnException) {
        OnException(message);
        return;
    }
    // Picked before the box opens, because the same form serves as the box's parent and is raised
    // afterwards.
    TForm* active = ActiveForm();
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Title.c_str(), message.c_str(),
                                 active ? active->Window() : nullptr) != 0) {
        std::fprintf(stderr, "%s: %s\n", Title.c_str(), message.c_str());
        return;
    }
    // Closing the box, SDL raises the window it last saw with the keyboard, which may not yet
    // know that a newer form took it: put the form the player was using back on top.
    if (active)
        SDL_RaiseWindow(active->Window());
}

std::uint32_t TApplication::Ticks() const {
    return testClock_ ? testNow_ : SDL_GetTicks();
}

// From here WaitMessage moves time forward instead of sleeping. Timers already running keep a
// start from the real clock, so switch before enabling them.
void TApplication::UseTestClock(std::uint32_t start) {
    testClock_ = true;
    testNow_ = start;
}

TForm* TApplication::FormOfWindow(std::uint32_t windowId) const {
    // Null once the window is gone, as for an event still queued when its form was destroyed.
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    return window ? static_cast<TForm*>(SDL_GetWindowData(window, "TForm")) : nullptr;
}

// While modal forms are open only the innermost takes input; the others still paint and their
// timers still fire.
bool TApplication::TakesInput(const TForm* form) const {
    return form && form->Visible() && (modal_.empty() || modal_.back() == form);
}

void TApplication::Dispatch(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        Terminate();
        break;
    case SDL_WINDOWEVENT: {
        TForm* form = FormOfWindow(event.window.windowID);
        if (!form)
            break;
        // An exposed window gets its existing pixels again without a paint. Closing counts as
        // input, so a form beneath a modal one ignores it.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
            form->Present(true);
        else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            form->HandleWindowResized();
        else if (event.window.event == SDL_WINDOWEVENT_CLOSE && TakesInput(form))
            Guard([form] { form->Close(); });
        break;
    }
    case SDL_MOUSEMOTION: {
        TForm* form = FormOfWindow(event.motion.windowID);
        if (TakesInput(form))
            Guard([&] { form->HandleMouseMove(event.motion.x, event.motion.y); });
        break;
    }
    case SDL_MOUSEBUTTONDOWN: {
        TForm* form = FormOfWindow(event.button.windowID);
        // Needs no Guard, since a press runs no handler.
        if (event.button.button == SDL_BUTTON_LEFT && TakesInput(form))
            form->HandleMouseDown(event.button.x, event.button.y, event.button.clicks);
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        TForm* form = FormOfWindow(event.button.windowID);
        if (event.button.button == SDL_BUTTON_LEFT && TakesInput(form))
            Guard([&] { form->HandleMouseUp(event.button.x, event.button.y); });
        break;
    }
    case SDL_KEYDOWN: {
        // Keys that type no text but still give a character: Enter, Esc and Backspace.
        char32_t key = 0;
        switch (event.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            key = 13;
            break;
        case SDLK_ESCAPE:
            key = 27;
            break;
        case SDLK_BACKSPACE:
            key = 8;
            break;
        default:
            break;
        }
        // Keys go to the active form, not to the window named in the event, so they arrive even
        // where the system's focus has not followed.
        TForm* form = ActiveForm();
        if (key && TakesInput(form))
            Guard([&] { form->HandleKeyPress(key); });
        break;
    }
    case SDL_TEXTINPUT: {
        TForm* form = ActiveForm();
        for (char32_t key : DecodeUtf8(event.text.text)) {
            // Asked again for each character, because the handler for one may hide the form or
            // open a modal one; the rest is then dropped.
            if (TakesInput(form))
                Guard([&] { form->HandleKeyPress(key); });
        }
        break;
    }
    default:
        break;
    }
}

void TApplication::FireDueTimers() {
    // Handlers may create or destroy timers, so the loop walks a copy.
    const std::vector<TTimer*> timers = timers_;
    for (TTimer* timer : timers) {
        // The pointer is looked up in the live list before it is followed, as an earlier handler
        // may have destroyed the timer.
        if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end() || !timer->enabled_)
            continue;
        // Unsigned subtraction stays right when the clock wraps: from 4294967290 to 10 is 16 ms.
        if (Ticks() - timer->startedAt_ >= timer->Interval) {
            // Restarted before the handler, so a nested loop inside it does not fire the timer
            // again at once. Counting from now drops missed rounds: a 100 ms timer started at 0
            // and reached at 350 fires once and is next due at 450.
            timer->startedAt_ = Ticks();
            if (timer->OnTimer)
                Guard([timer] { timer->OnTimer(timer); });
        }
    }
}

// Returns -1 when no timer is enabled and 0 when one is overdue. With an interval of 100, 30 ms
// elapsed leave 70; 130 leave 0, where an unsigned difference would turn huge.
std::int64_t TApplication::MsToNextTimer() const {
    std::int64_t best = -1;
    for (const TTimer* timer : timers_) {
        if (!timer->enabled_)
            continue;
        const std::uint32_t elapsed = Ticks() - timer->startedAt_;
        const std::int64_t left =
            elapsed >= timer->Interval ? 0 : static_cast<std::int64_t>(timer->Interval - elapsed);
        if (best < 0 || left < best)
            best = left;
    }
    return best;
}

void TApplication::PaintAndPresent() {
    for (const auto& form : forms_) {
        if (form->Visible()) {
            form->PaintNow();
            form->Present(false);
        }
    }
}

void TApplication::ProcessMessages() {
    SDL_Event event;
    while (!terminated_ && NextEvent(event)) {
        Dispatch(event);
        // Painting after each event shows its effect before the next one is handled.
        PaintAndPresent();
    }
    FireDueTimers();
    PaintAndPresent();
}

void TApplication::WaitMessage(std::uint32_t maxWaitMs) {
    // The wait ends at the caller's limit or the next timer, whichever is sooner; -1 stands for no
    // timer and gives the limit.
    std::int64_t wait = MsToNextTimer();
    if (wait < 0 || wait > maxWaitMs)
        wait = maxWaitMs;
    if (hasHeldEvent)
        return;
    if (!testClock_) {
        // SDL takes -1 as waiting without end. UINT32_MAX, which Run and RunModal pass, becomes
        // that when no timer is enabled.
        const int timeout = wait >= INT32_MAX ? -1 : static_cast<int>(wait);
        // The wait takes the event off the queue, so it is held for the next ProcessMessages.
        hasHeldEvent = SDL_WaitEventTimeout(&heldEvent, timeout) != 0;
        return;
    }
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return;
    // With nothing queued, the test gets its turn to act; what it pushes is looked for before the
    // clock moves.
    if (OnIdle) {
        OnIdle();
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || terminated_)
            return;
    }
    if (wait == static_cast<std::int64_t>(UINT32_MAX) && MsToNextTimer() < 0) {
        // A test that leaves the loop nothing to wait for would hang it: end the run instead.
        std::fprintf(stderr, "%s: the loop has nothing left to wait for\n", Title.c_str());
        Terminate();
        return;
    }
    // The clock jumps straight to the next timer, so a wait of 5000 ms costs a test no real time.
    testNow_ += static_cast<std::uint32_t>(wait);
}

// The caller stays blocked here while this inner loop serves all forms. Modal forms opened from
// its handlers nest, and each has left the stack before this one is popped.
void TApplication::RunModal(TForm* form) {
    modal_.push_back(form);
    while (!terminated_ && !form->ModalDone()) {
        ProcessMessages();
        // Checked again before waiting, or the loop would sleep until another event after the form
        // was closed.
        if (terminated_ || form->ModalDone())
            break;
        WaitMessage(UINT32_MAX);
    }
    modal_.pop_back();
}

// Shows the main form, then alternates between handling what is due and sleeping, until Terminate
// is called.
void TApplication::Run() {
    if (TForm* main = MainForm())
        main->Show();
    while (!terminated_) {
        ProcessMessages();
        if (terminated_)
            break;
        WaitMessage(UINT32_MAX);
    }
}
