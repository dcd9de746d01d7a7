// How long a program takes until the X server shows its first content: from just before exec
// until the screen's pixels, where a window of the picture's size sits centred on the screen,
// are those of the picture. The screen is read from outside the program, so what the program
// itself says about its frames plays no part.
//
// Usage: first-content [--poll-us N] <picture.jpg> <program> [argument]...
// Once the screen shows the picture it prints "first content <ns> ns pid <pid>" to standard
// output, then stays until the program ends, passes SIGTERM and SIGINT on to it, and ends with
// its status. The program's standard output goes to standard error. Exits with 2 when it
// cannot measure: no display, no readable picture, a screen that still shows the picture
// before the start, a program that ends or shows nothing like the picture within 20 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>

#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace {

// The part of the picture that is compared: its middle, where the game's menu has no control
// and no text, so only the picture itself decides.
constexpr int AreaLeft = 200, AreaTop = 150, AreaRight = 500, AreaBottom = 330;
constexpr int SampleStep = 20;      // pixels between two compared points, across and down
constexpr int Tolerance = 8;        // largest difference of a colour channel still matching
constexpr double TimeoutS = 20.0;   // for the picture to show, and for an old one to go
constexpr long DefaultPollUs = 200; // pause between two reads of the screen

volatile sig_atomic_t childPid = 0;
volatile sig_atomic_t stopRequested = 0;

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "first-content: %s\n", message.c_str());
    if (childPid > 0) {
        kill(childPid, SIGTERM);
        waitpid(childPid, nullptr, 0);
    }
    std::exit(2);
}

std::int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void PassSignalOn(int signal) {
    stopRequested = 1;
    if (childPid > 0)
        kill(childPid, signal);
}

struct Rgb {
    int r, g, b;
};

// The picture decoded to RGB, row after row.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    Rgb At(int x, int y) const {
        const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Picture DecodeJpeg(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    if (data.size() < 3 || data[0] != 0xFF || data[1] != 0xD8)
        Fail(std::string(path) + " is no JPEG picture");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Picture picture;
    picture.width = static_cast<int>(cinfo.output_width);
    picture.height = static_cast<int>(cinfo.output_height);
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row =
            &picture.pixels[static_cast<std::size_t>(cinfo.output_scanline) * picture.width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (picture.width <= AreaRight || picture.height <= AreaBottom)
        Fail(std::string(path) + " is smaller than the compared area");
    return picture;
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// One shared-memory image that the server copies a screen area into at each read.
class ScreenArea {
public:
    ScreenArea(Display* display, int left, int top, int width, int height)
        : display_(display), left_(left), top_(top) {
        const int screen = DefaultScreen(display);
        image_ =
            XShmCreateImage(display, DefaultVisual(display, screen),
                            static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                            &segment_, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image_)
            Fail("no shared-memory image");
        segment_.shmid =
            shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height,
                   IPC_CREAT | 0600);
        if (segment_.shmid < 0)
            Fail(std::string("shmget: ") + std::strerror(errno));
        segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        shmctl(segment_.shmid, IPC_RMID, nullptr); // freed once both sides have let go
        if (segment_.shmaddr == reinterpret_cast<char*>(-1))
            Fail(std::string("shmat: ") + std::strerror(errno));
        segment_.readOnly = False;
        if (!XShmAttach(display, &segment_))
            Fail("the X server cannot attach the shared memory");
        XSync(display, False);
        const Visual* visual = DefaultVisual(display, screen);
        masks_[0] = visual->red_mask, masks_[1] = visual->green_mask, masks_[2] = visual->blue_mask;
    }
    ScreenArea(const ScreenArea&) = delete;
    ScreenArea& operator=(const ScreenArea&) = delete;
    ~ScreenArea() {
        XShmDetach(display_, &segment_);
        XSync(display_, False);
        image_->data = nullptr;
        XDestroyImage(image_);
        shmdt(segment_.shmaddr);
    }

    void Read() {
        if (!XShmGetImage(display_, DefaultRootWindow(display_), image_, left_, top_, AllPlanes))
            Fail("the screen cannot be read");
    }

    // The colour at (x, y) of the area as last read, 0..255 per channel.
    Rgb At(int x, int y) const {
        const unsigned long pixel = XGetPixel(image_, x, y);
        int channel[3];
        for (int i = 0; i < 3; ++i) {
            const unsigned long mask = masks_[i];
            const int shift = std::countr_zero(mask);
            const unsigned long max = mask >> shift;
            channel[i] = static_cast<int>(((pixel & mask) >> shift) * 255 / max);
        }
        return {channel[0], channel[1], channel[2]};
    }

private:
    Display* display_;
    int left_, top_;
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
    unsigned long masks_[3]{};
};

bool Close(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) <= Tolerance && std::abs(a.g - b.g) <= Tolerance &&
           std::abs(a.b - b.b) <= Tolerance;
}

// Whether the area as last read shows the picture at every sample point.
bool ShowsPicture(const ScreenArea& area, const Picture& picture) {
    for (int y = AreaTop; y <= AreaBottom; y += SampleStep) {
        for (int x = AreaLeft; x <= AreaRight; x += SampleStep) {
            if (!Close(area.At(x - AreaLeft, y - AreaTop), picture.At(x, y)))
                return false;
        }
    }
    return true;
}

void Pause(long microseconds) {
    timespec pause{0, microseconds * 1000};
    nanosleep(&pause, nullptr);
}

// Starts the program with its standard output on standard error; returns the monotonic clock
// read in the child just before exec.
std::int64_t Start(char** argv) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        Fail(std::string("pipe: ") + std::strerror(errno));
    const pid_t pid = fork();
    if (pid < 0)
        Fail(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        close(pipeEnds[0]);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        const std::int64_t before = NowNs();
        if (write(pipeEnds[1], &before, sizeof before) != sizeof before)
            _exit(127);
        execvp(argv[0], argv);
        const int error = errno; // the pipe is still open only when exec failed
        if (write(pipeEnds[1], &error, sizeof error) != sizeof error)
            _exit(127);
        _exit(127);
    }
    childPid = pid;
    close(pipeEnds[1]);
    std::int64_t before = 0;
    int error = 0;
    const bool started = read(pipeEnds[0], &before, sizeof before) == sizeof before;
    const bool execFailed = started && read(pipeEnds[0], &error, sizeof error) == sizeof error;
    close(pipeEnds[0]);
    if (!started || execFailed)
        Fail(std::string("cannot start ") + argv[0] + ": " + std::strerror(error));
    return before;
}

int WaitForChild() {
    int status = 0;
    while (waitpid(childPid, &status, 0) < 0) {
        if (errno != EINTR)
            Fail(std::string("waitpid: ") + std::strerror(errno));
    }
    childPid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char** argv) {
    long pollUs = DefaultPollUs;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--poll-us") == 0) {
        pollUs = std::strtol(argv[2], nullptr, 10);
        first = 3;
    }
    if (argc - first < 2 || pollUs < 0 || pollUs >= 1000000) {
        std::fprintf(stderr, "usage: first-content [--poll-us N] <picture.jpg> <program> "
                             "[argument]...\n");
        return 2;
    }
    const Picture picture = DecodeJpeg(argv[first]);

    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        Fail("the display cannot be opened");
    fcntl(ConnectionNumber(display.get()), F_SETFD, FD_CLOEXEC);
    if (!XShmQueryExtension(display.get()))
        Fail("the X server has no shared-memory images");
    const int screen = DefaultScreen(display.get());
    const int originX = (DisplayWidth(display.get(), screen) - picture.width) / 2;
    const int originY = (DisplayHeight(display.get(), screen) - picture.height) / 2;
    ScreenArea area(display.get(), originX + AreaLeft, originY + AreaTop, AreaRight - AreaLeft + 1,
                    AreaBottom - AreaTop + 1);

    // A window of the last program may still be on its way out.
    const std::int64_t clearBy = NowNs() + static_cast<std::int64_t>(TimeoutS * 1e9);
    for (area.Read(); ShowsPicture(area, picture); area.Read()) {
        if (NowNs() > clearBy)
            Fail("the screen shows the picture before the program starts");
        Pause(1000);
    }

    struct sigaction passOn {};
    passOn.sa_handler = PassSignalOn;
    sigaction(SIGTERM, &passOn, nullptr);
    sigaction(SIGINT, &passOn, nullptr);

    const std::int64_t before = Start(argv + first + 1);
    const std::int64_t deadline = before + static_cast<std::int64_t>(TimeoutS * 1e9);
    for (;;) {
        area.Read();
        const std::int64_t now = NowNs();
        if (ShowsPicture(area, picture)) {
            std::printf("first content %lld ns pid %d\n", static_cast<long long>(now - before),
                        static_cast<int>(childPid));
            std::fflush(stdout);
            break;
        }
        if (stopRequested)
            return WaitForChild();
        if (waitpid(childPid, nullptr, WNOHANG) == childPid) {
            childPid = 0;
            Fail("the program ended before it showed the picture");
        }
        if (now > deadline)
            Fail("the picture did not show within 20 s");
        if (pollUs > 0)
            Pause(pollUs);
    }
    return WaitForChild();
}
