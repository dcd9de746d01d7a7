// Writes the places of core/Geometry.h as a bash file that scripts source: areas as ImageMagick
// geometry (WxH+X+Y), points to click as "X Y" (the centre of a control), corners as "X,Y".
// Usage: geometry_sh OUTPUT
#include "Geometry.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Area(const TRect& r) {
    return std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + "+" +
           std::to_string(r.Left) + "+" + std::to_string(r.Top);
}

std::string Centre(const TRect& r) {
    return std::to_string(r.Left + r.Width() / 2) + " " + std::to_string(r.Top + r.Height() / 2);
}

std::string Corner(const TPoint& p) {
    return std::to_string(p.X) + "," + std::to_string(p.Y);
}

std::string Quoted(const std::vector<std::string>& words) {
    std::string list;
    for (const std::string& word : words)
        list += (list.empty() ? "\"" : " \"") + word + "\"";
    return "(" + list + ")";
}

int Digits(std::string_view text) {
    return std::stoi(std::string(text));
}

// The squares of a count's objects.
std::vector<TRect> Squares(int count) {
    const std::string_view layout = geometry::ObjectLayouts[static_cast<std::size_t>(count - 1)];
    const int side =
        count <= geometry::LargeObjectsUpTo ? geometry::LargeObjectSize : geometry::SmallObjectSize;
    std::vector<TRect> squares;
    for (std::size_t i = 0; i + 6 <= layout.size(); i += 6) {
        const int x = Digits(layout.substr(i, 3)), y = Digits(layout.substr(i + 3, 3));
        squares.push_back({x, y, x + side, y + side});
    }
    return squares;
}

TRect Union(const TRect& a, const TRect& b) {
    if (a.Empty())
        return b;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: geometry_sh OUTPUT\n");
        return 2;
    }
    using namespace geometry;
    std::vector<std::string> themes, themeClicks, zones, zoneClicks, objects;
    for (int i = 0; i < ThemeCount; ++i) {
        themes.push_back(Area(Theme(i)));
        themeClicks.push_back(Centre(Theme(i)));
    }
    for (int i = 1; i <= ZoneCount; ++i) {
        zones.push_back(Area(AnswerZone(i)));
        zoneClicks.push_back(Centre(AnswerZone(i)));
    }
    TRect field;
    for (int count = 1; count <= static_cast<int>(ObjectLayouts.size()); ++count) {
        std::string squares;
        for (const TRect& square : Squares(count)) {
            squares += (squares.empty() ? "" : " ") + Area(square);
            field = Union(field, square);
        }
        objects.push_back(squares);
    }
    const TRect lowZones = Union(AnswerZone(1), AnswerZone(5));

    std::ofstream out(argv[1]);
    out << "# The places of the game's screens, written by the build from core/Geometry.h: source\n"
           "# this file rather than writing a place by hand. Areas are WxH+X+Y, clicks \"X Y\"\n"
           "# (a control's centre), corners X,Y.\n"
        << "SCREEN=" << Area({0, 0, ScreenWidth, ScreenHeight}) << "\n"
        << "# The main menu.\n"
        << "# THEMES[i] and THEME_CLICKS[i]: the theme pictures from the left, from 0.\n"
        << "THEMES=" << Quoted(themes) << "\n"
        << "THEME_CLICKS=" << Quoted(themeClicks) << "\n"
        << "FIVE_BUTTON=" << Area(FiveButton) << "\n"
        << "FIVE_CLICK=\"" << Centre(FiveButton) << "\"\n"
        << "FIVE_CORNER=" << Corner({FiveButton.Left, FiveButton.Top}) << "\n"
        << "TEN_BUTTON=" << Area(TenButton) << "\n"
        << "TEN_CLICK=\"" << Centre(TenButton) << "\"\n"
        << "TEN_CORNER=" << Corner({TenButton.Left, TenButton.Top}) << "\n"
        << "PLAY=" << Area(Play) << "\n"
        << "PLAY_CLICK=\"" << Centre(Play) << "\"\n"
        << "MENU_EXIT=" << Area(MenuExit) << "\n"
        << "MENU_EXIT_CLICK=\"" << Centre(MenuExit) << "\"\n"
        << "CREDIT_LINE=" << Corner(CreditLine) << "\n"
        << "# The task screen.\n"
        << "TASK_EXIT=" << Area(TaskExit) << "\n"
        << "TASK_EXIT_CLICK=\"" << Centre(TaskExit) << "\"\n"
        << "# ZONES[i - 1] and ZONE_CLICKS[i - 1] are the answer zone of the number i.\n"
        << "ZONES=" << Quoted(zones) << "\n"
        << "ZONE_CLICKS=" << Quoted(zoneClicks) << "\n"
        << "# The zones of the numbers 1 to 5 together.\n"
        << "LOW_ZONES=" << Area(lowZones) << "\n"
        << "HIGH_NUMBERS_PATCH=" << Corner(HighNumbersPatch) << "\n"
        << "ERROR_AREA=" << Area(ErrorArea) << "\n"
        << "# OBJECTS[n - 1]: the squares of a count of n, space-separated; OBJECT_FIELD holds "
           "all.\n"
        << "OBJECTS=" << Quoted(objects) << "\n"
        << "OBJECT_FIELD=" << Area(field) << "\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "geometry_sh: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
