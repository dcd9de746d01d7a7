// What the desktop tells the stage: its scale factor (how many screen pixels the stage shows for
// each of its own, so that a layout made for a 96 dpi screen keeps its size on a denser one),
// and whether a window manager runs. One file a platform; internal to the toolkit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The most the stage is ever enlarged.
inline constexpr int MaxScaleFactor = 4;

// The factor that a GDK_SCALE setting asks for: a whole number from 1 to MaxScaleFactor;
// 0 when text is null or holds anything else.
int ScaleFromGdkScale(const char* text);

// The factor that an Xft.dpi resource implies: the dots per inch divided by 96 and rounded
// down, from 1 to MaxScaleFactor; 0 when text is null or holds no positive number.
int ScaleFromXftDpi(const char* text);

// The factor of the desktop the program runs on: GDK_SCALE, else the Xft.dpi resource that the
// X connection x11Display (an Xlib Display*, or null for none) holds, else 1. Always 1 on
// Windows, which scales a program's window by the display's scale itself.
int DesktopScaleFactor(void* x11Display);

// Whether a window manager runs, which puts a window on the whole screen when asked to; true on
// Windows. Where none runs the stage covers the screen itself.
bool WindowManagerRuns();

// While it lives, an input method opened on the display reads no table of composed characters.
// The game takes single key presses, and parsing the locale's table (half a megabyte for a
// UTF-8 locale) would be a quarter of its start-up; every key still types its character, in
// any keyboard layout, and only the dead keys' composed letters are lost. Windows has no such
// table.
class ComposeTableSkipped {
public:
    ComposeTableSkipped();
    ~ComposeTableSkipped();
    ComposeTableSkipped(const ComposeTableSkipped&) = delete;
    ComposeTableSkipped& operator=(const ComposeTableSkipped&) = delete;

private:
    // The setting the environment held before, put back afterwards (X11 only: Windows and the
    // browser have no table to skip).
    [[maybe_unused]] bool hadSetting_ = false;
    [[maybe_unused]] std::string setting_;
};

// A rectangle of the desktop in screen pixels.
struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Makes the X connection x11Display (an Xlib Display*) report changes of the screen's size among
// its events, keeping what it asked of the root window before. Nothing happens elsewhere, where
// the system reports such changes to every window itself.
void WatchScreenSize(void* x11Display);

// Whether a system message tells that the screen's size or layout changed: message is an XEvent
// on X11 (the root window's new size), the message number (a UINT) on Windows.
bool ReportsScreenChange(const void* message);

// The screen of the window x11Window (an X window id) as the display has it now, which a
// program's own copy (SDL's) may not have caught up with: the active monitor that holds most of
// the window where it lies now, in a window or on the whole screen (the first one when none
// holds any of it), or the whole screen when no monitor is active. False where the display
// cannot tell (no X connection, or not X11): the caller asks its own copy then.
bool CurrentScreen(void* x11Display, unsigned long x11Window, ScreenRect& screen);

// Ends the program at once, with a line on standard error, when the connection to the display is
// lost: nothing of the program can be shown or cleaned up on a display that has gone. Nothing
// happens on Windows.
void EndWhenTheDisplayIsLost();

// The settings that name the languages of the user's interface, first first, as the system
// gives them: on Windows the user's preferred interface languages ("de-DE"), in the browser
// its preferred languages ("es-ES"), on X11 LANGUAGE (a colon-separated list), LC_ALL,
// LC_MESSAGES and LANG, those that are set.
std::vector<std::string> DesktopLanguageSettings();

// The entries of a list of strings each ended by a NUL, the list by an empty one, as Windows
// hands over the user's preferred interface languages; characters outside ASCII are left out,
// as no language tag holds one.
std::vector<std::string> EntriesOfNullSeparatedList(const wchar_t* list);

// The entries of a comma-separated list, as the page hands over the browser's languages.
std::vector<std::string> EntriesOfCommaSeparatedList(std::string_view list);
