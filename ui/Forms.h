// Windows, controls, timers and the application object of the toolkit.
//
// A TForm is one borderless window with a persistent canvas of its client size; everything
// drawn goes to that canvas and the loop shows it. A paint fills the form colour, runs OnPaint,
// then draws each visible control's picture in creation order. Handlers run on one thread from
// the application's loop; an exception leaving a handler goes to the application's default
// handler and the loop goes on.
#pragma once

#include "Graphics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, int X, int Y)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;

// Something with a name and a free integer tag, as handlers tell their senders apart.
class TComponent : public TObject {
public:
    std::string Name;
    int Tag = 0;
};

enum class TCursor { crDefault, crHandPoint };

class TForm;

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

enum class TPosition { poDesigned, poScreenCenter };

// A borderless, always-on-top window.
class TForm : public TComponent {
public:
    TForm();
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    std::string Caption;
    TColor Color = clBtnFace;
    TFont Font;
    TPosition Position = TPosition::poScreenCenter;
    bool KeyPreview = false;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnPaint;
    TMouseMoveEvent OnMouseMove;
    TKeyPressEvent OnKeyPress;

    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    void SetClientWidth(int width);
    void SetClientHeight(int height);

    // The drawing surface of the client area. What is drawn on it shows at once and lasts
    // until the next paint of the area. Its pixels exist from the form's first showing on.
    TCanvas* Canvas() { return &canvas_; }

    bool Visible() const { return visible_; }
    // Shows the form: runs OnShow, centres it on its first showing, raises and paints it.
    void Show();
    // Hides the form; the form it uncovers repaints.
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

    // Toolkit internals, used by the application's loop.
    SDL_Window* Window() const { return window_; }
    void PaintNow();
    bool NeedsPaint() const { return dirty_.Width() > 0 && dirty_.Height() > 0; }
    void Present(bool force);
    void HandleMouseMove(int x, int y);
    void HandleMouseDown(int x, int y, int clicks);
    void HandleMouseUp(int x, int y);
    void HandleKeyPress(char32_t key);
    void HandleWindowResized();
    bool ModalDone() const { return modalDone_; }

private:
    void AdoptControl(std::unique_ptr<TControl> control);
    void ResizeWindow();
    // Points the canvas at the window's own pixels where their format and size allow, else at
    // pixels of the form's own; pixels that changed under it ask for a repaint.
    void AttachCanvas();
    // Shows an area of the canvas in the window.
    void ShowCanvasArea(const TRect& area);

    SDL_Window* window_ = nullptr;
    int clientWidth_ = 320, clientHeight_ = 240;
    TCanvas canvas_;
    // The canvas's pixels where the window's own cannot serve.
    TBitmap ownPixels_;
    bool drawsOnWindow_ = false;
    std::vector<std::unique_ptr<TControl>> controls_;
    TRect dirty_;
    bool visible_ = false;
    bool shownBefore_ = false;
    bool modal_ = false;
    bool modalDone_ = false;
    TControl* pressed_ = nullptr;
    bool pressedIsDoubleClick_ = false;
    std::string lastPaintError_;
};

// The application object: creates the forms, runs the loop, and reports errors.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The title of error boxes.
    std::string Title = "count";

    // Starts the windowing system. Throws Exception when it cannot, or when there is no
    // display and no video driver was asked for explicitly.
    void Initialize();

    // Creates a form of class T, owned by the application; the first is the main form.
    template <class T> void CreateForm(T*& reference) {
        auto form = std::make_unique<T>();
        reference = form.get();
        AddForm(std::move(form));
    }
    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
    // The form that takes the keyboard: the innermost modal form, else the topmost shown one.
    TForm* ActiveForm() const;

    // Shows the main form and runs the loop until the main form closes.
    void Run();
    // Handles every pending event and due timer, then paints and shows what changed.
    void ProcessMessages();
    // Sleeps until an event arrives, a timer is due, or at most maxWaitMs milliseconds pass.
    void WaitMessage(std::uint32_t maxWaitMs);
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }

    // The default error handler: an error box with an OK button over the active form, or
    // standard error where no box can be shown. OnException, when set, replaces it.
    void ShowException(const std::string& message);
    std::function<void(const std::string& message)> OnException;

    // Runs a handler, passing any exception it throws to the default handler.
    void Guard(const std::function<void()>& handler);

    // Milliseconds from the toolkit's clock, wrapping after 2^32.
    std::uint32_t Ticks() const;
    // Replaces the real clock with one that moves only when the loop would wait, so pauses and
    // timers pass at once. OnIdle runs whenever the loop would wait with no event pending.
    void UseTestClock(std::uint32_t start);
    void AdvanceClock(std::uint32_t ms) { testNow_ += ms; }
    std::function<void()> OnIdle;

    // Toolkit internals.
    void FormShown(TForm* form);
    void FormHidden(TForm* form);
    void RunModal(TForm* form);
    void RegisterTimer(TTimer* timer);
    void UnregisterTimer(TTimer* timer);
    void SetCursor(TCursor cursor);

private:
    void AddForm(std::unique_ptr<TForm> form);
    void Dispatch(const SDL_Event& event);
    TForm* FormOfWindow(std::uint32_t windowId) const;
    bool TakesInput(const TForm* form) const;
    void FireDueTimers();
    void PaintAndPresent();
    std::int64_t MsToNextTimer() const;

    std::vector<std::unique_ptr<TForm>> forms_;
    std::vector<TForm*> shown_; // visible forms, bottom first
    std::vector<TForm*> modal_; // modal forms, innermost last
    std::vector<TTimer*> timers_;
    bool initialized_ = false;
    bool terminated_ = false;
    bool testClock_ = false;
    std::uint32_t testNow_ = 0;
    struct Cursors;
    std::unique_ptr<Cursors> cursors_;
};

// The one application object while it exists.
extern TApplication* Application;

// Milliseconds from the application's clock, as an unsigned 32-bit count that wraps.
std::uint32_t GetTickCount();
