// The desktop on Windows: it enlarges the window of a program that is not aware of the
// display's scale itself, puts any window on the whole screen, and tells every window when the
// displays change.
#include "platform/Desktop.h"

#include <windows.h>

int DesktopScaleFactor(void*) {
    return 1;
}

bool WindowManagerRuns() {
    return true;
}

void EndWhenTheDisplayIsLost() {}

ComposeTableSkipped::ComposeTableSkipped() {}

ComposeTableSkipped::~ComposeTableSkipped() {}

void WatchScreenSize(void*) {}

bool ReportsScreenChange(const void* message) {
    return message && *static_cast<const UINT*>(message) == WM_DISPLAYCHANGE;
}

// The system's own display bounds follow every change.
bool CurrentScreen(void*, unsigned long, ScreenRect&) {
    return false;
}

std::vector<std::string> DesktopLanguageSettings() {
    ULONG count = 0;
    ULONG size = 0;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0)
        return {};
    std::vector<wchar_t> list(size);
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, list.data(), &size))
        return {};
    return EntriesOfNullSeparatedList(list.data());
}
