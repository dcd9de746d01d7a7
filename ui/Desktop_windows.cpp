// The desktop on Windows: it enlarges the window of a program that is not aware of the
// display's scale itself, and puts any window on the whole screen.
#include "Desktop.h"

int DesktopScaleFactor(void*) {
    return 1;
}

bool WindowManagerRuns() {
    return true;
}

void EndWhenTheDisplayIsLost() {}

ComposeTableSkipped::ComposeTableSkipped() {}

ComposeTableSkipped::~ComposeTableSkipped() {}
