// The X server's screen read from outside the programs measured: an area of the root window
// copied into shared memory at each read, and the monotonic clock the readings are timed by.
#pragma once

#include "RgbPicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>

namespace xscreen {

// What keeps the screen from being read: its text says why.
struct ScreenError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// One shared-memory image that the server copies an area of the screen into at each read;
// throws ScreenError when the area cannot be set up or read.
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
            throw ScreenError("no shared-memory image");
        segment_.shmid =
            shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height,
                   IPC_CREAT | 0600);
        if (segment_.shmid < 0)
            throw ScreenError(std::string("shmget: ") + std::strerror(errno));
        segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        shmctl(segment_.shmid, IPC_RMID, nullptr); // freed once both sides have let go
        if (segment_.shmaddr == reinterpret_cast<char*>(-1))
            throw ScreenError(std::string("shmat: ") + std::strerror(errno));
        segment_.readOnly = False;
        if (!XShmAttach(display, &segment_))
            throw ScreenError("the X server cannot attach the shared memory");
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
            throw ScreenError("the screen cannot be read");
    }

    // The colour at (x, y) of the area as last read, 0..255 per channel.
    rgbpicture::Rgb At(int x, int y) const {
        const unsigned long pixel = XGetPixel(image_, x, y);
        int channel[3];
        for (int i = 0; i < 3; ++i) {
            const unsigned long mask = masks_[i];
            const int shift = std::countr_zero(mask);
            channel[i] = static_cast<int>(((pixel & mask) >> shift) * 255 / (mask >> shift));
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

inline std::int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

inline void PauseUs(long us) {
    timespec pause{us / 1000000, (us % 1000000) * 1000};
    nanosleep(&pause, nullptr);
}

} // namespace xscreen
