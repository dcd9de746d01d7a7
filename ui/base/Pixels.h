// Pixels as every room keeps them: the canvas format, 32-bit words 0x00RRGGBB (the top byte
// unused) row after row, and coverage masks, a byte a pixel, for text. Plain memory: who owns it
// is the holder's business.
#pragma once

#include "base/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Rows of canvas-format pixels in memory that someone else owns.
struct PixelRows {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    // Bytes from the start of one row to the start of the next.
    std::ptrdiff_t pitch = 0;

    std::uint32_t* Row(int y) const {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) +
                                                y * pitch);
    }
    TRect Bounds() const { return {0, 0, width, height}; }
};

// How much of each pixel text covers, from 0 (none) to 255 (all), row after row with no gaps.
struct Coverage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;

    std::uint8_t* Row(int y) { return alpha.data() + static_cast<std::size_t>(y) * width; }
    const std::uint8_t* Row(int y) const {
        return alpha.data() + static_cast<std::size_t>(y) * width;
    }
};

// Fills the part of area inside the rows with color. One row is filled pixel by pixel and the
// others are copies of it, which libc does fastest; plain stores keep the pixels in the cache for
// what is drawn next.
void FillPixels(const PixelRows& rows, const TRect& area, std::uint32_t color);

// Copies the rectangle of from with its corner at fromCorner, as large as area, onto area of to;
// both must lie inside their rows. Nothing is copied where from and to are the same pixels.
void CopyPixels(const PixelRows& from, TPoint fromCorner, const PixelRows& to, const TRect& area);
