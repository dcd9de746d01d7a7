// Forms, controls, timers and the application object of the toolkit.
//
// All forms share one native window, the stage. A TForm is a canvas of its client size with a
// place on the stage and a visible flag; the application keeps the shown forms in a stacking
// order and the stage shows them, the topmost over the rest. Mouse and keys go to the topmost
// form (the innermost modal one while a modal show runs); a form just come on top takes no
// press, of a mouse button or a key, for its first ScreenSettleMs, and no key pressed before it
// came on top acts on it. Handlers run on one thread from the application's loop;
// an exception leaving a handler goes to the application's default handler and the loop goes on.
//
// From a form needing a paint to the pixels on screen
//   1. Asking. Show, Invalidate, InvalidateRect, a control moved, resized or hidden, and a form
//      uncovered by one hidden above it add to the form's area to paint (TForm::toPaint_).
//      Nothing is drawn yet.
//   2. Painting. The loop, after each event and after the due timers, paints every shown form
//      whose area to paint is not empty; Repaint does so at once for one form. A form whose
//      area to paint lies wholly under a form shown above it keeps that area and paints once
//      it is uncovered, so a screen changed under another is painted once. A paint is
//      confined to that area: it fills it with the form colour, runs OnPaint, then draws each
//      visible control's picture in creation order, and empties the area to paint.
//   3. Drawing. Every drawing on a canvas, in a paint or straight from a handler, adds the
//      pixels it wrote to the canvas's drawn area (TCanvas::drawn_). Drawing done outside a
//      paint lasts until the next paint of its area.
//   4. Showing. Right after painting, the application takes each shown form's drawn area, moved
//      to stage coordinates and left out where a form above covers it whole, and joins it with
//      the stage's own area to show (TApplication::stageToShow_: where a form was shown, hidden
//      or moved, or all of it when the window lost its pixels). The forms lying in that area
//      are laid bottom first and the platform puts the result on screen.
//   5. Failing. When OnPaint throws, the controls are still drawn and the message is queued
//      (TApplication::failedPaints_); the loop shows the queued messages after showing the
//      stage, never from inside the paint. A form failing again with the same message queues
//      nothing until one of its paints succeeds.
// These three areas are the only records of change: what a form must paint, what a canvas has
// drawn since it was shown, and what the stage must show whatever the forms drew.
//
// Loops that may nest, each running ProcessMessages and so the same steps 2 to 5:
//   Run's loop, until the main form closes;
//   a handler's own loop of ProcessMessages and WaitMessage (the task screen's error pause);
//   a modal show (ShowModal: the reward screen), until that form closes;
//   an error box, a modal show opened by the default error handler, from a handler's failure
//   or from the queue of failed paints.
#pragma once

#include "base/Types.h"
#include "graphics/Graphics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
struct Event;
}
struct TToolkit;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, int X, int Y)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
using TKeyEvent = std::function<void(TObject* Sender, TKey& Key, bool Shift)>;

// Something with a name and a free integer tag, as handlers tell their senders apart.
class TComponent : public TObject {
public:
    std::string Name;
    int Tag = 0;
};

class TForm;

// How long a form that has just come on top takes no mouse press and no key press, in
// milliseconds: the rest of a quick double or triple click, or a second key, meant for the
// screen before it must not act on it.
inline constexpr std::uint32_t ScreenSettleMs = 500;

// The focus ring: how far it reaches outside the control it lies round, how thick it is, and its
// colours, one at its edges and one between them, so that it shows on any picture.
inline constexpr int FocusRingOutside = 3;
inline constexpr int FocusRingWidth = 8;
inline constexpr int FocusRingEdgeWidth = 2;
inline constexpr TColor FocusRingEdgeColor = clBlack;
inline constexpr TColor FocusRingBandColor = RGB(255, 214, 0);

// ---- Controls ------------------------------------------------------------------------------

// A rectangle of a form that can be shown or hidden, takes the mouse and may draw itself.
class TControl : public TComponent {
public:
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Visible() const { return visible_; }
    TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }

    // Each change of place, size or visibility makes the form repaint the area concerned.
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    void SetBounds(int left, int top, int width, int height);
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    TCursor Cursor = TCursor::crDefault;
    TNotifyEvent OnClick;
    TMouseMoveEvent OnMouseMove;
    // A press begins on the control; every press does, the second of a double-click too.
    TNotifyEvent OnMouseDown;
    // The press begun on the control ends: released anywhere, or given up when its form hides or
    // another form comes on top. OnClick, when the release makes one, comes after it.
    TNotifyEvent OnMouseUp;

    TForm* Parent() const { return parent_; }
    // Draws the control onto its form's canvas; called by the form's paint.
    virtual void Paint(TCanvas& canvas);

private:
    friend class TForm;
    TForm* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 105, height_ = 105;
    bool visible_ = true;
};

// A control that shows a built-in picture, cut to its own size.
class TImage : public TControl {
public:
    // With AutoSize the control takes the size of its picture whenever one is loaded.
    bool AutoSize = false;
    TPicture Picture;

    // Loads the built-in picture from bytes in the format its extension names.
    void LoadPicture(const std::uint8_t* data, std::size_t size, const std::string& extension);
    void Paint(TCanvas& canvas) override;
};

// A repeating timer fired by the application's loop: every Interval milliseconds while enabled.
class TTimer : public TComponent {
public:
    TTimer();
    ~TTimer() override;
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    unsigned Interval = 1000;
    TNotifyEvent OnTimer;
    bool Enabled() const { return enabled_; }
    // Enabling starts the interval afresh from now.
    void SetEnabled(bool enabled);

private:
    friend class TApplication;
    bool enabled_ = false;
    std::uint32_t startedAt_ = 0;
};

// ---- Forms ---------------------------------------------------------------------------------

enum class TPosition { poDesigned, poScreenCenter };

// A borderless screen of the program, shown on the stage.
class TForm : public TComponent {
public:
    TForm() = default;
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    std::string Caption;
    TColor Color = clBtnFace;
    TFont Font;
    // poScreenCenter centres the form on the stage when it is first shown; poDesigned keeps
    // the place set with SetPlace.
    TPosition Position = TPosition::poScreenCenter;
    bool KeyPreview = false;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnPaint;
    TMouseMoveEvent OnMouseMove;
    TKeyPressEvent OnKeyPress;
    // A key going down (not its auto-repeat; a modifier key alone is none), with Shift held or
    // not, before the character it types reaches OnKeyPress; setting Key to TKey::None keeps
    // that character from OnKeyPress.
    TKeyEvent OnKeyDown;
    // That key coming up again, on the form its OnKeyDown ran on, whichever form is on top by
    // then; nothing for a key whose going down the form did not take.
    TKeyEvent OnKeyUp;
    // A click on the bare form: pressed and released where no visible control lies.
    TNotifyEvent OnClick;
    // With MousePreview set, a press of any mouse button anywhere on the form goes to
    // OnMouseDown as it goes down, and to OnMouseUp as it comes up there, and makes no click
    // of a control or of the form.
    bool MousePreview = false;
    TMouseMoveEvent OnMouseDown;
    TMouseMoveEvent OnMouseUp;
    // The form has become the one that takes the mouse and keys, or has stopped being it.
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    // Where the form's top-left corner lies on the stage.
    int Left() const { return left_; }
    int Top() const { return top_; }
    void SetPlace(int left, int top);
    TRect StageRect() const { return {left_, top_, left_ + clientWidth_, top_ + clientHeight_}; }

    // The drawing surface of the client area. What is drawn on it shows at once where the form
    // is not covered and lasts until the next paint of the area. Its pixels exist from the
    // form's first showing on.
    TCanvas* Canvas() { return &canvas_; }

    bool Visible() const { return visible_; }
    // Shows the form on top of the others: runs OnShow, centres it on its first showing and
    // paints it. An already visible form is only brought to the top.
    void Show();
    // Hides the form; the forms it uncovers repaint where it lay.
    void Hide();
    // Closes the form: the main form ends the program, a modal form ends its modal show,
    // any other form is hidden.
    void Close();
    // Shows the form and runs the loop until it closes, other forms taking no input meanwhile.
    void ShowModal();
    // Paints the whole form at once if it is shown; a hidden form paints when next shown.
    void Repaint();
    // Marks the whole form, or one area of it, to be painted by the loop.
    void Invalidate();
    void InvalidateRect(const TRect& rect);

    // Creates a control owned by this form, in creation order (later ones lie on top).
    template <class T> T* AddControl(const std::string& name) {
        auto control = std::make_unique<T>();
        T* raw = control.get();
        raw->Name = name;
        AdoptControl(std::move(control));
        return raw;
    }
    const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }
    // The topmost visible control at a client point, or nullptr over bare form.
    TControl* ControlAt(int x, int y) const;

    // Shows the focus ring round a control, over everything the form shows and without
    // changing the form's pixels; nullptr takes it away.
    void SetFocusRing(const TControl* around);
    // Where the focus ring lies on the form; empty when it shows none.
    TRect FocusRingRect() const { return focusRing_; }

protected:
    // Set by forms that lie over others only for a moment, as a message box does: hiding the
    // form puts back what it covered instead of having the forms beneath repaint.
    bool PutsBackWhatItCovers = false;

private:
    friend class TApplication;

    void AdoptControl(std::unique_ptr<TControl> control);
    // Gives the canvas pixels of the client size once the form has been shown.
    void SizePixels();
    // Paints the form's area to paint, if any (step 2 above).
    void PaintNow();
    bool NeedsPaint() const { return !toPaint_.Empty(); }
    // Forgets the mouse press that a click would complete; the control pressed hears its end.
    void ForgetPress();
    void HandleMouseMove(int x, int y);
    // A press on a control, or on the bare form (nullptr); the second press of a double-click
    // makes no click.
    void HandleMouseDown(TControl* control, bool secondOfDoubleClick);
    void HandleMouseUp(int x, int y);
    void HandleKeyPress(char32_t key);
    void HandleKeyDown(TKey& key, bool shift);
    void HandleKeyUp(TKey key, bool shift);

    int clientWidth_ = 320, clientHeight_ = 240;
    int left_ = 0, top_ = 0;
    TBitmap pixels_;
    TCanvas canvas_{&pixels_};
    std::vector<std::unique_ptr<TControl>> controls_;
    // The part of the client area waiting for a paint.
    TRect toPaint_;
    bool visible_ = false;
    bool shownBefore_ = false;
    // Set while OnShow runs.
    bool showing_ = false;
    bool modal_ = false;
    bool modalDone_ = false;
    TControl* pressed_ = nullptr;
    bool pressedBare_ = false;
    bool pressedIsDoubleClick_ = false;
    // Whether a press went to OnMouseDown, its release to go to OnMouseUp.
    bool previewPressed_ = false;
    std::string lastPaintError_;
    // The focus ring's place, and its four sides' pixels with where each lies on the form.
    struct RingSide {
        TBitmap pixels;
        TPoint at;
    };
    TRect focusRing_;
    std::vector<RingSide> ringSides_;
};

// ---- The application -----------------------------------------------------------------------

// Where the toolkit's time comes from and how its loop waits for the next event. The real clock
// is the default; a test gives one of its own to make pauses and timers pass at once.
class TClock {
public:
    virtual ~TClock() = default;
    // Milliseconds, wrapping after 2^32.
    virtual std::uint32_t Now() const = 0;
    // Returns once an event may be pending or ms milliseconds have passed (UINT32_MAX: no
    // limit).
    virtual void WaitForEvent(std::uint32_t ms) = 0;
};

// The application object: creates the forms, runs the loop, and reports errors.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The title of the stage window and of error boxes.
    std::string Title = "count";

    // Starts the windowing system. Throws Exception when it cannot, or when there is no
    // display and no video driver was asked for explicitly.
    void Initialize();
    // The stage window's icon: the bytes of a Windows bitmap, with alpha. Set before the first
    // form is shown.
    void SetIcon(const std::uint8_t* bmp, std::size_t size);

    // Creates a form of class T, owned by the application; the first is the main form.
    template <class T> void CreateForm(T*& reference) {
        auto form = std::make_unique<T>();
        reference = form.get();
        AddForm(std::move(form));
    }
    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
    // The form that takes the mouse and keys: the innermost modal form, else the topmost shown.
    TForm* ActiveForm() const;
    // The shown forms, bottom first.
    const std::vector<TForm*>& ShownForms() const { return shown_; }

    // Shows the main form and runs the loop until the main form closes.
    void Run();
    // Handles the pending events and due timers, painting and showing what changed after each.
    // Stops early when the innermost modal form has closed, so that the events after the one
    // that closed it go to the form that is on top once its modal show has ended.
    void ProcessMessages();
    // Sleeps until an event arrives, a timer is due, or at most maxWaitMs milliseconds pass.
    void WaitMessage(std::uint32_t maxWaitMs);
    void Terminate() { terminated_ = true; }
    // Milliseconds until the form that came on top last takes mouse and key presses; 0 once it
    // does.
    // The first form shown takes them at once.
    std::uint32_t PressGuardLeft() const;
    // Shows the stage on the whole screen from its first showing (F11 still toggles). Call
    // before the first form is shown.
    void StartFullScreen();
    // Locks the game for a classroom: the stage keeps the view it starts in (F11 does nothing;
    // StartFullScreen puts it on the whole screen), the window's close is refused, and the
    // stage holds the keyboard while it has the focus, so that the desktop's shortcuts reach the
    // game where the desktop lets them. A signal or the session's end still ends it. Call after
    // Initialize and before the first form is shown.
    void Lock();
    bool Locked() const { return locked_; }
    bool Terminated() const { return terminated_; }

    // The default error handler: an error box with an OK button over the active form, or
    // standard error where no window can be shown. OnException, when set, replaces it.
    void ShowException(const std::string& message);
    std::function<void(const std::string& message)> OnException;

    // Runs a handler, passing any exception it throws to the default handler.
    void Guard(const std::function<void()>& handler);

    // Milliseconds from the toolkit's clock, wrapping after 2^32.
    std::uint32_t Ticks() const;
    // Replaces the real clock (nullptr puts it back); the clock must outlive its use.
    void SetClock(TClock* clock);

private:
    friend class TForm;
    friend class TTimer;

    void AddForm(std::unique_ptr<TForm> form);
    // Forgets a form or timer that is going away; keeps track of a new timer.
    void FormDestroyed(TForm* form);
    void TimerCreated(TTimer* timer);
    void TimerDestroyed(TTimer* timer);
    // Opens the stage at the size of the first form shown; false when no window can open.
    bool EnsureStage(const TForm* first);
    void FormShown(TForm* form);
    void FormHidden(TForm* form);
    void RunModal(TForm* form);
    bool InnermostModalClosed() const;
    // Starts the press guard when the form taking input has changed.
    void NoteActiveForm();
    void Press(TForm* form, int x, int y, int clicks);
    // A key going down on the form, and a character a key typed; a key or character the form
    // must not take goes nowhere.
    void KeyDown(TForm* form, const platform::Event& event);
    void KeyUp(const platform::Event& event);
    bool CharacterActs(const TForm* form, unsigned press) const;
    void Dispatch(const platform::Event& event);
    void FireDueTimers();
    // Paints every shown form that needs it, then shows on the stage what changed.
    void PaintAndPresent();
    // Whether the form's area to paint lies wholly under one form shown above it.
    bool PaintHidden(const TForm* form) const;
    // Shows on the stage what changed on the shown forms since it was last shown.
    void PresentChanges();
    // Adds an area of the stage to show again, whatever the forms draw.
    void ShowAgain(const TRect& stageArea);
    // Takes a failed paint's message, to be shown by the loop.
    void QueueFailedPaint(const std::string& message);
    // Shows the messages of failed paints, oldest first.
    void ShowFailedPaints();
    // Shows an area of the stage as the shown forms make it up.
    void PresentStage(const TRect& area);
    // Gives a form that covers the whole stage and has no pixels yet the window's own pixels to
    // draw on, saving a copy of the stage in memory: lent by the platform, or taken over from the
    // form drawing on them when this one comes on top of it; false when it gets none.
    bool BorrowWindowPixels(TForm* form);
    // Gives the form drawing on the window's pixels pixels of its own, a copy of what it drew.
    void ReturnWindowPixels();
    void SetCursor(TCursor cursor);
    std::int64_t MsToNextTimer() const;

    // The toolkit's state, destroyed after everything below.
    std::unique_ptr<TToolkit> toolkit_;
    std::vector<std::unique_ptr<TForm>> forms_;
    std::vector<TForm*> shown_; // visible forms, bottom first
    std::vector<TForm*> modal_; // modal forms, innermost last
    std::vector<TTimer*> timers_;
    std::vector<std::uint8_t> icon_;
    // The stage's own rectangle once it is open.
    TRect stageRect_;
    // The part of the stage to show again whatever the forms draw: where forms were shown,
    // hidden or moved, or all of it when the window lost its pixels.
    TRect stageToShow_;
    // Messages of failed paints not yet shown.
    std::vector<std::string> failedPaints_;
    // Error boxes open at the moment, one over the other.
    int openErrorBoxes_ = 0;
    bool terminated_ = false;
    bool startFullScreen_ = false;
    bool locked_ = false;
    TClock* clock_ = nullptr;
    // The form taking input as last noted, and since when.
    TForm* onTop_ = nullptr;
    std::uint32_t onTopSince_ = 0;
    bool guardOnTop_ = false;
    // The last press taken: its form, its control (nullptr for bare form), and how many quick
    // presses in a row it ends there.
    TForm* lastPressForm_ = nullptr;
    TControl* lastPressControl_ = nullptr;
    int pressRun_ = 0;
    // The last key press, and the form its characters go to: nullptr when they go nowhere.
    unsigned keyPress_ = 0;
    TForm* keyPressForm_ = nullptr;
    // The key presses still down, each with the form that took it.
    std::vector<std::pair<unsigned, TForm*>> keysDown_;
    // The form drawing on the window's own pixels, lent by the platform; nullptr when none.
    TForm* borrower_ = nullptr;
};

// The one application object while it exists.
extern TApplication* Application;

// Milliseconds from the application's clock, as an unsigned 32-bit count that wraps.
std::uint32_t GetTickCount();
