// The desktop in a browser: the page enlarges the stage's canvas itself, to the largest whole
// number of the screen's pixels that fits, and the browser puts the page on the whole screen.
#include "platform/Desktop.h"

int DesktopScaleFactor(void*) {
    return 1;
}

bool WindowManagerRuns() {
    return true;
}

void EndWhenTheDisplayIsLost() {}

// The browser composes characters itself.
ComposeTableSkipped::ComposeTableSkipped() {}

ComposeTableSkipped::~ComposeTableSkipped() {}

// The page follows the browser's window itself.
void WatchScreenSize(void*) {}

bool ReportsScreenChange(const void*) {
    return false;
}

bool CurrentScreen(void*, unsigned long, ScreenRect&) {
    return false;
}
