#include "CommandLine.h"
#include "Settings.h"
#include "files/SysUtils.h"
#include "mainUnit.h"

#include <cstdio>

namespace {

// Answers --help, --version and a mistake, or plays with the settings of the settings files and
// the command line over them.
int Start(int argc, const char* const* argv) {
    const TCommandLine line = ReadCommandLine(argc, argv);
    if (const auto status = AnswerCommandLine(line, stdout, stderr))
        return *status;
    TSettings settings;
    ReadSettingsFiles(SettingsFiles("count"), settings, [](const std::string& message) {
        std::fprintf(stderr, "count: %s\n", message.c_str());
    });
    const std::optional<std::string> filesLanguage = settings.language;
    PutOver(line.settings, settings);
    // A language asked for on the command line that has no voice gives way to the settings
    // files' before the desktop's.
    game.askedLanguages = {line.settings.language.value_or(""), filesLanguage.value_or("")};
    return RunGame(settings);
}

} // namespace

#ifdef _WIN32
#include <cstdlib>

// The entry point of a Windows GUI program, declared by hand: <windows.h> would bring a
// GetTickCount of its own that clashes with the toolkit's. The C runtime splits the command
// line into __argc and __argv as it does for main().
struct HINSTANCE__;
extern "C" int __stdcall WinMain(HINSTANCE__*, HINSTANCE__*, char*, int) {
    return Start(__argc, __argv);
}
#else
int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();
    return Start(argc, argv);
}
#endif
