// Pixels in the canvas format (32-bit XRGB) and the copies between them: the memory of
// bitmaps, fills and plain copies, and the composition of the stage into a window's pixels.
// Internal to the toolkit.
#pragma once

#include "base/Types.h"
#include "graphics/Graphics.h"

#include <SDL.h>

#include <memory>
#include <span>

// The toolkit's rectangles as SDL's and back.
inline SDL_Rect ToSdl(const TRect& r) {
    return {r.Left, r.Top, r.Width(), r.Height()};
}
inline TRect FromSdl(const SDL_Rect& r) {
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

// The pixel format of every bitmap and form canvas.
inline constexpr Uint32 CanvasPixelFormat = SDL_PIXELFORMAT_RGB888;

// A surface of the canvas format, taking the memory of the last screen-sized surface given back
// when the size matches, so that paints do not fault in megabytes of fresh pages each time; the
// pixels are left as they were. nullptr when memory runs out.
SDL_Surface* TakeCanvasSurface(int width, int height);
// Gives a surface back: a large canvas-format one keeps its memory for the next taker, any
// other is freed. Null is ignored.
void GiveBackSurface(SDL_Surface* surface);
// Frees the memory kept for the next taker; called when the toolkit shuts down.
void FreeSpareSurface();
// Lets go of the pictures read ahead (Graphics.h); called when the toolkit shuts down.
void ForgetPicturesAhead();

// A toolkit surface is an SDL surface under the toolkit's own name, so that the public headers
// name no SDL type; a pointer converts to the one and back, and is only ever used as SDL's.
inline SDL_Surface* Sdl(TSurface* surface) {
    return reinterpret_cast<SDL_Surface*>(surface);
}
inline SDL_Surface* Sdl(const SurfacePtr& surface) {
    return Sdl(surface.get());
}
// Takes ownership of an SDL surface (null gives an empty pointer).
inline SurfacePtr OwnSurface(SDL_Surface* surface) {
    return SurfacePtr(reinterpret_cast<TSurface*>(surface));
}

// The toolkit's way to the pixels under bitmaps and canvases.
struct SurfaceAccess {
    // The surface of a bitmap or of the bitmap a canvas draws on, with any fill put off done
    // first; nullptr when it has none.
    static SDL_Surface* Of(const TBitmap& bitmap) {
        bitmap.FillNow();
        return Sdl(bitmap.surface_.get());
    }
    static SDL_Surface* Of(const TCanvas& canvas) {
        return canvas.target_ ? Of(*canvas.target_) : nullptr;
    }
    // The bitmap a canvas draws on, or nullptr.
    static const TBitmap* TargetOf(const TCanvas& canvas) { return canvas.target_; }
    // The surface as it is, without doing a fill put off: for what does not touch the pixels.
    static SDL_Surface* Unfilled(const TBitmap& bitmap) { return Sdl(bitmap.surface_.get()); }
    // Fills all of a bitmap with color once its pixels are next reached, unless a picture drawn
    // over all of it comes first.
    static void FillLater(const TBitmap& bitmap, TColor color) {
        bitmap.FillLater({0, 0, bitmap.Width(), bitmap.Height()}, color);
    }
    // The same for the part of area inside a canvas's clip rectangle, which counts as drawn.
    static void FillLater(TCanvas& canvas, const TRect& area, TColor color) {
        canvas.FillLater(area, color);
    }
    // Does a fill put off on a bitmap's pixels, if any.
    static void FillNow(const TBitmap& bitmap) { bitmap.FillNow(); }
    // Gives a bitmap pixels already in the canvas format (or none), freeing those it had.
    static void Adopt(TBitmap& bitmap, SurfacePtr surface) { bitmap.Adopt(std::move(surface)); }
    // Takes a bitmap's pixels away, leaving it empty.
    static SurfacePtr Release(TBitmap& bitmap) {
        bitmap.laterFill_.reset();
        return std::move(bitmap.surface_);
    }
};

// A new surface of the canvas format; throws EInvalidGraphic when memory runs out.
SurfacePtr CreateCanvasSurface(int width, int height);

// Fills the part of rect (the whole surface when rect is null) inside the surface's clip rectangle
// with a canvas-format colour. Plain stores keep the pixels in the cache for what is drawn next,
// where SDL's own fill streams them past it.
void FillCanvasArea(SDL_Surface* surface, const SDL_Rect* rect, Uint32 color);

// Copies a rectangle of from (all of it when fromRect is null) onto to with its corner at
// (dest->x, dest->y), clipped like SDL_BlitSurface, which it replaces for surfaces of one format
// without blending; dest becomes the area written. Row copies of libc outrun SDL's copy blit.
void BlitCanvas(SDL_Surface* from, const SDL_Rect* fromRect, SDL_Surface* to, SDL_Rect* dest);

// Confines every drawing on a canvas to an area (canvas coordinates) while it lives.
class CanvasClip {
public:
    CanvasClip(TCanvas& canvas, const TRect& area);
    ~CanvasClip();
    CanvasClip(const CanvasClip&) = delete;
    CanvasClip& operator=(const CanvasClip&) = delete;

private:
    // The canvas, not its surface: the pixels under a canvas may change while a paint runs
    // (a form gives back the window's pixels it drew on).
    TCanvas& canvas_;
};

// ---- The stage in a window ----------------------------------------------------------------

// Where the stage, stageWidth x stageHeight canvas pixels, lies in a window: in the rectangle
// onWindow, each window pixel there showing the stage pixel under its centre (nearest neighbour).
struct StageMapping {
    int stageWidth = 0, stageHeight = 0;
    TRect onWindow;
};

// The stage shown k times its size with its corner at the window's corner, as a window of
// k times the stage's size shows it.
StageMapping ScaledStage(int stageWidth, int stageHeight, int k);
// The stage scaled to the largest size that fits a window of that size, centred in it.
StageMapping FittedStage(int stageWidth, int stageHeight, int windowWidth, int windowHeight);

// The stage point that a window point shows; outside the stage where the point is.
TPoint WindowToStage(const StageMapping& mapping, int x, int y);
// The window pixels that show a rectangle of the stage.
TRect StageToWindow(const StageMapping& mapping, const TRect& area);

// A picture lying on the stage with its top-left corner at `at`.
struct SurfaceLayer {
    SDL_Surface* pixels = nullptr;
    TPoint at;
};

// Shows an area of the stage in the window pixels target: the layers are laid bottom first and
// the stage is black where none lies; a target of another format is converted. Returns the
// window rectangle written.
TRect ComposeStage(SDL_Surface* target, const StageMapping& mapping,
                   std::span<const SurfaceLayer> bottomFirst, const TRect& area);
