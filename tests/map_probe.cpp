// Tells what the game's window carried at the moment it was first mapped, for the real-window
// suite: its class, its title (WM_NAME and _NET_WM_NAME) and the size of its icon, as a window
// manager deciding how to show the window finds them. It prints "watching" once it watches the
// display, then one line, and ends:
//   class=count,count name=count net_name=count icon=64x64
// with "-" for a property the window did not have at that moment, "?" for one that changed in
// the moment after it (its value then cannot be told), and "late" alone when the window was
// already mapped before the probe could look at it.
//
// The probe watches every window made on the root, reading its properties with the server
// grabbed as it starts to watch it and following their changes from then on, in the order the
// server made them, up to the window's first MapNotify. The game's window is the first one
// mapped whose class is "count", then or later. Under a window manager the first map is the one
// the manager makes, just after it has read the window's properties.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

// Windows come and go while they are watched: errors for those already gone mean nothing here.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// The properties looked at, in the order they are printed.
enum Property { Class, Name, NetName, Icon, PropertyCount };

struct Atoms {
    Atom of[PropertyCount] = {};
    Atom utf8 = 0;
};

// What a watched window held: whether each property was there, and at the first map its values.
struct Watched {
    bool present[PropertyCount] = {};
    bool mapped = false;
    std::string valueAtMap[PropertyCount];
};

struct Server {
    Display* d;
    explicit Server(Display* display) : d(display) { XGrabServer(d); }
    ~Server() {
        XUngrabServer(d);
        XFlush(d);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
};

// The raw bytes of a property, or nothing when the window does not have it.
std::optional<std::string> Read(Display* d, Window w, Atom property, Atom* type, int* format,
                                unsigned long* items) {
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 1 << 20, False, AnyPropertyType, type, format, items,
                           &after, &data) != Success)
        return std::nullopt;
    if (*type == None) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    const std::size_t unit = *format == 32 ? sizeof(long) : static_cast<std::size_t>(*format / 8);
    std::string bytes(reinterpret_cast<const char*>(data), *items * unit);
    XFree(data);
    return bytes;
}

// A property's value as the report shows it: text with NULs as commas, an icon as its first
// size; "-" when the window does not have it.
std::string Value(Display* d, Window w, Atom property, Property which) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    const std::optional<std::string> bytes = Read(d, w, property, &type, &format, &items);
    if (!bytes)
        return "-";
    if (which == Icon) {
        if (format != 32 || items < 2)
            return "bad";
        const auto* longs = reinterpret_cast<const long*>(bytes->data());
        return std::to_string(longs[0]) + "x" + std::to_string(longs[1]);
    }
    std::string text = *bytes;
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    for (char& c : text)
        if (c == '\0')
            c = ',';
    return text;
}

bool Has(Display* d, Window w, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    return Read(d, w, property, &type, &format, &items).has_value();
}

int Index(const Atoms& atoms, Atom a) {
    for (int i = 0; i < PropertyCount; ++i)
        if (atoms.of[i] == a)
            return i;
    return -1;
}

// Marks the properties of w whose change is queued: one the server made after the event being
// handled.
void MarkQueuedChanges(Display* d, Window w, const Atoms& atoms, bool changed[PropertyCount]) {
    struct Look {
        Window w;
        const Atoms* atoms;
        bool* changed;
    } look{w, &atoms, changed};
    XEvent event;
    // Only looks: the predicate never takes an event out of the queue.
    XCheckIfEvent(
        d, &event,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
            auto* l = reinterpret_cast<Look*>(arg);
            if (e->type == PropertyNotify && e->xproperty.window == l->w) {
                const int i = Index(*l->atoms, e->xproperty.atom);
                if (i >= 0)
                    l->changed[i] = true;
            }
            return False;
        },
        reinterpret_cast<XPointer>(&look));
}

void Report(const Watched& w) {
    std::printf("class=%s name=%s net_name=%s icon=%s\n", w.valueAtMap[Class].c_str(),
                w.valueAtMap[Name].c_str(), w.valueAtMap[NetName].c_str(),
                w.valueAtMap[Icon].c_str());
}

bool IsGame(const std::string& classValue) {
    return classValue.starts_with("count,") || classValue.ends_with(",count");
}

} // namespace

int main() {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "map_probe: no display\n");
        return 1;
    }
    Display* d = display.get();
    XSetErrorHandler(IgnoreError);
    Atoms atoms;
    atoms.of[Class] = XA_WM_CLASS;
    atoms.of[Name] = XA_WM_NAME;
    atoms.of[NetName] = XInternAtom(d, "_NET_WM_NAME", False);
    atoms.of[Icon] = XInternAtom(d, "_NET_WM_ICON", False);
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    std::printf("watching\n");
    std::fflush(stdout);

    std::map<Window, Watched> windows;
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == CreateNotify && e.xcreatewindow.parent == root &&
            !e.xcreatewindow.override_redirect) {
            const Window w = e.xcreatewindow.window;
            Watched& watched = windows[w];
            // Grabbed, nothing changes between the start of the watch and the first reading.
            const Server grabbed(d);
            XSelectInput(d, w, PropertyChangeMask | StructureNotifyMask);
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(d, w, &attributes)) {
                windows.erase(w);
                continue;
            }
            for (int i = 0; i < PropertyCount; ++i)
                watched.present[i] = Has(d, w, atoms.of[i]);
            if (attributes.map_state != IsUnmapped) {
                // Mapped before it could be watched: what it had then cannot be told.
                if (IsGame(Value(d, w, atoms.of[Class], Class))) {
                    std::printf("late\n");
                    return 0;
                }
                watched.mapped = true;
            }
        } else if (e.type == PropertyNotify) {
            const auto found = windows.find(e.xproperty.window);
            const int i = Index(atoms, e.xproperty.atom);
            if (found == windows.end() || i < 0)
                continue;
            Watched& watched = found->second;
            if (!watched.mapped) {
                watched.present[i] = e.xproperty.state == PropertyNewValue;
            } else if (i == Class && watched.valueAtMap[Class] == "-" &&
                       IsGame(Value(d, found->first, atoms.of[Class], Class))) {
                // The game's window, which had no class when it was mapped.
                Report(watched);
                return 0;
            }
        } else if (e.type == MapNotify) {
            const auto found = windows.find(e.xmap.window);
            if (found == windows.end() || found->second.mapped)
                continue;
            Watched& watched = found->second;
            watched.mapped = true;
            const Window w = found->first;
            const Server grabbed(d);
            XSync(d, False);
            bool changed[PropertyCount] = {};
            MarkQueuedChanges(d, w, atoms, changed);
            for (int i = 0; i < PropertyCount; ++i) {
                if (!watched.present[i])
                    watched.valueAtMap[i] = "-";
                else if (changed[i])
                    watched.valueAtMap[i] = "?";
                else
                    watched.valueAtMap[i] = Value(d, w, atoms.of[i], static_cast<Property>(i));
            }
            if (IsGame(watched.valueAtMap[Class])) {
                Report(watched);
                return 0;
            }
        }
    }
}
