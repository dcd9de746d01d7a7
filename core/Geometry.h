// Where everything lies on the game's three screens, in client pixels of their 800 x 600: the
// controls, the answer zones, the object places and the error area. This is the one source of
// these places: the screens and the tests read it, and the build writes geometry.sh from it
// (tools/geometry_sh.cpp) for every script that clicks on the screens or compares them.
#pragma once

#include "base/Types.h"

#include <array>
#include <string_view>

namespace geometry {

inline constexpr int ScreenWidth = 800;
inline constexpr int ScreenHeight = 600;

// ---- The main menu -------------------------------------------------------------------------

inline constexpr int ThemeCount = 8;
// Theme picture i (0 to 7), left to right.
constexpr TRect Theme(int i) {
    return {56 + 88 * i, 56, 56 + 88 * i + 69, 56 + 52};
}
// The marker over the chosen theme as designed; it takes its picture's size, and its left edge
// follows the theme chosen.
inline constexpr TRect ThemeMarker{56, 48, 66, 53};
// The limit buttons "5" and "10".
inline constexpr TRect FiveButton{86, 360, 134, 410};
inline constexpr TRect TenButton{142, 360, 190, 410};
// Play and Exit as designed, and where the menu moves them when it is created.
inline constexpr TRect PlayDesigned{548, 290, 598, 345};
inline constexpr TRect Play{610, 498, 660, 553};
inline constexpr TRect MenuExitDesigned{612, 290, 664, 345};
inline constexpr TRect MenuExit{700, 498, 752, 553};
// The top-left corner of the credit line.
inline constexpr TPoint CreditLine{50, 540};

// ---- The task screen -----------------------------------------------------------------------

// Exit as designed, and where the task screen moves it when it is created.
inline constexpr TRect TaskExitDesigned{736, 504, 778, 552};
inline constexpr TRect TaskExit{700, 523, 742, 571};
inline constexpr int ZoneCount = 10;
// The invisible answer zone over the number i (1 to 10).
constexpr TRect AnswerZone(int i) {
    return {58 + 70 * (i - 1), 397, 58 + 70 * (i - 1) + 58, 397 + 63};
}
// Where the patch hiding the numbers 6 to 10 is drawn while the limit is 5.
inline constexpr TPoint HighNumbersPatch{402, 392};
// Where the error word is written, and the area saved and put back around it.
inline constexpr TRect ErrorArea{550, 100, 800, 200};

// The layout string of each count from 1 to 10: per object six digits, x then y, each three
// digits zero-padded, of the object's top-left corner.
inline constexpr std::array<std::string_view, 10> ObjectLayouts{
    "230140",
    "130140330140",
    "080140230140380140",
    "130070130210330070330210",
    "080060080220230140380060380220",
    "080070230070380070080210230210380210",
    "080060230060380060080220230220380220130140",
    "080060230060380060080220230220380220130140330140",
    "070060170060270060370060070220170220270220370220130140",
    "070060170060270060370060070220170220270220370220130140330140",
};
// The side of each object's square: LargeObjectSize up to LargeObjectsUpTo objects, then
// SmallObjectSize.
inline constexpr int LargeObjectsUpTo = 5;
inline constexpr int LargeObjectSize = 100;
inline constexpr int SmallObjectSize = 75;

} // namespace geometry
