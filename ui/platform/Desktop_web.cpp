// The desktop in a browser: the page enlarges the stage's canvas itself, to the largest whole
// number of the screen's pixels that fits, and the browser puts the page on the whole screen.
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

bool CurrentScreen(void*, unsigned long, ScreenRect&) {
    return false;
}

std::vector<std::string> DesktopLanguageSettings() {
    char list[1024] = {};
    BrowserLanguages(list, sizeof list);
    return EntriesOfCommaSeparatedList(list);
}
