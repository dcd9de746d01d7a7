#include "ObjectLayout.h"

#include "Random.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 10> Layouts{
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

int ThreeDigits(std::string_view text) {
    return (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
}

} // namespace

std::string_view LayoutString(int count) {
    if (count < 1 || count > static_cast<int>(Layouts.size()))
        return {};
    return Layouts[static_cast<std::size_t>(count - 1)];
}

int ObjectSize(int count) {
    return count <= 5 ? 100 : 75;
}

std::vector<TPoint> ObjectPlaces(int count) {
    const std::string_view layout = LayoutString(count);
    std::vector<TPoint> places;
    for (std::size_t i = 0; i + 6 <= layout.size(); i += 6)
        places.push_back({ThreeDigits(layout.substr(i, 3)), ThreeDigits(layout.substr(i + 3, 3))});
    return places;
}

void drawobjects(TCanvas& canvas, int count, const std::string& sheetPath) {
    const int column = Random(IconColumns);
    const int row = Random(IconRows);

    TBitmap sheet;
    TBitmap cell(IconCellSize, IconCellSize); // filled with the default brush, solid white
    sheet.LoadFromFile(sheetPath);
    cell.Canvas().CopyRect({0, 0, IconCellSize, IconCellSize}, sheet.Canvas(),
                           {IconCellSize * column, IconCellSize * row,
                            IconCellSize * column + IconCellSize,
                            IconCellSize * row + IconCellSize});
    cell.Transparent = true;

    const int size = ObjectSize(count);
    for (const TPoint& place : ObjectPlaces(count))
        canvas.StretchDraw({place.X, place.Y, place.X + size, place.Y + size}, cell);
}
