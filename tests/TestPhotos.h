// JPEG fixtures of the kinds cameras, phones and editors write, made with libjpeg: any size up
// to the limits, any subsampling, baseline, progressive or arithmetic-coded, with restart
// markers, and the slips some writers leave (no end marker, stray bytes before a marker).
// The picture is a grid of flat colour cells, so what shows can be checked at the cells' centres.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "JpegWriter.h"

#include <jpeglib.h>

namespace testphotos {

// The cells' colours (0xRRGGBB), left to right and top to bottom, in a grid of 4 x 2.
inline const std::vector<std::uint32_t>& CellColours() {
    static const std::vector<std::uint32_t> colours{0xE02020, 0x20C040, 0x2040E0, 0xF0F0F0,
                                                    0x202020, 0x808080, 0xC08020, 0x20C0C0};
    return colours;
}

// The colour of the cell pixel (x, y) of a width x height grid lies in.
inline std::uint32_t CellColour(int x, int y, int width, int height) {
    return CellColours()[static_cast<std::size_t>(static_cast<std::int64_t>(y) * 2 / height * 4 +
                                                  static_cast<std::int64_t>(x) * 4 / width)];
}

struct Photo {
    const char* name;
    int width, height;
    // Sampling factors of the luminance (the chroma components are 1 x 1); 0 for a grey picture.
    int h = 2, v = 2;
    bool progressive = false;
    bool arithmetic = false;
    int restartRows = 0; // a restart marker every this many MCU rows
};

// The bytes of photo, coded at quality 90.
inline std::vector<std::uint8_t> PhotoJpeg(const Photo& photo) {
    const bool grey = photo.h == 0;
    return testjpeg::CompressJpeg(
        {photo.width, photo.height, grey ? 1 : 3, grey ? JCS_GRAYSCALE : JCS_RGB},
        [&](jpeg_compress_struct& cinfo) {
            jpeg_set_quality(&cinfo, 90, TRUE);
            if (!grey) {
                cinfo.comp_info[0].h_samp_factor = photo.h;
                cinfo.comp_info[0].v_samp_factor = photo.v;
            }
            cinfo.arith_code = photo.arithmetic ? TRUE : FALSE;
            cinfo.restart_in_rows = photo.restartRows;
            if (photo.progressive)
                jpeg_simple_progression(&cinfo);
        },
        [&](int y, JSAMPLE* row) {
            for (int x = 0; x < photo.width; ++x) {
                const std::uint32_t c = CellColour(x, y, photo.width, photo.height);
                if (grey) {
                    row[static_cast<std::size_t>(x)] = static_cast<JSAMPLE>(c & 0xFF);
                    continue;
                }
                row[3 * static_cast<std::size_t>(x)] = static_cast<JSAMPLE>(c >> 16);
                row[3 * static_cast<std::size_t>(x) + 1] = static_cast<JSAMPLE>(c >> 8);
                row[3 * static_cast<std::size_t>(x) + 2] = static_cast<JSAMPLE>(c);
            }
        });
}

// The JPEG without its end marker, as some writers and cut-short copies leave it.
inline std::vector<std::uint8_t> WithoutEndMarker(std::vector<std::uint8_t> jpeg) {
    if (jpeg.size() >= 2 && jpeg[jpeg.size() - 2] == 0xFF && jpeg.back() == 0xD9)
        jpeg.resize(jpeg.size() - 2);
    return jpeg;
}

// The JPEG with count stray bytes before its first quantisation table's marker.
inline std::vector<std::uint8_t> WithStrayBytes(std::vector<std::uint8_t> jpeg, int count) {
    for (std::size_t at = 2; at + 1 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDB) {
            jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at),
                        static_cast<std::size_t>(count), std::uint8_t{0x42});
            break;
        }
    return jpeg;
}

} // namespace testphotos
