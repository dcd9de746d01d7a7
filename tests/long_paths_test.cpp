#include "files/LongPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LongPathCase {
    const wchar_t* path;
    const wchar_t* extended;
};

TEST(ExtendedLengthPath, FullPathsTakeThePrefixAndLoseWhatItWouldReadLiterally) {
    const LongPathCase cases[] = {
        {L"C:\\count\\Dis\\avto\\1.jpg", L"\\\\?\\C:\\count\\Dis\\avto\\1.jpg"},
        {L"c:/count/Dis/avto", L"\\\\?\\c:\\count\\Dis\\avto"},
        {L"C:\\count\\.\\Dis\\main\\..\\avto\\1.jpg", L"\\\\?\\C:\\count\\Dis\\avto\\1.jpg"},
        {L"C:\\..\\..\\count", L"\\\\?\\C:\\count"},
        {L"C:\\count\\\\Dis", L"\\\\?\\C:\\count\\Dis"},
        {L"C:\\count\\Dis\\", L"\\\\?\\C:\\count\\Dis\\"},
        {L"C:\\count\\Dis\\avto\\*", L"\\\\?\\C:\\count\\Dis\\avto\\*"},
        {L"C:\\", L"\\\\?\\C:\\"},
        {L"C:\\игра\\Dis\\1.jpg", L"\\\\?\\C:\\игра\\Dis\\1.jpg"},
        {L"\\\\school\\games\\count\\Dis\\1.jpg", L"\\\\?\\UNC\\school\\games\\count\\Dis\\1.jpg"},
        {L"//school/games/count/../Dis", L"\\\\?\\UNC\\school\\games\\Dis"},
        {L"\\\\school\\games", L"\\\\?\\UNC\\school\\games\\"},
    };
    for (const LongPathCase& c : cases)
        EXPECT_EQ(ExtendedLengthPath(c.path), std::wstring(c.extended));
}

TEST(ExtendedLengthPath, OtherPathsComeBackAsTheyWere) {
    const wchar_t* const unchanged[] = {
        L"\\\\?\\C:\\count\\..\\Dis", // already extended: taken literally as it is
        L"\\\\?\\UNC\\school\\games",
        L"\\\\.\\pipe\\count", // a device
        L"Dis\\avto\\1.jpg",   // relative
        L"\\count\\Dis",       // on the current drive
        L"C:count\\Dis",       // relative to a drive's own working folder
        L"\\\\school",         // a server without a share
        L"\\\\\\games",
        L"\\\\school\\\\games",
        L"",
    };
    for (const wchar_t* path : unchanged)
        EXPECT_EQ(ExtendedLengthPath(path), std::wstring(path));
}

} // namespace
