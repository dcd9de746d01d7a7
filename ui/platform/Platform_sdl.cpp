// The platform seam over SDL: the stage window and its pixels, input translated into the
// toolkit's events through tables, the clock, the cursors and the system's message box. Every
// call into SDL's video, events, cursors and message boxes is in this file, and all of their
// state is the one PlatformState below.
#include "platform/Platform.h"

#include "base/Errors.h"
#include "base/Utf8.h"
#include "platform/Desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
// Xlib's name of an event, which SDL_syswm.h brings with the X11 headers.
#undef Expose

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#ifdef __EMSCRIPTEN__
// Puts the area (x, y, w, h) of a picture of width x height opaque pixels, red, green, blue and
// alpha bytes each, on the page's canvas, and marks the page as showing the game.
// clang-format off
EM_JS(void, PutOnCanvas, (const Uint32* pixels, int width, int height, int x, int y, int w, int h), {
    const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4),
                                width, height);
    Module["canvas"].getContext("2d").putImageData(image, 0, 0, x, y, w, h);
    Module["stageShown"] = true;
});
// Returns once the browser has shown what was put on the canvas: after its next frame (or at
// most 100 ms, as a page out of sight draws no frames).
EM_ASYNC_JS(void, WaitForTheFrame, (), {
    await new Promise((shown) => {
        requestAnimationFrame(() => setTimeout(shown, 0));
        setTimeout(shown, 100);
    });
});
// clang-format on
#endif

namespace platform {

namespace {

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct CursorDeleter {
    void operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using CursorPtr = std::unique_ptr<SDL_Cursor, CursorDeleter>;

struct PlatformState {
    bool started = false;
    // Whether the display is a real one, not SDL's offscreen or dummy driver.
    bool realDisplay = false;
    WindowPtr window;
    int stageWidth = 0, stageHeight = 0;
    // Window pixels per stage pixel while windowed.
    int scale = 1;
    bool fullScreen = false;
    // Where the window lies while windowed, to come back to from the whole screen.
    int windowedX = 0, windowedY = 0;
    // Whether the whole screen is the window manager's fullscreen or the stage's own cover.
    bool coveringItself = false;
    // Where the stage lies in the window, for the window size it was worked out for.
    StageMapping mapping;
    int mappedWidth = 0, mappedHeight = 0;
    // Set when the mapping changed: the next present shows the whole window, border included.
    bool presentAll = true;
    bool shown = false;
    bool raised = false;
    // Locked for a classroom: the view stays, the keyboard is held.
    bool locked = false;
    CursorPtr arrow, hand;
    TCursor cursor = TCursor::crDefault;
    // Modifier keys held at the last key press, which the text it types follows.
    Uint16 lastKeyModifiers = 0;
    // Whether the last key press was the key's auto-repeat, whose text is dropped with it.
    bool lastKeyRepeated = false;
    // The digit a keypad key gave at the last key press; the same digit typed as text right
    // after it (with Num Lock on) is that press again.
    char32_t keypadDigit = 0;
    // Key presses so far, and the one whose text may still come (0 once a key has come up).
    unsigned keyPresses = 0;
    unsigned typingPress = 0;
    // Events of one SDL event not yet handed out: the character a key press gives, the
    // characters of a text event, one event each.
    std::deque<Event> pending;
    // The keys down, each with its key press, for the press that ends as it comes up.
    std::vector<std::pair<SDL_Keycode, unsigned>> keysDown;
    // Called before the window's pixels go while a form draws on them.
    std::function<void()> giveBack;
#ifdef __EMSCRIPTEN__
    // In the browser: the window's pixels in the canvas format, and the same in the byte order
    // of the page's canvas (red, green, blue, opaque alpha).
    std::vector<Uint32> windowMemory;
    PixelRows windowPixels;
    std::vector<Uint32> canvasPixels;
#endif
};

PlatformState state;

// ---- Keys ----------------------------------------------------------------------------------

// Keys that give a character without typing text: Enter, Esc and Backspace as their control
// characters, and Ctrl with a letter as that letter's control character (Ctrl+A is 1).
struct KeyRule {
    SDL_Keycode first, last;
    char32_t character; // of `first`; the others follow in order
    Uint16 needs;       // modifier keys that must be held
};
constexpr KeyRule KeyTable[] = {
    {SDLK_RETURN, SDLK_RETURN, 13, 0},
    {SDLK_KP_ENTER, SDLK_KP_ENTER, 13, 0},
    {SDLK_ESCAPE, SDLK_ESCAPE, 27, 0},
    {SDLK_BACKSPACE, SDLK_BACKSPACE, 8, 0},
    {SDLK_a, SDLK_z, 1, KMOD_CTRL},
    // The keypad's digits, whether Num Lock is on or not.
    {SDLK_KP_1, SDLK_KP_9, U'1', 0},
    {SDLK_KP_0, SDLK_KP_0, U'0', 0},
};

bool IsKeypadDigit(SDL_Keycode sym) {
    return (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) || sym == SDLK_KP_0;
}
// With Alt or the Super key held a key is a command for the desktop, not a character.
constexpr Uint16 CommandModifiers = KMOD_ALT | KMOD_GUI;

// The keys the toolkit names when they go down.
struct KeyName {
    SDL_Keycode sym;
    TKey key;
};
constexpr KeyName KeyNames[] = {
    {SDLK_TAB, TKey::Tab},     {SDLK_RETURN, TKey::Enter},  {SDLK_KP_ENTER, TKey::Enter},
    {SDLK_SPACE, TKey::Space}, {SDLK_ESCAPE, TKey::Escape}, {SDLK_LEFT, TKey::Left},
    {SDLK_RIGHT, TKey::Right}, {SDLK_UP, TKey::Up},         {SDLK_DOWN, TKey::Down},
};

// Keys that only change what another key does, or the keyboard's state: no key press of their
// own.
constexpr SDL_Keycode ModifierKeys[] = {
    SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL, SDLK_RCTRL,    SDLK_LALT,         SDLK_RALT,
    SDLK_LGUI,   SDLK_RGUI,   SDLK_MODE,  SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_SCROLLLOCK,
};

TKey KeyOf(SDL_Keycode sym) {
    for (const KeyName& name : KeyNames) {
        if (name.sym == sym)
            return name.key;
    }
    return TKey::Other;
}

char32_t KeyCharacter(const SDL_Keysym& key) {
    if (key.mod & CommandModifiers)
        return 0;
    for (const KeyRule& rule : KeyTable) {
        if (key.sym >= rule.first && key.sym <= rule.last &&
            (rule.needs == 0 || (key.mod & rule.needs)))
            return rule.character + static_cast<char32_t>(key.sym - rule.first);
    }
    return 0;
}

// ---- The stage window ----------------------------------------------------------------------

// The largest factor up to the desktop's at which the stage still fits the usable screen.
int FittingScale(int wanted) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return wanted;
    int k = wanted;
    while (k > 1 && (state.stageWidth * k > usable.w || state.stageHeight * k > usable.h))
        --k;
    return k;
}

// The X connection (an Xlib Display*) SDL opened for the window and the window's X id, or null
// and 0 where the window is not on X11. Asking over that connection needs no second one, and it
// holds the display's resources.
struct X11Window {
    void* display = nullptr;
    unsigned long window = 0;
};
X11Window X11Handles(SDL_Window* window) {
#ifdef SDL_VIDEO_DRIVER_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return {info.info.x11.display, info.info.x11.window};
#endif
    (void)window;
    return {};
}

void* X11Connection(SDL_Window* window) {
    return X11Handles(window).display;
}

// The desktop's scale factor, on X11 read over the window's own connection.
int DesktopScale(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return std::max(1, ScaleFromGdkScale(SDL_getenv("GDK_SCALE")));
    return DesktopScaleFactor(X11Connection(window));
}

// A window with pixels the toolkit can draw into, at the desktop's scale and centred, or null
// with SDL's reason set.
WindowPtr CreateStageWindow(const std::string& title) {
    WindowPtr window(SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, state.stageWidth,
        state.stageHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP));
    if (!window)
        return window;
    state.scale = FittingScale(DesktopScale(window.get()));
    if (state.scale != 1) {
        SDL_SetWindowSize(window.get(), state.stageWidth * state.scale,
                          state.stageHeight * state.scale);
        SDL_SetWindowPosition(window.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
#ifndef __EMSCRIPTEN__
    if (!SDL_GetWindowSurface(window.get()))
        window.reset();
#endif
    return window;
}

// The window's pixels as the stage is composed into them: rows in the canvas format, or an SDL
// surface of another format that the stage is converted into.
struct WindowTarget {
    SDL_Surface* surface = nullptr;
    PixelRows rows;
    bool canvasFormat = false;
    int Width() const { return surface ? surface->w : rows.width; }
    int Height() const { return surface ? surface->h : rows.height; }
};

#ifdef __EMSCRIPTEN__
// In the browser the stage is composed into memory of the toolkit's own and put on the page's
// canvas straight from there: SDL's window surface would copy each pixel again through script
// and set its alpha byte by byte, the slowest part of the page's first frame.
std::optional<WindowTarget> WindowPixels() {
    int width = 0, height = 0;
    SDL_GetWindowSize(state.window.get(), &width, &height);
    PixelRows& pixels = state.windowPixels;
    if (pixels.width != width || pixels.height != height) {
        state.windowMemory.assign(static_cast<std::size_t>(width) * height, 0);
        pixels = {state.windowMemory.data(), width, height, static_cast<std::ptrdiff_t>(width) * 4};
        state.canvasPixels.assign(static_cast<std::size_t>(width) * height, 0);
    }
    WindowTarget target;
    target.rows = pixels;
    target.canvasFormat = true;
    return target;
}

// Puts the area of the window's pixels on the page's canvas.
void ShowWindowPixels(const SDL_Rect& area) {
    const PixelRows& pixels = state.windowPixels;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const Uint32* from = pixels.Row(y) + area.x;
        Uint32* to =
            state.canvasPixels.data() + static_cast<std::size_t>(y) * pixels.width + area.x;
        for (int x = 0; x < area.w; ++x) {
            const Uint32 xrgb = from[x];
            to[x] = 0xff000000u | (xrgb & 0x0000ff00u) | ((xrgb >> 16) & 0xffu) |
                    ((xrgb & 0xffu) << 16);
        }
    }
    PutOnCanvas(state.canvasPixels.data(), pixels.width, pixels.height, area.x, area.y, area.w,
                area.h);
    // The first frame goes on the screen before the game does anything else, as the page shows
    // nothing new until the program gives the browser its turn.
    if (!state.raised)
        WaitForTheFrame();
}
#else
std::optional<WindowTarget> WindowPixels() {
    SDL_Surface* const surface = SDL_GetWindowSurface(state.window.get());
    if (!surface)
        return std::nullopt;
    WindowTarget target;
    target.canvasFormat = surface->format->format == SDL_PIXELFORMAT_RGB888;
    if (target.canvasFormat)
        target.rows = {static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                       surface->pitch};
    else
        target.surface = surface;
    return target;
}

void ShowWindowPixels(const SDL_Rect& area) {
    SDL_UpdateWindowSurfaceRects(state.window.get(), &area, 1);
}
#endif

void SetIcon(std::span<const std::uint8_t> bmp) {
    if (bmp.empty())
        return;
    SDL_Surface* icon =
        SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp.data(), static_cast<int>(bmp.size())), 1);
    if (!icon)
        return;
    SDL_SetWindowIcon(state.window.get(), icon);
    SDL_FreeSurface(icon);
}

// Works out where the stage lies in a window of that size.
void MapStageInto(int windowWidth, int windowHeight) {
    if (windowWidth == state.mappedWidth && windowHeight == state.mappedHeight)
        return;
    state.mapping = FittedStage(state.stageWidth, state.stageHeight, windowWidth, windowHeight);
    state.mappedWidth = windowWidth;
    state.mappedHeight = windowHeight;
    state.presentAll = true;
}

// Whether the window can be asked to take the whole screen: on X11 only a window manager puts
// it there; without one SDL leaves it at its size in a black cover of the screen.
bool SystemFullScreenWorks() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "x11") != 0 || WindowManagerRuns();
}

// The bounds of the screen the window lies on, as they are now: on X11 SDL keeps the bounds
// it found when it started, so they are asked of the display itself.
SDL_Rect WindowScreen() {
    SDL_Window* window = state.window.get();
    const X11Window x11 = X11Handles(window);
    ScreenRect now;
    if (CurrentScreen(x11.display, x11.window, now))
        return {now.x, now.y, now.w, now.h};
    SDL_Rect screen{};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen);
    return screen;
}

// Whether a window of w x h at (x, y) lies all on the screen.
bool LiesOn(const SDL_Rect& screen, int x, int y, int w, int h) {
    return x >= screen.x && y >= screen.y && x + w <= screen.x + screen.w &&
           y + h <= screen.y + screen.h;
}

// Whether the window at its size fits on its screen.
bool WindowFitsScreen() {
    const SDL_Rect screen = WindowScreen();
    return screen.w <= 0 || (state.stageWidth * state.scale <= screen.w &&
                             state.stageHeight * state.scale <= screen.h);
}

// The stage's own whole screen, where no window manager puts a window there: the window covers
// the screen.
void CoverScreen(const SDL_Rect& screen) {
    SDL_SetWindowPosition(state.window.get(), screen.x, screen.y);
    SDL_SetWindowSize(state.window.get(), screen.w, screen.h);
}

void ToggleFullScreen() {
    SDL_Window* window = state.window.get();
    // A window larger than its screen would lie partly off it: the whole screen stays.
    if (state.fullScreen && !WindowFitsScreen())
        return;
    state.fullScreen = !state.fullScreen;
    if (state.fullScreen) {
        SDL_GetWindowPosition(window, &state.windowedX, &state.windowedY);
        state.coveringItself = !SystemFullScreenWorks();
    }
    if (!state.coveringItself) {
        SDL_SetWindowFullscreen(window, state.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    } else if (state.fullScreen) {
        CoverScreen(WindowScreen());
        SDL_RaiseWindow(window);
    }
    // Back in a window, the window is as it was, also where the driver does not restore it; when
    // that place is no longer all on the screen, centred on it.
    if (!state.fullScreen) {
        const int w = state.stageWidth * state.scale, h = state.stageHeight * state.scale;
        const SDL_Rect screen = WindowScreen();
        if (!LiesOn(screen, state.windowedX, state.windowedY, w, h)) {
            state.windowedX = screen.x + (screen.w - w) / 2;
            state.windowedY = screen.y + (screen.h - h) / 2;
        }
        SDL_SetWindowSize(window, w, h);
        SDL_SetWindowPosition(window, state.windowedX, state.windowedY);
    }
}

// After the screen's size changed (a projector plugged in, a monitor unplugged): the stage's own
// cover of the whole screen takes the new size, a window larger than the screen goes to the whole
// screen, and a window no longer all on the screen is centred on it.
void KeepOnScreen() {
    SDL_Window* window = state.window.get();
    if (!window)
        return;
    const SDL_Rect screen = WindowScreen();
    if (screen.w <= 0 || screen.h <= 0)
        return;
    if (state.fullScreen) {
        if (state.coveringItself) {
            CoverScreen(screen);
        } else if (std::strcmp(SDL_GetCurrentVideoDriver(), "windows") == 0) {
            // SDL sized the window to the screen as it was; a window manager on X11 resizes
            // its whole-screen window itself.
            SDL_SetWindowFullscreen(window, 0);
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        return;
    }
    if (!WindowFitsScreen()) {
        ToggleFullScreen();
        return;
    }
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    const int w = state.stageWidth * state.scale, h = state.stageHeight * state.scale;
    if (!LiesOn(screen, x, y, w, h))
        SDL_SetWindowPosition(window, screen.x + (screen.w - w) / 2, screen.y + (screen.h - h) / 2);
}

// Whether a message of the system, which SDL hands over as it is, tells that the screen changed.
bool IsScreenChange(const SDL_SysWMmsg& message) {
    switch (message.subsystem) {
#ifdef SDL_VIDEO_DRIVER_X11
    case SDL_SYSWM_X11:
        return ReportsScreenChange(&message.msg.x11.event);
#endif
#ifdef SDL_VIDEO_DRIVER_WINDOWS
    case SDL_SYSWM_WINDOWS:
        return ReportsScreenChange(&message.msg.win.msg);
#endif
    default:
        return false;
    }
}

// Of the system's own messages only those telling that the screen changed enter the queue. SDL
// calls this from the thread that adds an event, and it reads nothing but the event.
int KeepScreenChanges(void*, SDL_Event* event) {
    return event->type != SDL_SYSWMEVENT || IsScreenChange(*event->syswm.msg);
}

// ---- Events --------------------------------------------------------------------------------

Event MouseEvent(EventKind kind, int x, int y, int clicks = 0) {
    Event event;
    event.kind = kind;
    event.at = WindowToStage(state.mapping, x, y);
    event.clicks = clicks;
    return event;
}

Event KeyEvent(char32_t key, unsigned press) {
    Event event;
    event.kind = EventKind::Key;
    event.key = key;
    event.press = press;
    return event;
}

// The toolkit's event for an SDL event; false for one the toolkit has no use for.
bool Translate(const SDL_Event& e, Event& event) {
    switch (e.type) {
    case SDL_QUIT:
        event.kind = EventKind::Quit;
        return true;
    case SDL_SYSWMEVENT:
        // Only screen changes come through (KeepScreenChanges).
        KeepOnScreen();
        event.kind = EventKind::Expose;
        return true;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            MapStageInto(e.window.data1, e.window.data2);
            [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            event.kind = EventKind::Expose;
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            event.kind = EventKind::Close;
            return true;
        default:
            return false;
        }
    case SDL_MOUSEMOTION:
        event = MouseEvent(EventKind::MouseMove, e.motion.x, e.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Small children press whichever button lies under their finger.
        event =
            MouseEvent(e.type == SDL_MOUSEBUTTONDOWN ? EventKind::MouseDown : EventKind::MouseUp,
                       e.button.x, e.button.y, e.button.clicks);
        return true;
    case SDL_KEYDOWN:
        state.lastKeyModifiers = e.key.keysym.mod;
        state.keypadDigit = 0;
        // A key held down is one press: its auto-repeat would flash the screen between the
        // window and the whole screen (F11), or answer and skip tasks many times a second.
        state.lastKeyRepeated = e.key.repeat != 0;
        if (state.lastKeyRepeated)
            return false;
        if (e.key.keysym.sym == SDLK_F11 && !(e.key.keysym.mod & CommandModifiers)) {
            if (!state.locked)
                ToggleFullScreen();
            return false;
        }
        // A modifier key alone, or a key with the left Alt or the Super key held (a command for
        // the desktop, which types nothing either), is no key press of the game's.
        if ((e.key.keysym.mod & (KMOD_LALT | KMOD_GUI)) ||
            std::find(std::begin(ModifierKeys), std::end(ModifierKeys), e.key.keysym.sym) !=
                std::end(ModifierKeys))
            return false;
        state.typingPress = ++state.keyPresses;
        std::erase_if(state.keysDown,
                      [&](const auto& down) { return down.first == e.key.keysym.sym; });
        state.keysDown.emplace_back(e.key.keysym.sym, state.typingPress);
        event = Event{};
        event.kind = EventKind::KeyDown;
        event.keyCode = KeyOf(e.key.keysym.sym);
        event.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        event.press = state.typingPress;
        if (const char32_t key = KeyCharacter(e.key.keysym)) {
            if (IsKeypadDigit(e.key.keysym.sym))
                state.keypadDigit = key;
            state.pending.push_back(KeyEvent(key, state.typingPress));
        }
        return true;
    case SDL_KEYUP: {
        // Text that comes after a key has come up is typed by no key press of its own.
        state.typingPress = 0;
        const auto down = std::find_if(state.keysDown.begin(), state.keysDown.end(),
                                       [&](const auto& d) { return d.first == e.key.keysym.sym; });
        if (down == state.keysDown.end())
            return false;
        event = Event{};
        event.kind = EventKind::KeyUp;
        event.keyCode = KeyOf(e.key.keysym.sym);
        event.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        event.press = down->second;
        state.keysDown.erase(down);
        return true;
    }
    case SDL_TEXTINPUT: {
        const char32_t keypadDigit = std::exchange(state.keypadDigit, 0);
        if (state.lastKeyRepeated || (state.lastKeyModifiers & (KMOD_LALT | KMOD_GUI)))
            return false;
        const std::vector<char32_t> text = DecodeUtf8(e.text.text);
        if (keypadDigit != 0 && text == std::vector<char32_t>{keypadDigit})
            return false;
        for (char32_t c : text)
            state.pending.push_back(KeyEvent(c, state.typingPress));
        return false;
    }
    default:
        return false;
    }
}

// A request to end, from a signal or the window's close, among the events queued.
bool EndAsked() {
    SDL_PumpEvents();
    SDL_Event events[32];
    const int n = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_QUIT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i) {
        if (events[i].type == SDL_QUIT ||
            (events[i].type == SDL_WINDOWEVENT && events[i].window.event == SDL_WINDOWEVENT_CLOSE &&
             !state.locked))
            return true;
    }
    return false;
}

// Has the form drawing on the window's pixels copy them out while they are still there.
void GiveBackWindowPixels() {
    if (std::function<void()> giveBack = std::exchange(state.giveBack, nullptr))
        giveBack();
}

// Runs as SDL queues each event: a new window size means SDL replaces the window's pixels at the
// next SDL_GetWindowSurface, and a form still drawing on the old ones gives them back first.
int WatchWindowSize(void*, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        GiveBackWindowPixels();
    return 0;
}

} // namespace

// ---- The seam ------------------------------------------------------------------------------

void Start() {
    if (state.started)
        return;
    // Without this SDL probes OpenGL for the window's pixels: about 90 ms and 90 MB.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Closing the window is a request to the game, not the end of the program.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The click that gives the window the focus is a click like any other: a child who first
    // touched the desktop beside the game must not lose the answer that follows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Two presses make a double-click only a few pixels apart (SDL's own default is 32).
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "4");
    // Desktops find the program's icon and menu entry by the window's class.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", "count", 0);
    SDL_SetMainReady();
    {
        // SDL opens the input method while it starts.
        const ComposeTableSkipped singleKeys;
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            throw Exception(std::string("The display cannot be opened: ") + SDL_GetError());
    }
    state = PlatformState{};
    state.started = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    state.realDisplay =
        driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    if (!state.realDisplay && !SDL_getenv("SDL_VIDEODRIVER")) {
        Stop();
        throw Exception("No display was found: the game needs a desktop to show its windows.");
    }
    if (std::strcmp(driver, "x11") == 0)
        EndWhenTheDisplayIsLost();
    // The sound device is opened on a thread of its own; its arrival is no event for the game,
    // and queued it would wake the loop at a time no one can tell.
    SDL_EventState(SDL_AUDIODEVICEADDED, SDL_IGNORE);
    SDL_EventState(SDL_AUDIODEVICEREMOVED, SDL_IGNORE);
    SDL_AddEventWatch(WatchWindowSize, nullptr);
}

void Stop() {
    if (!state.started)
        return;
    // On X11, SDL wakes its own event wait with a message sent to the window over a second
    // connection. Drain the queue until a wait adds nothing, so that no such message is still on
    // its way to a window about to be destroyed: the server's error for it would end the process.
    if (state.window && state.realDisplay) {
        SDL_Event event;
        for (int i = 0; i < 50 && SDL_WaitEventTimeout(&event, 20); ++i) {
        }
    }
    GiveBackWindowPixels();
    SDL_DelEventWatch(WatchWindowSize, nullptr);
#ifdef __EMSCRIPTEN__
    state.windowMemory = {};
    state.windowPixels = {};
    state.canvasPixels = {};
#endif
    state.window.reset();
    state.arrow.reset();
    state.hand.reset();
    state.started = false;
    SDL_Quit();
}

void Lock() {
    state.locked = true;
    // SDL would let Alt+Tab through the hold of a window on the whole screen, and Windows turns
    // Alt+F4 into a close that the game refuses anyway.
    SDL_SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");
    SDL_SetHint(SDL_HINT_WINDOWS_NO_CLOSE_ON_ALT_F4, "1");
    if (state.window)
        SDL_SetWindowKeyboardGrab(state.window.get(), SDL_TRUE);
}

void OpenStage(int width, int height, const std::string& title,
               std::span<const std::uint8_t> iconBmp) {
    if (state.window)
        return;
    state.stageWidth = width;
    state.stageHeight = height;
    state.window = CreateStageWindow(title);
    if (!state.window && state.realDisplay) {
        // The display's pixel format is none SDL can draw into directly (a 30-bit screen, say):
        // SDL's own framebuffer through its renderer converts instead.
        const std::string reason = SDL_GetError();
        state.arrow.reset();
        state.hand.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
        bool restarted = false;
        {
            const ComposeTableSkipped singleKeys;
            restarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        }
        if (restarted)
            state.window = CreateStageWindow(title);
        if (!state.window)
            throw Exception("The display cannot show the game's pictures: " + reason);
    }
    if (!state.window)
        throw Exception(std::string("A window cannot be created: ") + SDL_GetError());
    // The icon goes on the window before it is first shown, beside the class and the title that
    // SDL gave it when it was made: a window manager reads them when it takes the window, and
    // shows the icon it has then.
    SetIcon(iconBmp);
    // SDL holds the keyboard whenever the window has the focus, taking it again as the focus
    // comes back.
    if (state.locked)
        SDL_SetWindowKeyboardGrab(state.window.get(), SDL_TRUE);
    // The arrow from the first frame: without a window manager the window otherwise shows the
    // X server's cross until a hand cursor has come and gone.
    state.arrow.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW));
    if (state.arrow)
        SDL_SetCursor(state.arrow.get());
    // SDL does not tell when the screen's size changes: the system's own message does. Set here,
    // after any restart of the video above, which forgets both.
    SDL_SetEventFilter(KeepScreenChanges, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    WatchScreenSize(X11Connection(state.window.get()));
    int w = 0, h = 0;
    SDL_GetWindowSize(state.window.get(), &w, &h);
    MapStageInto(w, h);
    // On a screen smaller than the window the game shows on the whole screen, fitted, instead
    // of partly off it.
    if (state.realDisplay && !WindowFitsScreen())
        ToggleFullScreen();
}

bool StageOpen() {
    return state.window != nullptr;
}

void ShowStage() {
    if (!state.window || state.shown)
        return;
    state.shown = true;
    SDL_ShowWindow(state.window.get());
}

void StartFullScreen() {
    if (state.window && !state.fullScreen)
        ToggleFullScreen();
}

void Present(std::span<const Layer> bottomFirst, const TRect& area) {
    if (!state.window)
        return;
    const std::optional<WindowTarget> target = WindowPixels();
    if (!target)
        return;
    const int width = target->Width(), height = target->Height();
    MapStageInto(width, height);
    TRect shown = area;
    if (state.presentAll) {
        // A new size: the border around the stage is black, and all of the stage is shown.
        const TRect& stage = state.mapping.onWindow;
        const TRect border[] = {{0, 0, width, stage.Top},
                                {0, stage.Bottom, width, height},
                                {0, stage.Top, stage.Left, stage.Bottom},
                                {stage.Right, stage.Top, width, stage.Bottom}};
        for (const TRect& part : border) {
            if (part.Empty())
                continue;
            if (target->canvasFormat) {
                FillPixels(target->rows, part, 0);
            } else {
                const SDL_Rect rect{part.Left, part.Top, part.Width(), part.Height()};
                SDL_FillRect(target->surface, &rect, 0);
            }
        }
        shown = {0, 0, state.stageWidth, state.stageHeight};
    }
    TRect written;
    if (target->canvasFormat) {
        written = ComposeStage(target->rows, {0, 0}, state.mapping, bottomFirst, shown);
    } else {
        // Another format: composed in the canvas format first, then converted by SDL.
        written = IntersectRect(StageToWindow(state.mapping, shown), {0, 0, width, height});
        if (!written.Empty()) {
            std::vector<Uint32> scratch(static_cast<std::size_t>(written.Width()) *
                                        static_cast<std::size_t>(written.Height()));
            const PixelRows rows{scratch.data(), written.Width(), written.Height(),
                                 static_cast<std::ptrdiff_t>(written.Width()) * 4};
            ComposeStage(rows, {written.Left, written.Top}, state.mapping, bottomFirst, shown);
            SDL_Surface* const from = SDL_CreateRGBSurfaceWithFormatFrom(
                rows.pixels, rows.width, rows.height, 32, static_cast<int>(rows.pitch),
                SDL_PIXELFORMAT_RGB888);
            SDL_Rect to{written.Left, written.Top, written.Width(), written.Height()};
            if (from)
                SDL_BlitSurface(from, nullptr, target->surface, &to);
            SDL_FreeSurface(from);
        }
    }
    if (std::exchange(state.presentAll, false))
        written = {0, 0, width, height};
    if (written.Empty())
        return;
    ShowWindowPixels({written.Left, written.Top, written.Width(), written.Height()});
    if (!state.raised) {
        // Once its first picture is up, the stage goes on top and takes the keyboard, also
        // where no window manager hands it over.
        state.raised = true;
        SDL_RaiseWindow(state.window.get());
        SDL_SetWindowInputFocus(state.window.get());
    }
}

std::optional<PixelRows> LendWindowPixels(std::function<void()> giveBack) {
    if (!state.window || state.giveBack || state.fullScreen || state.scale != 1)
        return std::nullopt;
    const std::optional<WindowTarget> window = WindowPixels();
    if (!window || !window->canvasFormat || window->rows.width != state.stageWidth ||
        window->rows.height != state.stageHeight)
        return std::nullopt;
    state.giveBack = std::move(giveBack);
    return window->rows;
}

void EndLoan() {
    state.giveBack = nullptr;
}

bool PollEvent(Event& event) {
    for (;;) {
        if (!state.pending.empty()) {
            event = state.pending.front();
            state.pending.pop_front();
            return true;
        }
        SDL_Event e;
        if (!SDL_PollEvent(&e)) {
            // SDL ends a poll at the mark it left after the events it last gathered; events
            // pushed after that mark are still to come.
            if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
                return false;
            continue;
        }
        if (Translate(e, event))
            return true;
    }
}

void WaitEvent(std::uint32_t timeoutMs) {
    if (!state.pending.empty())
        return;
    SDL_WaitEventTimeout(nullptr, timeoutMs >= INT_MAX ? -1 : static_cast<int>(timeoutMs));
}

std::uint32_t Ticks() {
    return SDL_GetTicks();
}

void SetCursor(TCursor cursor) {
    if (cursor == state.cursor)
        return;
    state.cursor = cursor;
    // The hand is made when first needed; the arrow is there from the stage's opening.
    CursorPtr& made = cursor == TCursor::crHandPoint ? state.hand : state.arrow;
    if (!made)
        made.reset(SDL_CreateSystemCursor(
            cursor == TCursor::crHandPoint ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW));
    if (made)
        SDL_SetCursor(made.get());
}

bool ShowSystemErrorBox(const std::string& title, const std::string& message) {
#ifdef _WIN32
    // Windows' own box shows on every Windows desktop, in the system's font and language.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(),
                                    state.window.get()) == 0;
#else
    (void)title;
    (void)message;
    return false;
#endif
}

bool AskedToEnd() {
    return EndAsked();
}

std::uint32_t StageWindowId() {
    return state.window ? SDL_GetWindowID(state.window.get()) : 0;
}

} // namespace platform
