// JPEG fixtures written with libjpeg: four-component pictures of known inks, as print work
// gives them, in a grid of flat cells large enough that coding errors stay small inside each.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "JpegWriter.h"

#include <jpeglib.h>

namespace testjpeg {

// One pixel's inks: 0 for none, 255 for full cover.
struct Inks {
    std::uint8_t c, m, y, k;
};

// Inks and the colour (0xRRGGBB) they show on screen.
struct InkSample {
    const char* name;
    Inks inks;
    std::uint32_t rgb;
};

// The cells of the grid, left to right, then top to bottom: 4 x 2.
inline const std::vector<InkSample>& InkSamples() {
    static const std::vector<InkSample> samples{
        {"red", {0, 255, 255, 0}, 0xFF0000},
        {"green", {255, 0, 255, 0}, 0x00FF00},
        {"blue", {255, 255, 0, 0}, 0x0000FF},
        {"white", {0, 0, 0, 0}, 0xFFFFFF},
        {"black", {0, 0, 0, 255}, 0x000000},
        {"mid grey", {0, 0, 0, 127}, 0x808080},
        // Each ink and black together: 191 is the light a quarter of black lets through, 95
        // what half of magenta leaves of it.
        {"brown", {0, 128, 255, 64}, 0xBF5F00},
        {"cyan", {255, 0, 0, 0}, 0x00FFFF},
    };
    return samples;
}

inline constexpr int GridColumns = 4, GridRows = 2;

// The cell of InkSamples() that pixel (x, y) of a width x height grid lies in.
inline std::size_t CellAt(int x, int y, int width, int height) {
    return static_cast<std::size_t>(y * GridRows / height * GridColumns + x * GridColumns / width);
}

// The centre of cell i of a width x height grid.
inline std::pair<int, int> CellCentre(std::size_t i, int width, int height) {
    const int column = static_cast<int>(i) % GridColumns, row = static_cast<int>(i) / GridColumns;
    return {(2 * column + 1) * width / (2 * GridColumns), (2 * row + 1) * height / (2 * GridRows)};
}

// The bytes of a width x height JPEG of InkSamples() in a grid, coded as coded (JCS_CMYK or
// JCS_YCCK) at the highest quality. With adobe the file carries Adobe's marker and stores the
// inks inverted, as Adobe's programs do; without it, it stores the inks themselves.
inline std::vector<std::uint8_t> InkGridJpeg(int width, int height, J_COLOR_SPACE coded, bool adobe,
                                             bool progressive = false) {
    if (!adobe && coded != JCS_CMYK)
        throw std::invalid_argument("only Adobe's marker tells a YCCK picture from CMYK");
    return CompressJpeg(
        {width, height, 4, JCS_CMYK},
        [&](jpeg_compress_struct& cinfo) {
            jpeg_set_colorspace(&cinfo, coded);
            cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
            jpeg_set_quality(&cinfo, 100, TRUE);
            if (progressive)
                jpeg_simple_progression(&cinfo);
        },
        [&](int y, JSAMPLE* row) {
            for (int x = 0; x < width; ++x) {
                const Inks i = InkSamples()[CellAt(x, y, width, height)].inks;
                const std::uint8_t stored[] = {i.c, i.m, i.y, i.k};
                for (std::size_t n = 0; n < 4; ++n)
                    row[4 * static_cast<std::size_t>(x) + n] =
                        static_cast<JSAMPLE>(adobe ? 255 - stored[n] : stored[n]);
            }
        });
}

// The JPEG with the precision of its frame header set to 12 bits a sample.
inline std::vector<std::uint8_t> AsTwelveBit(std::vector<std::uint8_t> jpeg) {
    for (std::size_t at = 2; at + 4 < jpeg.size() && jpeg[at] == 0xFF;
         at += 2 + (static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3])) {
        if (jpeg[at + 1] >= 0xC0 && jpeg[at + 1] <= 0xC2) {
            jpeg[at + 4] = 12;
            return jpeg;
        }
    }
    throw std::invalid_argument("no frame header");
}

} // namespace testjpeg
