// Pictures and drawing surfaces of the toolkit: canvases, bitmaps and pictures.
// Nothing here names SDL, so the game core can draw without knowing about windows; the toolkit
// itself reaches the pixels through graphics/Surfaces.h.
#pragma once

#include "base/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TBitmap;
class TPicture;
struct SurfaceAccess;

// The pixels of a bitmap as the toolkit keeps them; only the toolkit looks inside.
struct TSurface;
// Gives a surface back to the toolkit, which may keep its memory for the next one of its size.
struct SurfaceDeleter {
    void operator()(TSurface* surface) const noexcept;
};
// The one owner of a surface, for bitmaps and throughout the toolkit.
using SurfacePtr = std::unique_ptr<TSurface, SurfaceDeleter>;

// A drawing surface over the pixels of a bitmap it does not own: a form's client area or a
// bitmap's own; it follows the bitmap through every resize.
class TCanvas {
public:
    explicit TCanvas(const TBitmap* target = nullptr) : target_(target) {}

    TBrush Brush;
    TFont Font;

    // Draws a bitmap at its own size with its top-left corner at (x, y); a transparent
    // bitmap leaves out the pixels of its transparent colour.
    void Draw(int x, int y, const TBitmap& bitmap);
    // Draws a picture at its own size with its top-left corner at (x, y).
    void Draw(int x, int y, const TPicture& picture);
    // Draws the top-left part of a bitmap, at most clip.Width() x clip.Height(), at clip's corner.
    void DrawClipped(const TRect& clip, const TBitmap& bitmap);
    // Stretches a bitmap into dest (nearest neighbour); a transparent bitmap leaves out the
    // pixels of its transparent colour.
    void StretchDraw(const TRect& dest, const TBitmap& bitmap);
    // Copies source's rectangle from into this canvas's rectangle dest, stretching if sizes differ.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& from);
    // Fills rect with the brush colour.
    void FillRect(const TRect& rect);
    // Writes UTF-8 text with its top-left corner at (x, y) in Font; a solid brush first fills
    // the box behind the text. Throws when the font cannot be found.
    void TextOut(int x, int y, const std::string& text);
    // The height in pixels of a line of text that TextOut would cover.
    int TextHeight(const std::string& text);
    // The width in pixels that TextOut would cover with text.
    int TextWidth(const std::string& text);

    // The colour of one pixel; clBlack outside the surface.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    int Width() const;
    int Height() const;
    // The area drawn on since the last call (empty when nothing was): what the stage must show
    // again of a form.
    TRect TakeDrawnArea();

private:
    friend class TBitmap;
    friend struct SurfaceAccess;
    void MarkDrawn(const TRect& area);
    void FillLater(const TRect& area, TColor color);

    const TBitmap* target_;
    // The pixels written since the drawn area was last taken.
    TRect drawn_;
};

// A bitmap in memory with its own canvas. Pixels are 32-bit, the format of every form.
class TBitmap {
public:
    TBitmap();
    // A bitmap of that size filled with its canvas's default brush colour, white.
    TBitmap(int width, int height);
    ~TBitmap();
    // A move takes the pixels, the transparency and the canvas's brush, font and drawn area,
    // leaving the other bitmap empty.
    TBitmap(TBitmap&&) noexcept;
    TBitmap& operator=(TBitmap&&) noexcept;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const;
    int Height() const;
    // Resizes the bitmap; the new pixels are filled with the canvas brush colour.
    void SetSize(int width, int height);
    bool Empty() const { return !surface_; }

    // Loads a Windows bitmap file; throws EFOpenError or EInvalidGraphic naming the file.
    void LoadFromFile(const std::string& path);
    // Loads Windows bitmap bytes; name is used in error messages.
    void LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name);

    // When Transparent is true, drawing leaves out the pixels of TransparentColor(): the
    // colour of the lower-left pixel, read at the time of drawing.
    bool Transparent = false;
    TColor TransparentColor() const;

    TCanvas& Canvas() { return canvas_; }
    const TCanvas& Canvas() const { return canvas_; }

private:
    friend struct SurfaceAccess;
    friend class TCanvas;
    void Adopt(SurfacePtr surface);
    // Puts off filling the part of area inside the clip rectangle with color until the pixels
    // are next reached: a picture drawn over all of it first makes the fill needless.
    void FillLater(const TRect& area, TColor color) const;
    // Does the fill put off, if any.
    void FillNow() const;

    // A fill put off: an area of the pixels and its colour.
    struct LaterFill {
        TRect area;
        TColor color;
    };

    SurfacePtr surface_;
    mutable std::optional<LaterFill> laterFill_;
    TCanvas canvas_{this};
};

// A picture loaded from a file whose format is chosen by its extension: ".jpg"/".jpeg" as
// JPEG, ".bmp" as a Windows bitmap.
//
// A JPEG's pixels are decoded where they are first needed: straight onto the canvas it is drawn
// on, or into its bitmap when that is asked for. Broken picture data is then reported there.
class TPicture {
public:
    // Loads a picture file; throws EFOpenError, or EInvalidGraphic naming the file when it holds
    // no picture, or (for a JPEG) when its pixels turn out broken where they are decoded.
    void LoadFromFile(const std::string& path);
    // Loads picture bytes; extension chooses the format, name is used in error messages.
    void LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& extension,
                        const std::string& name);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0; }
    // The picture's pixels, decoded now if they are not yet; throws EInvalidGraphic then.
    const TBitmap& Bitmap() const;
    TBitmap& Bitmap();

private:
    friend class TCanvas;
    void Clear();

    mutable TBitmap bitmap_;
    // A JPEG's bytes while its pixels are not decoded, and the name its messages give.
    mutable std::vector<std::uint8_t> jpeg_;
    std::string name_;
    int width_ = 0, height_ = 0;
};

// Reads and decodes the picture files at paths now, for a TPicture::LoadFromFile of each soon
// after: while the file stays as it was, that load only checks so and takes the pixels (only the
// bytes of a picture larger than MaxPixelsAhead). The pictures held are those of the last call
// that a load has not taken yet; one already held and unchanged is not read again. Nothing is
// held for a file that cannot be read or decoded: its load then meets the fault itself.
void ReadPicturesAhead(const std::vector<std::string>& paths);
// The most pixels a picture read ahead is held decoded with: a screen's worth.
inline constexpr int MaxPixelsAhead = 1024 * 768;
