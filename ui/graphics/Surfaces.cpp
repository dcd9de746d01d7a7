#include "graphics/Surfaces.h"

#include "base/Errors.h"
#include "graphics/PictureStore.h"

#include <new>
#include <string>
#include <utility>

namespace {
// Surfaces at least this large keep their memory when given back: screens and full pictures.
constexpr int SparePixels = 640 * 480;

// The part of rect inside the surface's clip rectangle.
TRect InsideClip(const TSurface* surface, const TRect& rect) {
    return IntersectRect(rect, surface->clip);
}
} // namespace

std::unique_ptr<TSurface> NewCanvasSurface(int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto surface = std::unique_ptr<TSurface>(new (std::nothrow) TSurface);
    if (!surface)
        return nullptr;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    surface->memory.reset(new (std::nothrow) std::uint32_t[count]);
    if (!surface->memory)
        return nullptr;
    surface->pixels = surface->memory.get();
    surface->width = width;
    surface->height = height;
    surface->pitch = static_cast<std::ptrdiff_t>(width) * 4;
    surface->clip = surface->Bounds();
    return surface;
}

TSurface* TakeCanvasSurface(int width, int height) {
    TPictureStore* const store = TPictureStore::Live();
    if (store && store->spare && store->spare->width == width && store->spare->height == height) {
        TSurface* taken = std::exchange(store->spare, nullptr);
        taken->clip = taken->Bounds();
        return taken;
    }
    return NewCanvasSurface(width, height).release();
}

void GiveBackSurface(TSurface* surface) {
    if (!surface)
        return;
    // Pixels the surface does not own (the window's, lent) are never kept for another taker.
    TPictureStore* const store = TPictureStore::Live();
    if (!store || surface->lent || surface->width * surface->height < SparePixels) {
        delete surface;
        return;
    }
    delete std::exchange(store->spare, surface);
}

void SurfaceDeleter::operator()(TSurface* surface) const noexcept {
    GiveBackSurface(surface);
}

SurfacePtr CreateCanvasSurface(int width, int height) {
    SurfacePtr surface(TakeCanvasSurface(width, height));
    if (!surface)
        throw EInvalidGraphic("Out of memory for a bitmap of " + std::to_string(width) + "x" +
                              std::to_string(height) + " pixels.");
    return surface;
}

SurfacePtr LendSurface(const PixelRows& pixels) {
    SurfacePtr surface(new TSurface);
    static_cast<PixelRows&>(*surface) = pixels;
    surface->clip = surface->Bounds();
    surface->lent = true;
    return surface;
}

TRect FillCanvasArea(TSurface* surface, const TRect* area, std::uint32_t color) {
    const TRect fill = InsideClip(surface, area ? *area : surface->clip);
    FillPixels(*surface, fill, color);
    return fill;
}

TRect BlitCanvas(const TSurface* from, const TRect* fromRect, TSurface* to, TPoint at) {
    // The source rectangle within the source, moving the destination corner along with it.
    const TRect asked = fromRect ? *fromRect : from->Bounds();
    const TRect inside = IntersectRect(asked, from->Bounds());
    if (inside.Empty())
        return {};
    const TRect target{at.X + inside.Left - asked.Left, at.Y + inside.Top - asked.Top, 0, 0};
    const TRect written = InsideClip(
        to, {target.Left, target.Top, target.Left + inside.Width(), target.Top + inside.Height()});
    if (written.Empty())
        return {};
    CopyPixels(*from,
               {inside.Left + written.Left - target.Left, inside.Top + written.Top - target.Top},
               *to, written);
    return written;
}

TRect BlendCoverage(TSurface* to, TPoint at, const Coverage& coverage, TColor color) {
    const TRect written =
        InsideClip(to, {at.X, at.Y, at.X + coverage.width, at.Y + coverage.height});
    const std::uint32_t ink = color & 0xFFFFFF;
    // Red and blue are mixed in one word, green in another: each channel's products fit the 16
    // bits between it and the next.
    const std::uint32_t inkRedBlue = ink & 0xFF00FF, inkGreen = ink & 0xFF00;
    for (int y = written.Top; y < written.Bottom; ++y) {
        const std::uint8_t* cover = coverage.Row(y - at.Y) + (written.Left - at.X);
        std::uint32_t* pixel = to->Row(y) + written.Left;
        for (int x = written.Left; x < written.Right; ++x, ++cover, ++pixel) {
            const std::uint32_t a = *cover;
            if (a == 0)
                continue;
            if (a == 255) {
                *pixel = ink;
                continue;
            }
            // Each channel as ink a / 256 plus old (255 - a) / 256, each part rounded down: the
            // mix of SDL's own blending on x86, so that text looks alike to the pixel either way.
            const std::uint32_t old = *pixel, b = 255 - a;
            const std::uint32_t redBlue =
                (((inkRedBlue * a) >> 8) & 0xFF00FF) + ((((old & 0xFF00FF) * b) >> 8) & 0xFF00FF);
            const std::uint32_t green =
                (((inkGreen * a) >> 8) & 0xFF00) + ((((old & 0xFF00) * b) >> 8) & 0xFF00);
            *pixel = redBlue | green;
        }
    }
    return written;
}

void SurfaceAccess::KeepOwnCopy(TBitmap& bitmap) {
    TSurface* const lent = Of(bitmap);
    if (!lent || !lent->lent)
        return;
    SurfacePtr own(TakeCanvasSurface(lent->width, lent->height));
    if (own) {
        CopyPixels(*lent, {0, 0}, *own, own->Bounds());
        own->clip = lent->clip;
    }
    bitmap.Adopt(std::move(own));
}
