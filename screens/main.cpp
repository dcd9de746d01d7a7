#include "SysUtils.h"
#include "mainUnit.h"

#ifdef _WIN32
// The entry point of a Windows GUI program, declared by hand: <windows.h> would bring a
// GetTickCount of its own that clashes with the toolkit's.
struct HINSTANCE__;
extern "C" int __stdcall WinMain(HINSTANCE__*, HINSTANCE__*, char*, int) {
    return RunGame();
}
#else
int main() {
    OpenClosedStandardDescriptors();
    return RunGame();
}
#endif
