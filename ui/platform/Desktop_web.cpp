// The desktop in a browser: the page shows the stage's canvas at the largest size that fits the
// browser's window, and the browser puts the page on the whole screen.
#include "platform/Desktop.h"

#include <emscripten.h>

namespace {

// Writes the browser's preferred languages, comma-separated, into out (size bytes with the
// ending NUL).
EM_JS(void, BrowserLanguages, (char* out, int size), {
    const list = navigator.languages && navigator.languages.length ? navigator.languages
                                                                   : [navigator.language || ""];
    stringToUTF8(list.join(","), out, size);
});

} // namespace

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

// The page fits the stage into the browser's window itself, on a screen of any size: the stage
// has no screen of its own to be kept on, and never takes the whole of one to fit.
bool CurrentScreen(void*, unsigned long, ScreenRect& screen) {
    screen = {};
    return true;
}

std::vector<std::string> DesktopLanguageSettings() {
    char list[1024] = {};
    BrowserLanguages(list, sizeof list);
    return EntriesOfCommaSeparatedList(list);
}
