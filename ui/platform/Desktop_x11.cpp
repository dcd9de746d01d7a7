// The desktop on X11: its scale factor from GDK_SCALE, then the Xft.dpi resource of the display,
// whether a window manager runs, the screen's size and monitors as they are now, and the input
// method's table of composed characters.
#include "platform/Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
struct MonitorsFreer {
    void operator()(XRRMonitorInfo* m) const { XRRFreeMonitors(m); }
};
struct DatabaseDestroyer {
    void operator()(XrmDatabase db) const { XrmDestroyDatabase(db); }
};

// The Xft.dpi resource among those the connection read from the display when it opened, or ""
// when it has none.
std::string XftDpi(Display* display) {
    if (!display)
        return {};
    const char* resources = XResourceManagerString(display);
    if (!resources)
        return {};
    XrmInitialize();
    const std::unique_ptr<std::remove_pointer_t<XrmDatabase>, DatabaseDestroyer> database(
        XrmGetStringDatabase(resources));
    char* type = nullptr;
    XrmValue value{};
    if (!database || !XrmGetResource(database.get(), "Xft.dpi", "Xft.Dpi", &type, &value) ||
        !value.addr)
        return {};
    return std::string(value.addr);
}

// The window that a window manager names in a window's _NET_SUPPORTING_WM_CHECK, or None.
Window SupportingWindow(Display* display, Window of) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return None;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &left, &data) != Success)
        return None;
    const Window named =
        data && format == 32 && count == 1 ? *reinterpret_cast<Window*>(data) : None;
    if (data)
        XFree(data);
    return named;
}

// How many pixels the two rectangles share.
long SharedArea(const ScreenRect& a, const ScreenRect& b) {
    const long w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const long h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Whether the server lists its monitors (RandR 1.5).
bool ListsMonitors(Display* display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XRRQueryExtension(display, &eventBase, &errorBase) &&
           XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5));
}

} // namespace

void WatchScreenSize(void* x11Display) {
    auto* display = static_cast<Display*>(x11Display);
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, root, &attributes))
        return;
    // The root window's ConfigureNotify tells its new size, whichever extension changed it.
    XSelectInput(display, root, attributes.your_event_mask | StructureNotifyMask);
    // RandR also tells of a monitor changing within a screen that keeps its size. Its selection
    // replaces the connection's earlier one: SDL's, for monitors coming and going, is kept.
    int eventBase = 0, errorBase = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase))
        XRRSelectInput(display, root, RROutputChangeNotifyMask | RRScreenChangeNotifyMask);
}

bool ReportsScreenChange(const void* message) {
    const auto* event = static_cast<const XEvent*>(message);
    if (!event || !event->xany.display)
        return false;
    if (event->type == ConfigureNotify)
        return event->xconfigure.window == DefaultRootWindow(event->xconfigure.display);
    // Extensions' events come after the core's; RandR's base is known to the connection.
    int eventBase = 0, errorBase = 0;
    return event->type >= LASTEvent &&
           XRRQueryExtension(event->xany.display, &eventBase, &errorBase) &&
           event->type == eventBase + RRScreenChangeNotify;
}

bool CurrentScreen(void* x11Display, unsigned long x11Window, ScreenRect& screen) {
    auto* display = static_cast<Display*>(x11Display);
    if (!display || x11Window == None)
        return false;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, root, &attributes))
        return false;
    screen = {0, 0, attributes.width, attributes.height};
    // Where the window lies in fact: on the whole screen SDL tells the place of its own copy of
    // the screen, and a window manager may have moved it.
    ScreenRect around;
    XWindowAttributes window{};
    Window child = None;
    if (!XGetWindowAttributes(display, x11Window, &window) ||
        !XTranslateCoordinates(display, x11Window, root, 0, 0, &around.x, &around.y, &child))
        return true;
    around.w = window.width;
    around.h = window.height;
    if (!ListsMonitors(display))
        return true;
    int count = 0;
    const std::unique_ptr<XRRMonitorInfo, MonitorsFreer> monitors(
        XRRGetMonitors(display, root, True, &count));
    if (!monitors || count <= 0)
        return true;
    long most = -1;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors.get()[i];
        const ScreenRect monitor{m.x, m.y, m.width, m.height};
        const long shared = SharedArea(monitor, around);
        if (shared > most) {
            most = shared;
            screen = monitor;
        }
    }
    return true;
}

void EndWhenTheDisplayIsLost() {
    // Xlib's own handler calls exit(), whose clean-up would wait on the lost connection for ever.
    XSetIOErrorHandler([](Display*) -> int {
        std::fputs("count: the connection to the display was lost\n", stderr);
        std::_Exit(1);
    });
}

bool WindowManagerRuns() {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return false;
    // A running window manager names its check window on the root, and the window names itself;
    // a name left behind by one that has ended names a window that is gone.
    const Window named = SupportingWindow(display.get(), DefaultRootWindow(display.get()));
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const bool runs = named != None && SupportingWindow(display.get(), named) == named;
    XSync(display.get(), False);
    XSetErrorHandler(previous);
    return runs;
}

// Xlib reads the table of composed characters from the file this names instead of the locale's.
constexpr const char* ComposeFileSetting = "XCOMPOSEFILE";

ComposeTableSkipped::ComposeTableSkipped() {
    if (const char* own = std::getenv(ComposeFileSetting)) {
        hadSetting_ = true;
        setting_ = own;
    }
    ::setenv(ComposeFileSetting, "/dev/null", 1);
}

ComposeTableSkipped::~ComposeTableSkipped() {
    if (hadSetting_)
        ::setenv(ComposeFileSetting, setting_.c_str(), 1);
    else
        ::unsetenv(ComposeFileSetting);
}

int DesktopScaleFactor(void* x11Display) {
    if (const int gdk = ScaleFromGdkScale(std::getenv("GDK_SCALE")))
        return gdk;
    const int xft = ScaleFromXftDpi(XftDpi(static_cast<Display*>(x11Display)).c_str());
    return xft ? xft : 1;
}

std::vector<std::string> DesktopLanguageSettings() {
    std::vector<std::string> settings;
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(variable))
            settings.emplace_back(value);
    }
    return settings;
}
