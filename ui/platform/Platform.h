// The toolkit's seam to the windowing system: one native window (the stage) that shows the
// forms, the input that reaches it as the toolkit's own events, the clock, the mouse cursor and
// the system's message box. Platform_sdl.cpp implements it over SDL and holds all platform
// state; nothing else in the toolkit talks to the windowing system.
#pragma once

#include "base/Pixels.h"
#include "base/Types.h"
#include "platform/Stage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace platform {

enum class EventKind {
    MouseMove, // the pointer moved to `at`
    MouseDown, // a mouse button (any: each acts as the left one) went down at `at`, the
               // clicks-th quick press in a row near the last
    MouseUp,   // a mouse button came up at `at`
    KeyDown,   // the key `keyCode` went down (not its auto-repeat), with Shift held or not;
               // the press-th key press since the start
    KeyUp,     // the key `keyCode` of the press-th key press came up
    Key,       // a key typed the character `key`: the press-th key press, or 0 for text typed
               // with no key press of its own
    Expose,    // the stage's pixels on screen were lost: everything must be shown again
    Close,     // the window was asked to close (Alt+F4, a window manager's close button)
    Quit,      // the program was asked to end (SIGTERM, SIGINT, the session ending)
};

// One event of the stage; points are in stage pixels.
struct Event {
    EventKind kind = EventKind::Expose;
    TPoint at;
    int clicks = 0;
    char32_t key = 0;
    TKey keyCode = TKey::None;
    bool shift = false;
    unsigned press = 0;
};

// Starts the windowing system. Throws Exception when it cannot, or when there is no display and
// no video driver was asked for explicitly.
void Start();
// Closes the stage and stops the windowing system; nothing happens when it was not started.
void Stop();

// The windowing system while it lives: started when made (throwing as Start does), stopped when
// destroyed.
class Session {
public:
    Session() { Start(); }
    ~Session() { Stop(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// Creates the stage, hidden: a borderless, always-on-top window of width x height stage pixels,
// titled title, with the icon from a Windows bitmap's bytes (alpha kept; none when empty).
// Throws Exception when no window can be created or the display can show none of its pixels.
void OpenStage(int width, int height, const std::string& title,
               std::span<const std::uint8_t> iconBmp);
bool StageOpen();
// Shows the stage, centred on the screen where it was created, carrying from its first map the
// class "count", its title and its icon; nothing happens once it is shown.
void ShowStage();
// Puts the open stage on the whole screen, as F11 does, unless it is there already; before the
// stage is shown it appears there from its first frame.
void StartFullScreen();

// Locks the stage for a classroom: F11 no longer changes its view, and it holds the keyboard
// while it has the focus, so that the desktop's shortcuts (Alt+Tab, Alt+F4, the Super key) reach
// it where the desktop lets them; a request to close the window no longer ends a wait for a
// folder. Before the stage opens, it opens so; the whole screen is asked for apart.
void Lock();

// Shows an area of the stage: the layers laid bottom first, black where none lies. After the
// first present the stage is raised and takes the keyboard.
void Present(std::span<const Layer> bottomFirst, const TRect& area);

// Lends the window's own pixels to a form that covers the whole stage, so that it draws where
// the window shows them and is shown without a copy: rows of the stage's size in the canvas
// format. None unless the window shows the stage at its own size in the canvas format, or while
// they are lent already. Before the window's pixels go (its size changes, the stage closes) the
// platform calls giveBack, which must copy what it keeps out of them and stop using them; after
// that call, or EndLoan, they are lent no more.
std::optional<PixelRows> LendWindowPixels(std::function<void()> giveBack);
// Ends the loan without calling giveBack; nothing happens when nothing is lent.
void EndLoan();

// Takes the next event; false when none is pending.
bool PollEvent(Event& event);
// Returns once an event is pending or timeoutMs milliseconds have passed (UINT32_MAX: no limit).
void WaitEvent(std::uint32_t timeoutMs);
// Milliseconds since the windowing system started, wrapping after 2^32.
std::uint32_t Ticks();

void SetCursor(TCursor cursor);

// Shows the system's own error box over the stage where the system has one that always shows,
// and returns once it is closed; false where the toolkit must draw its own.
bool ShowSystemErrorBox(const std::string& title, const std::string& message);

// While a file call waits for a folder that may not answer: the desktop's messages are taken in
// (so that a window manager's ping is answered), and says whether the program has been asked to
// end (a signal, the window's close).
bool AskedToEnd();

// The stage window's id with the windowing system, for tests that read what it shows; 0 before
// it opens.
std::uint32_t StageWindowId();

} // namespace platform
