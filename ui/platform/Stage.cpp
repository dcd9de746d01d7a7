#include "platform/Stage.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// floor(a / b) for b > 0, also where a is negative.
int FloorDiv(std::int64_t a, std::int64_t b) {
    return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b));
}

// ceil(a / b) for b > 0, also where a is negative.
int CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

TRect BoundsOf(const Layer& layer) {
    return {layer.at.X, layer.at.Y, layer.at.X + layer.pixels.width,
            layer.at.Y + layer.pixels.height};
}

// Draws the part `area` of one layer (in stage coordinates, inside the layer) into target, whose
// pixel (0, 0) is window pixel `origin`. Rows of the window that show the same stage row are
// copies of the first of them.
void ScaleLayer(const PixelRows& target, TPoint origin, const StageMapping& m, const Layer& layer,
                const TRect& area) {
    const TRect onWindow =
        IntersectRect(StageToWindow(m, area), target.Bounds().Offset(origin.X, origin.Y));
    if (onWindow.Empty())
        return;
    std::vector<int> columns(static_cast<std::size_t>(onWindow.Width()));
    for (int x = onWindow.Left; x < onWindow.Right; ++x)
        columns[static_cast<std::size_t>(x - onWindow.Left)] =
            WindowToStage(m, x, 0).X - layer.at.X;
    int previousRow = -1;
    for (int y = onWindow.Top; y < onWindow.Bottom; ++y) {
        const int row = WindowToStage(m, 0, y).Y - layer.at.Y;
        std::uint32_t* to = target.Row(y - origin.Y) + (onWindow.Left - origin.X);
        if (row == previousRow) {
            std::memcpy(to, target.Row(y - 1 - origin.Y) + (onWindow.Left - origin.X),
                        columns.size() * sizeof(std::uint32_t));
            continue;
        }
        const std::uint32_t* from = layer.pixels.Row(row);
        for (std::size_t i = 0; i < columns.size(); ++i)
            to[i] = from[columns[i]];
        previousRow = row;
    }
}

// Lays the layers' parts of area into target, whose pixel (0, 0) is window pixel origin.
void ComposeInto(const PixelRows& target, TPoint origin, const StageMapping& m,
                 std::span<const Layer> layers, const TRect& area) {
    const bool sameSize =
        m.onWindow.Width() == m.stageWidth && m.onWindow.Height() == m.stageHeight;
    if (layers.empty() || !BoundsOf(layers[0]).Contains(area))
        FillPixels(target, StageToWindow(m, area).Offset(-origin.X, -origin.Y), 0);
    for (const Layer& layer : layers) {
        const TRect part = IntersectRect(area, BoundsOf(layer));
        if (part.Empty())
            continue;
        if (!sameSize) {
            ScaleLayer(target, origin, m, layer, part);
            continue;
        }
        const TRect to = IntersectRect(
            part.Offset(m.onWindow.Left - origin.X, m.onWindow.Top - origin.Y), target.Bounds());
        const TPoint from{to.Left - (m.onWindow.Left - origin.X) - layer.at.X,
                          to.Top - (m.onWindow.Top - origin.Y) - layer.at.Y};
        CopyPixels(layer.pixels, from, target, to);
    }
}

} // namespace

StageMapping ScaledStage(int stageWidth, int stageHeight, int k) {
    return {stageWidth, stageHeight, {0, 0, stageWidth * k, stageHeight * k}};
}

StageMapping FittedStage(int stageWidth, int stageHeight, int windowWidth, int windowHeight) {
    // The largest size of the stage's shape that fits: limited by the width or by the height.
    int width = windowWidth;
    int height =
        static_cast<int>(static_cast<std::int64_t>(windowWidth) * stageHeight / stageWidth);
    if (height > windowHeight) {
        height = windowHeight;
        width =
            static_cast<int>(static_cast<std::int64_t>(windowHeight) * stageWidth / stageHeight);
    }
    const int left = (windowWidth - width) / 2, top = (windowHeight - height) / 2;
    return {stageWidth, stageHeight, {left, top, left + width, top + height}};
}

TPoint WindowToStage(const StageMapping& m, int x, int y) {
    // A window too small to show any of the stage (1 x 600 fits it 0 pixels high) shows none.
    if (m.onWindow.Width() <= 0 || m.onWindow.Height() <= 0)
        return {-1, -1};
    // The stage pixel under the centre of the window pixel.
    return {FloorDiv((2 * static_cast<std::int64_t>(x - m.onWindow.Left) + 1) * m.stageWidth,
                     2 * static_cast<std::int64_t>(m.onWindow.Width())),
            FloorDiv((2 * static_cast<std::int64_t>(y - m.onWindow.Top) + 1) * m.stageHeight,
                     2 * static_cast<std::int64_t>(m.onWindow.Height()))};
}

TRect StageToWindow(const StageMapping& m, const TRect& area) {
    const TRect inside = IntersectRect(area, {0, 0, m.stageWidth, m.stageHeight});
    if (inside.Empty())
        return {};
    // The first window pixel whose centre lies at or beyond stage coordinate `at` of a side of
    // `stage` pixels shown on `shown` window pixels.
    auto first = [](int at, int stage, int shown) {
        return CeilDiv(2 * static_cast<std::int64_t>(at) * shown - stage,
                       2 * static_cast<std::int64_t>(stage));
    };
    const int w = m.onWindow.Width(), h = m.onWindow.Height();
    return {m.onWindow.Left + first(inside.Left, m.stageWidth, w),
            m.onWindow.Top + first(inside.Top, m.stageHeight, h),
            m.onWindow.Left + first(inside.Right, m.stageWidth, w),
            m.onWindow.Top + first(inside.Bottom, m.stageHeight, h)};
}

TRect ComposeStage(const PixelRows& target, TPoint origin, const StageMapping& mapping,
                   std::span<const Layer> bottomFirst, const TRect& area) {
    const TRect written =
        IntersectRect(StageToWindow(mapping, area), target.Bounds().Offset(origin.X, origin.Y));
    if (!written.Empty())
        ComposeInto(target, origin, mapping, bottomFirst, area);
    return written;
}

} // namespace platform
