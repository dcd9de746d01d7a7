// Watches an area of the X screen against a picture, for the real-window suite's timed checks:
// the moment a click's effect comes and goes, told to a few milliseconds. It looks every 5 ms
// from one process, where a look through ImageMagick starts two programs and, on a busy
// machine, took up to a quarter of a second.
// Usage: area_watch AREA PICTURE MODE SECONDS WINDOW SHOT
//   AREA     the screen's rectangle WxH+X+Y watched
//   PICTURE  a binary PPM (P6, 255) of the area's size: what the area must show
//   MODE     "same": until the area shows the picture; "change": until at least 300 of its pixels
//            have differed from it, and then until it shows it again
//   SECONDS  how long at most
//   WINDOW   the screen's rectangle WxH+X+Y saved to SHOT (a PPM) the moment the change is seen
// Prints "watching" once it watches, "changed T" the moment a change is seen (its shot taken, and
// written at the end), and at the end "same LOW HIGH": the area showed the picture again between
// LOW, the start of the last look at which it did not, and HIGH, the end of the first at which it
// did; or "timeout N" with the pixels that differed at the last look ("ended N" when SIGTERM asked
// it to end). Times are milliseconds since the epoch, as the suite's own clock counts them; LOW is
// 0 when no look differed. A pixel matches when the top 8 bits of each of its channels match the
// picture's.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set when the watcher is asked to end (SIGTERM): it then writes its shot and ends.
volatile std::sig_atomic_t asked = 0;

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
struct ImageDestroyer {
    void operator()(XImage* i) const { XDestroyImage(i); }
};
using Image = std::unique_ptr<XImage, ImageDestroyer>;

struct Rect {
    int w = 0, h = 0, x = 0, y = 0;
};

bool ParseRect(const char* text, Rect& r) {
    return std::sscanf(text, "%dx%d+%d+%d", &r.w, &r.h, &r.x, &r.y) == 4 && r.w > 0 && r.h > 0;
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The picture's pixels as RGB bytes, or empty when it is no binary PPM of that size.
std::vector<unsigned char> ReadPpm(const char* path, const Rect& size) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, most = 0;
    in >> magic >> w >> h >> most;
    in.get();
    if (!in || magic != "P6" || w != size.w || h != size.h || most != 255)
        return {};
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    return in ? rgb : std::vector<unsigned char>{};
}

// The top 8 bits of the channel that mask selects.
unsigned Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    int bits = 0;
    while (mask >> (shift + bits) & 1)
        ++bits;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<unsigned>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
}

Image Grab(Display* d, const Rect& r) {
    return Image(XGetImage(d, DefaultRootWindow(d), r.x, r.y, static_cast<unsigned>(r.w),
                           static_cast<unsigned>(r.h), AllPlanes, ZPixmap));
}

int Differences(XImage* image, const std::vector<unsigned char>& expected, const Rect& r) {
    int n = 0;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const unsigned char* e = &expected[(static_cast<std::size_t>(y) * r.w + x) * 3];
            n += Channel(p, image->red_mask) != e[0] || Channel(p, image->green_mask) != e[1] ||
                 Channel(p, image->blue_mask) != e[2];
        }
    return n;
}

bool SavePpm(XImage* image, const Rect& r, const char* path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << r.w << " " << r.h << "\n255\n";
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const char rgb[] = {static_cast<char>(Channel(p, image->red_mask)),
                                static_cast<char>(Channel(p, image->green_mask)),
                                static_cast<char>(Channel(p, image->blue_mask))};
            out.write(rgb, 3);
        }
    return static_cast<bool>(out);
}

int Usage() {
    std::fputs("usage: area_watch AREA PICTURE same|change SECONDS WINDOW SHOT\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Rect area, window;
    if (argc != 7 || !ParseRect(argv[1], area) || !ParseRect(argv[5], window))
        return Usage();
    const std::string mode = argv[3];
    if (mode != "same" && mode != "change")
        return Usage();
    const std::vector<unsigned char> expected = ReadPpm(argv[2], area);
    if (expected.empty()) {
        std::fprintf(stderr, "area_watch: %s is no binary PPM of %dx%d\n", argv[2], area.w, area.h);
        return 2;
    }
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fputs("area_watch: no display\n", stderr);
        return 1;
    }
    Display* d = display.get();
    // The area must lie on the screen.
    if (Image first = Grab(d, area); !first) {
        std::fputs("area_watch: the area cannot be read\n", stderr);
        return 1;
    }
    std::printf("watching\n");
    std::fflush(stdout);

    const std::int64_t deadline = NowMs() + static_cast<std::int64_t>(std::atof(argv[4]) * 1000);
    bool changed = mode == "same";
    std::int64_t lastOther = 0;
    int differences = area.w * area.h;
    // The window as the change showed it, written once the watch is over: writing it meanwhile
    // would leave the area unwatched for as long.
    Image whole;
    const auto end = [&](const char* line) {
        if (whole && !SavePpm(whole.get(), window, argv[6]))
            std::fprintf(stderr, "area_watch: %s cannot be written\n", argv[6]);
        std::printf("%s", line);
    };
    char line[64];
    std::signal(SIGTERM, [](int) { asked = 1; });
    while (NowMs() < deadline && !asked) {
        const std::int64_t started = NowMs();
        const Image image = Grab(d, area);
        differences = image ? Differences(image.get(), expected, area) : area.w * area.h;
        if (differences == 0 && changed) {
            std::snprintf(line, sizeof line, "same %lld %lld\n", static_cast<long long>(lastOther),
                          static_cast<long long>(NowMs()));
            end(line);
            return 0;
        }
        if (differences != 0)
            lastOther = started;
        if (!changed && differences >= 300) {
            changed = true;
            whole = Grab(d, window);
            std::printf("changed %lld\n", static_cast<long long>(started));
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::snprintf(line, sizeof line, asked ? "ended %d\n" : "timeout %d\n", differences);
    end(line);
    return 1;
}
