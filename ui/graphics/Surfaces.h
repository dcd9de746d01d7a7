// Pixels in the canvas format (base/Pixels.h) as bitmaps and canvases hold them, their memory,
// and the copies between them. Internal to the toolkit.
#pragma once

#include "base/Pixels.h"
#include "base/Types.h"
#include "graphics/Graphics.h"

#include <memory>

// The pixels of a bitmap: its rows, the clip rectangle every drawing on them keeps inside, and
// whether the memory is lent by someone else (the window's own pixels) rather than owned.
struct TSurface : PixelRows {
    TRect clip;
    bool lent = false;
    // The memory of pixels owned; none while lent.
    std::unique_ptr<std::uint32_t[]> memory;
};

// A surface of the canvas format in memory of its own, its pixels not yet set and its clip
// rectangle all of it; nullptr when memory runs out. Any thread may make one.
std::unique_ptr<TSurface> NewCanvasSurface(int width, int height);
// The same on the loop's thread, taking the memory of the last screen-sized surface given back
// when the size matches (TPictureStore::spare), so that paints do not fault in megabytes of fresh
// pages each time; the pixels are left as they were.
TSurface* TakeCanvasSurface(int width, int height);
// Gives a surface back, on the loop's thread: a large one of its own memory is kept for the next
// taker, any other is freed. Null is ignored.
void GiveBackSurface(TSurface* surface);

// A new surface of the canvas format; throws EInvalidGraphic when memory runs out.
SurfacePtr CreateCanvasSurface(int width, int height);
// A surface over pixels it does not own (a window's, lent): freeing it leaves them.
SurfacePtr LendSurface(const PixelRows& pixels);

// Fills the part of area inside the surface's clip rectangle (all of it when area is null) with
// a canvas-format colour; returns the area filled.
TRect FillCanvasArea(TSurface* surface, const TRect* area, std::uint32_t color);

// Copies a rectangle of from (all of it when fromRect is null) onto to with its corner at `at`,
// the source rectangle kept inside from and the copy inside to's clip rectangle; returns the
// area of to written.
TRect BlitCanvas(const TSurface* from, const TRect* fromRect, TSurface* to, TPoint at);

// Lays colour over to where coverage covers it, with coverage's corner at `at`, inside to's clip
// rectangle: fully covered pixels take the colour, partly covered ones a mix in proportion;
// returns the area of to written.
TRect BlendCoverage(TSurface* to, TPoint at, const Coverage& coverage, TColor color);

// The toolkit's way to the pixels under bitmaps and canvases.
struct SurfaceAccess {
    // The surface of a bitmap or of the bitmap a canvas draws on, with any fill put off done
    // first; nullptr when it has none.
    static TSurface* Of(const TBitmap& bitmap) {
        bitmap.FillNow();
        return bitmap.surface_.get();
    }
    static TSurface* Of(const TCanvas& canvas) {
        return canvas.target_ ? Of(*canvas.target_) : nullptr;
    }
    // The bitmap a canvas draws on, or nullptr.
    static const TBitmap* TargetOf(const TCanvas& canvas) { return canvas.target_; }
    // The surface as it is, without doing a fill put off: for what does not touch the pixels.
    static TSurface* Unfilled(const TBitmap& bitmap) { return bitmap.surface_.get(); }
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
    // Gives a bitmap drawing on lent pixels a copy of its own of them, clip rectangle and all;
    // without memory for one it has no pixels. Nothing happens to a bitmap with pixels of its
    // own.
    static void KeepOwnCopy(TBitmap& bitmap);
};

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
