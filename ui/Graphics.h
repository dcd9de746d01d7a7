// Pictures and drawing surfaces of the toolkit: colours, bitmaps, canvases, fonts, pictures.
// Nothing here names SDL, so the game core can draw without knowing about windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

struct SDL_Surface;

// A colour as 0xRRGGBB.
using TColor = std::uint32_t;

constexpr TColor RGB(int r, int g, int b) {
    return (static_cast<TColor>(r & 0xFF) << 16) | (static_cast<TColor>(g & 0xFF) << 8) |
           static_cast<TColor>(b & 0xFF);
}
constexpr int GetRValue(TColor c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
constexpr int GetGValue(TColor c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(TColor c) {
    return static_cast<int>(c & 0xFF);
}

inline constexpr TColor clBlack = RGB(0, 0, 0);
inline constexpr TColor clWhite = RGB(255, 255, 255);
inline constexpr TColor clRed = RGB(255, 0, 0);
// The system's button-face and window-text colours, as a default desktop shows them.
inline constexpr TColor clBtnFace = RGB(240, 240, 240);
inline constexpr TColor clWindowText = clBlack;

// A point in pixels.
struct TPoint {
    int X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};

// A rectangle from (Left, Top) up to, but not including, (Right, Bottom).
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    bool operator==(const TRect&) const = default;
};

inline TRect Rect(int left, int top, int right, int bottom) {
    return {left, top, right, bottom};
}

// The smallest rectangle holding both; an empty one adds nothing.
TRect UnionRect(const TRect& a, const TRect& b);

enum class TBrushStyle { bsSolid, bsClear };

// How a canvas fills: rectangles, and the box behind text unless the style is clear.
struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

enum class TFontStyle { fsNormal, fsBold };

// How a canvas writes text: a family name, a character height in pixels (negative, as forms
// store it), a style and a colour. Sizes in points are taken at 96 dots per inch.
struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11;
    TFontStyle Style = TFontStyle::fsNormal;
    TColor Color = clWindowText;

    // Sets the character height from a size in points at 96 dots per inch.
    void SetSize(int points) { Height = -((points * 96 + 36) / 72); }
    int Size() const { return (-Height * 72 + 48) / 96; }
};

class TBitmap;
class TPicture;

// A drawing surface over pixels it does not own: a form's client area or a bitmap.
class TCanvas {
public:
    explicit TCanvas(SDL_Surface* surface = nullptr) : surface_(surface) {}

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

    // The colour of one pixel; clBlack outside the surface.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    int Width() const;
    int Height() const;
    SDL_Surface* Surface() const { return surface_; }
    void SetSurface(SDL_Surface* surface) { surface_ = surface; }
    // The area drawn on since the last call (empty when nothing was): what a form must show
    // again.
    TRect TakeChangedArea();

private:
    void MarkChanged(const TRect& area);

    SDL_Surface* surface_;
    TRect changed_;
};

// A bitmap in memory with its own canvas. Pixels are 32-bit, the format of every form.
class TBitmap {
public:
    TBitmap();
    // A bitmap of that size filled with its canvas's default brush colour, white.
    TBitmap(int width, int height);
    ~TBitmap();
    TBitmap(TBitmap&&) noexcept;
    TBitmap& operator=(TBitmap&&) noexcept;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const;
    int Height() const;
    // Resizes the bitmap; the new pixels are filled with the canvas brush colour.
    void SetSize(int width, int height);
    bool Empty() const { return surface_ == nullptr; }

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
    SDL_Surface* Surface() const { return surface_; }
    // Takes ownership of a surface already in the bitmap pixel format.
    void Adopt(SDL_Surface* surface);

private:
    SDL_Surface* surface_ = nullptr;
    TCanvas canvas_;
};

// A picture loaded from a file whose format is chosen by its extension: ".jpg"/".jpeg" as
// JPEG, ".bmp" as a Windows bitmap.
class TPicture {
public:
    // Loads a picture file; throws EFOpenError or EInvalidGraphic naming the file.
    void LoadFromFile(const std::string& path);
    // Loads picture bytes; extension chooses the format, name is used in error messages.
    void LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& extension,
                        const std::string& name);

    int Width() const { return bitmap_.Width(); }
    int Height() const { return bitmap_.Height(); }
    bool Empty() const { return bitmap_.Empty(); }
    const TBitmap& Bitmap() const { return bitmap_; }
    TBitmap& Bitmap() { return bitmap_; }

private:
    TBitmap bitmap_;
};
