#include "CommandLine.h"
#include "files/SysUtils.h"
#include "mainUnit.h"
#include "sound/Sound.h"

#ifdef _WIN32
#include <cstdlib>

// The entry point of a Windows GUI program, declared by hand: <windows.h> would bring a
// GetTickCount of its own that clashes with the toolkit's. The C runtime splits the command
// line into __argc and __argv as it does for main().
struct HINSTANCE__;
extern "C" int __stdcall WinMain(HINSTANCE__*, HINSTANCE__*, char*, int) {
    if (const auto status = AnswerCommandLine(__argc, __argv, stdout, GameLanguages))
        return *status;
    SetSoundOn(!MuteRequested(__argc, __argv));
    game.askedLanguages = {LanguageRequested(__argc, __argv, stderr)};
    return RunGame(AsksForFullScreen(__argc, __argv));
}
#else
int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();
    if (const auto status = AnswerCommandLine(argc, argv, stdout, GameLanguages))
        return *status;
    SetSoundOn(!MuteRequested(argc, argv));
    game.askedLanguages = {LanguageRequested(argc, argv, stderr)};
    return RunGame(AsksForFullScreen(argc, argv));
}
#endif
