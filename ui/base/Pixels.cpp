#include "base/Pixels.h"

#include <algorithm>
#include <cstring>

void FillPixels(const PixelRows& rows, const TRect& area, std::uint32_t color) {
    const TRect inside = IntersectRect(area, rows.Bounds());
    if (inside.Empty())
        return;
    std::uint32_t* const first = rows.Row(inside.Top) + inside.Left;
    std::fill_n(first, inside.Width(), color);
    const std::size_t bytes = static_cast<std::size_t>(inside.Width()) * sizeof(std::uint32_t);
    for (int y = inside.Top + 1; y < inside.Bottom; ++y)
        std::memcpy(rows.Row(y) + inside.Left, first, bytes);
}

void CopyPixels(const PixelRows& from, TPoint fromCorner, const PixelRows& to, const TRect& area) {
    if (area.Empty())
        return;
    // Pixels shown where they already lie: a form drawing on the window's own pixels.
    if (from.pixels == to.pixels && from.pitch == to.pitch && fromCorner.X == area.Left &&
        fromCorner.Y == area.Top)
        return;
    const std::size_t bytes = static_cast<std::size_t>(area.Width()) * sizeof(std::uint32_t);
    for (int row = 0; row < area.Height(); ++row)
        std::memcpy(to.Row(area.Top + row) + area.Left, from.Row(fromCorner.Y + row) + fromCorner.X,
                    bytes);
}
