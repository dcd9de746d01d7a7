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
#include "XScreen.h"

#include <X11/Xlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The part of the picture that is compared: its middle, where the game's menu has no control
// and no text, so only the picture itself decides.
constexpr int AreaLeft = 200, AreaTop = 150, AreaRight = 500, AreaBottom = 330;
constexpr int SampleStep = 20;      // pixels between two compared points, across and down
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

void PassSignalOn(int signal) {
    stopRequested = 1;
    if (childPid > 0)
        kill(childPid, signal);
}

using rgbpicture::Picture;
using xscreen::NowNs;
using xscreen::PauseUs;
using xscreen::ScreenArea;

Picture DecodeJpeg(const char* path) {
    const std::vector<unsigned char> data = rgbpicture::ReadBytes(path);
    if (!rgbpicture::LooksLikeJpeg(data))
        Fail(std::string(path) + " is no JPEG picture");
    Picture picture = rgbpicture::DecodeJpeg(data);
    if (picture.width <= AreaRight || picture.height <= AreaBottom)
        Fail(std::string(path) + " is smaller than the compared area");
    return picture;
}

// Whether the area as last read shows the picture at every sample point.
bool ShowsPicture(const ScreenArea& area, const Picture& picture) {
    for (int y = AreaTop; y <= AreaBottom; y += SampleStep) {
        for (int x = AreaLeft; x <= AreaRight; x += SampleStep) {
            if (!rgbpicture::Close(area.At(x - AreaLeft, y - AreaTop), picture.At(x, y)))
                return false;
        }
    }
    return true;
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

int main(int argc, char** argv) try {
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

    const xscreen::DisplayPtr display(XOpenDisplay(nullptr));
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
        PauseUs(1000);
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
            PauseUs(pollUs);
    }
    return WaitForChild();
} catch (const xscreen::ScreenError& e) {
    Fail(e.what());
}
