// The toolkit's value types: colours, points, rectangles, brushes, fonts and cursors. Plain data
// that every other part of the toolkit and the game share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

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
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    // True when every point of other lies in this rectangle; an empty one lies anywhere.
    bool Contains(const TRect& other) const {
        return other.Empty() || (other.Left >= Left && other.Top >= Top && other.Right <= Right &&
                                 other.Bottom <= Bottom);
    }
    // The same rectangle moved by (dx, dy).
    TRect Offset(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    bool operator==(const TRect&) const = default;
};

inline TRect Rect(int left, int top, int right, int bottom) {
    return {left, top, right, bottom};
}

// The smallest rectangle holding both; an empty one adds nothing.
inline TRect UnionRect(const TRect& a, const TRect& b) {
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

// The part both rectangles share; empty when they do not meet.
inline TRect IntersectRect(const TRect& a, const TRect& b) {
    const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                  std::min(a.Bottom, b.Bottom)};
    return r.Empty() ? TRect{} : r;
}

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

// The mouse pointer's look over a control.
enum class TCursor { crDefault, crHandPoint };

// A key that went down, named where the toolkit's users tell it apart; every other key is
// Other. TKey::None is a key already taken.
enum class TKey { None, Other, Tab, Enter, Space, Escape, Left, Right, Up, Down };
