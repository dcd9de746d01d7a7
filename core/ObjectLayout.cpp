#include "ObjectLayout.h"

#include "Geometry.h"
#include "Random.h"

#include <array>

namespace {

int ThreeDigits(std::string_view text) {
    return (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
}

} // namespace

std::string_view LayoutString(int count) {
    if (count < 1 || count > static_cast<int>(geometry::ObjectLayouts.size()))
        return {};
    return geometry::ObjectLayouts[static_cast<std::size_t>(count - 1)];
}

int ObjectSize(int count) {
    return count <= geometry::LargeObjectsUpTo ? geometry::LargeObjectSize
                                               : geometry::SmallObjectSize;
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
