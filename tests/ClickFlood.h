// A flood of clicks, as a small hand on a mouse gives one, and the memory the process holds
// around it: for the tests that the game answers each click of a flood in one loop, holding no
// more memory afterwards.
#pragma once

#include "ScreenDriver.h"
#include "SdlEvents.h"
#include "UnderAddressSanitizer.h"

#include <fstream>
#include <unistd.h>

// The clicks of a flood, one a millisecond of the test clock.
constexpr int FloodClicks = 100000;

// How much more memory than before a flood the process may hold after it, in kilobytes. A
// pause kept per click held about 95 kB a click, gigabytes over a flood; a flat loop keeps
// nothing.
#if defined(COUNT_UNDER_ADDRESS_SANITIZER)
// AddressSanitizer keeps freed memory in its quarantine (16 MB in scripts/sanitize.sh) before it
// reuses it, and its own heap grows a little beyond that: 18 to 26 MB were measured.
constexpr long FloodSlackKb = 40 * 1024;
#else
constexpr long FloodSlackKb = 8 * 1024;
#endif

// The memory the process holds in RAM, in kilobytes.
inline long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Clicks at p on the form, then, whenever the loop would wait with no event pending, clicks
// there again, one a millisecond, until `count` more have gone in; returns how many went in.
inline int ClickThroughFlood(ScreenDriver& driver, TForm* form, TPoint p, int count) {
    int clicks = 0;
    driver.clock.OnIdle = [&] {
        if (clicks < count) {
            driver.clock.Advance(1);
            sdlevents::Click(form, p.X, p.Y);
            ++clicks;
        }
    };
    driver.Click(form, p);
    driver.clock.OnIdle = nullptr;
    return clicks;
}
