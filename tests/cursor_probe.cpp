// Tells which mouse cursor the X display shows, for the real-window suite: the cursor's image as
// its size, hot spot and a checksum of its pixels, one line on standard output. With --arrow it
// tells the same of the X arrow (left_ptr) as this display shows it, on a small window of its
// own under the pointer, so that the suite can compare the game's cursor with it.
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
struct ImageFree {
    void operator()(XFixesCursorImage* i) const { XFree(i); }
};

std::string Describe(Display* display) {
    std::unique_ptr<XFixesCursorImage, ImageFree> image(XFixesGetCursorImage(display));
    if (!image)
        return "";
    unsigned long sum = 0;
    const unsigned long count = static_cast<unsigned long>(image->width) * image->height;
    for (unsigned long i = 0; i < count; ++i)
        sum = sum * 31 + (image->pixels[i] & 0xFFFFFFFFul);
    return std::to_string(image->width) + "x" + std::to_string(image->height) + "+" +
           std::to_string(image->xhot) + "+" + std::to_string(image->yhot) + ":" +
           std::to_string(sum);
}

} // namespace

int main(int argc, char** argv) {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    int event = 0, error = 0;
    if (!display || !XFixesQueryExtension(display.get(), &event, &error)) {
        std::fprintf(stderr, "cursor_probe: no display with the XFIXES extension\n");
        return 1;
    }
    if (argc < 2 || std::strcmp(argv[1], "--arrow") != 0) {
        std::printf("%s\n", Describe(display.get()).c_str());
        return 0;
    }

    // A window of its own, kept out of the window manager's hands, with the arrow, put under
    // the pointer; the pointer goes back where it was afterwards.
    Display* d = display.get();
    const Window root = DefaultRootWindow(d);
    Window child = 0, rootReturn = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d, root, &rootReturn, &child, &x, &y, &wx, &wy, &mask);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(d, root, 0, 0, 32, 32, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWOverrideRedirect, &attributes);
    const Cursor arrow = XCreateFontCursor(d, XC_left_ptr);
    XDefineCursor(d, window, arrow);
    XMapRaised(d, window);
    XWarpPointer(d, None, window, 0, 0, 0, 0, 16, 16);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string shown = Describe(d);
    XWarpPointer(d, None, root, 0, 0, 0, 0, x, y);
    XDestroyWindow(d, window);
    XFreeCursor(d, arrow);
    XSync(d, False);
    std::printf("%s\n", shown.c_str());
    return 0;
}
