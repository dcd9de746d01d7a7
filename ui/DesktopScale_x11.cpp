// The desktop's scale factor on X11: GDK_SCALE, then the Xft.dpi resource of the display.
#include "DesktopScale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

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

// The Xft.dpi resource of the display named by DISPLAY, or "" when it has none.
std::string XftDpi() {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return {};
    const char* resources = XResourceManagerString(display.get());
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

} // namespace

int DesktopScaleFactor() {
    if (const int gdk = ScaleFromGdkScale(std::getenv("GDK_SCALE")))
        return gdk;
    const int xft = ScaleFromXftDpi(XftDpi().c_str());
    return xft ? xft : 1;
}
