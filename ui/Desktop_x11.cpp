// The desktop on X11: its scale factor from GDK_SCALE, then the Xft.dpi resource of the display,
// whether a window manager runs, and the input method's table of composed characters.
#include "Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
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

} // namespace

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
