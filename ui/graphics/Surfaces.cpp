#include "graphics/Surfaces.h"

#include "files/SysUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {
// Surfaces at least this large keep their memory when given back: screens and full pictures.
constexpr int SparePixels = 640 * 480;
SDL_Surface* spare = nullptr;
} // namespace

SDL_Surface* TakeCanvasSurface(int width, int height) {
    if (spare && spare->w == width && spare->h == height) {
        SDL_Surface* taken = std::exchange(spare, nullptr);
        SDL_SetClipRect(taken, nullptr);
        return taken;
    }
    return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, CanvasPixelFormat);
}

void GiveBackSurface(SDL_Surface* surface) {
    if (!surface)
        return;
    // Pixels the surface does not own (the window's, lent) are never kept for another taker.
    if (surface->format->format != CanvasPixelFormat || surface->w * surface->h < SparePixels ||
        surface->refcount > 1 || (surface->flags & SDL_PREALLOC)) {
        SDL_FreeSurface(surface);
        return;
    }
    SDL_FreeSurface(std::exchange(spare, surface));
}

void FreeSpareSurface() {
    SDL_FreeSurface(std::exchange(spare, nullptr));
}

void SurfaceDeleter::operator()(TSurface* surface) const noexcept {
    GiveBackSurface(Sdl(surface));
}

SurfacePtr CreateCanvasSurface(int width, int height) {
    SurfacePtr surface = OwnSurface(TakeCanvasSurface(width, height));
    if (!surface)
        throw EInvalidGraphic(std::string("Out of memory for a bitmap: ") + SDL_GetError());
    return surface;
}

void FillCanvasArea(SDL_Surface* surface, const SDL_Rect* rect, Uint32 color) {
    SDL_Rect clip{}, area{};
    SDL_GetClipRect(surface, &clip);
    if (!SDL_IntersectRect(&clip, rect ? rect : &clip, &area))
        return;
    auto row = [surface, &area](int y) {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                         static_cast<std::ptrdiff_t>(y) * surface->pitch) +
               area.x;
    };
    // One row is filled pixel by pixel; the others are copies of it, which libc does fastest.
    std::fill_n(row(area.y), area.w, color);
    for (int y = area.y + 1; y < area.y + area.h; ++y)
        std::memcpy(row(y), row(area.y), static_cast<std::size_t>(area.w) * sizeof(Uint32));
}

void BlitCanvas(SDL_Surface* from, const SDL_Rect* fromRect, SDL_Surface* to, SDL_Rect* dest) {
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(from, &blend);
    if (from->format->format != to->format->format || from->format->BytesPerPixel != 4 ||
        blend != SDL_BLENDMODE_NONE || SDL_HasColorKey(from)) {
        SDL_BlitSurface(from, const_cast<SDL_Rect*>(fromRect), to, dest);
        return;
    }
    // The source rectangle within the source, moving the destination corner along with it.
    const SDL_Rect all{0, 0, from->w, from->h};
    SDL_Rect src = fromRect ? *fromRect : all, inside{};
    if (!SDL_IntersectRect(&all, &src, &inside)) {
        dest->w = dest->h = 0;
        return;
    }
    SDL_Rect target{dest->x + inside.x - src.x, dest->y + inside.y - src.y, inside.w, inside.h};
    SDL_Rect clip{}, written{};
    SDL_GetClipRect(to, &clip);
    if (!SDL_IntersectRect(&clip, &target, &written)) {
        dest->w = dest->h = 0;
        return;
    }
    const int sx = inside.x + written.x - target.x, sy = inside.y + written.y - target.y;
    *dest = written;
    // A form drawing on the window's own pixels is shown where it already lies.
    if (from->pixels == to->pixels && from->pitch == to->pitch && sx == written.x &&
        sy == written.y)
        return;
    for (int row = 0; row < written.h; ++row)
        std::memcpy(static_cast<Uint8*>(to->pixels) +
                        static_cast<std::ptrdiff_t>(written.y + row) * to->pitch + written.x * 4,
                    static_cast<const Uint8*>(from->pixels) +
                        static_cast<std::ptrdiff_t>(sy + row) * from->pitch + sx * 4,
                    static_cast<std::size_t>(written.w) * 4);
}

// ---- The stage in a window ----------------------------------------------------------------

namespace {

// floor(a / b) for b > 0, also where a is negative.
int FloorDiv(std::int64_t a, std::int64_t b) {
    return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b));
}

// ceil(a / b) for b > 0, also where a is negative.
int CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

Uint32* PixelRow(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                     static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// Draws the part `area` of one layer (in stage coordinates, inside the layer) into the
// canvas-format surface target, whose pixel (0, 0) is window pixel `origin`. Rows of the window
// that show the same stage row are copies of the first of them.
void ScaleLayer(SDL_Surface* target, TPoint origin, const StageMapping& m,
                const SurfaceLayer& layer, const TRect& area) {
    const TRect onWindow = IntersectRect(
        StageToWindow(m, area), TRect{0, 0, target->w, target->h}.Offset(origin.X, origin.Y));
    if (onWindow.Empty())
        return;
    std::vector<int> columns(static_cast<std::size_t>(onWindow.Width()));
    for (int x = onWindow.Left; x < onWindow.Right; ++x)
        columns[static_cast<std::size_t>(x - onWindow.Left)] =
            WindowToStage(m, x, 0).X - layer.at.X;
    int previousRow = -1;
    for (int y = onWindow.Top; y < onWindow.Bottom; ++y) {
        const int row = WindowToStage(m, 0, y).Y - layer.at.Y;
        Uint32* to = PixelRow(target, y - origin.Y) + (onWindow.Left - origin.X);
        if (row == previousRow) {
            std::memcpy(to, PixelRow(target, y - 1 - origin.Y) + (onWindow.Left - origin.X),
                        columns.size() * sizeof(Uint32));
            continue;
        }
        const Uint32* from = PixelRow(layer.pixels, row);
        for (std::size_t i = 0; i < columns.size(); ++i)
            to[i] = from[columns[i]];
        previousRow = row;
    }
}

// Lays the layers' parts of area into the canvas-format surface target, whose pixel (0, 0) is
// window pixel origin.
void ComposeInto(SDL_Surface* target, TPoint origin, const StageMapping& m,
                 std::span<const SurfaceLayer> layers, const TRect& area) {
    const bool sameSize =
        m.onWindow.Width() == m.stageWidth && m.onWindow.Height() == m.stageHeight;
    const TRect windowArea = StageToWindow(m, area).Offset(-origin.X, -origin.Y);
    if (layers.empty() ||
        !TRect{layers[0].at.X, layers[0].at.Y, layers[0].at.X + layers[0].pixels->w,
               layers[0].at.Y + layers[0].pixels->h}
             .Contains(area)) {
        const SDL_Rect black = ToSdl(windowArea);
        FillCanvasArea(target, &black, 0);
    }
    for (const SurfaceLayer& layer : layers) {
        const TRect bounds{layer.at.X, layer.at.Y, layer.at.X + layer.pixels->w,
                           layer.at.Y + layer.pixels->h};
        const TRect part = IntersectRect(area, bounds);
        if (part.Empty())
            continue;
        if (sameSize) {
            const SDL_Rect from = ToSdl(part.Offset(-layer.at.X, -layer.at.Y));
            SDL_Rect to{part.Left + m.onWindow.Left - origin.X,
                        part.Top + m.onWindow.Top - origin.Y, 0, 0};
            BlitCanvas(layer.pixels, &from, target, &to);
        } else {
            ScaleLayer(target, origin, m, layer, part);
        }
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

TRect ComposeStage(SDL_Surface* target, const StageMapping& mapping,
                   std::span<const SurfaceLayer> bottomFirst, const TRect& area) {
    const TRect written = IntersectRect(StageToWindow(mapping, area), {0, 0, target->w, target->h});
    if (written.Empty())
        return {};
    if (target->format->format == CanvasPixelFormat) {
        ComposeInto(target, {0, 0}, mapping, bottomFirst, area);
        return written;
    }
    // Another format: composed in the canvas format first, then converted by SDL.
    SurfacePtr scratch = CreateCanvasSurface(written.Width(), written.Height());
    ComposeInto(Sdl(scratch), {written.Left, written.Top}, mapping, bottomFirst, area);
    SDL_Rect to = ToSdl(written);
    SDL_BlitSurface(Sdl(scratch), nullptr, target, &to);
    return written;
}
