// The one way the tests and the fuzz corpus write JPEG files with libjpeg: the compressor's
// set-up, its memory destination and its clean-up, around the settings and the samples each
// fixture chooses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace testjpeg {

// What a fixture asks of a picture: its size and the samples it hands over.
struct JpegInput {
    int width = 0, height = 0;
    // Samples per pixel and what they mean: 1 with JCS_GRAYSCALE, 3 with JCS_RGB, 4 with JCS_CMYK.
    int components = 3;
    J_COLOR_SPACE colourSpace = JCS_RGB;
};

// The bytes of a JPEG of input. configure sets the coding (quality, colour space, sampling,
// progression, scans, restarts) after libjpeg's defaults; fillRow writes the samples of row y,
// width * components of them.
inline std::vector<std::uint8_t>
CompressJpeg(const JpegInput& input, const std::function<void(jpeg_compress_struct&)>& configure,
             const std::function<void(int y, JSAMPLE* row)>& fillRow) {
    // Holds the compressor and its memory destination, and lets both go however it ends.
    struct Compressor {
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr jerr{};
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        Compressor() {
            cinfo.err = jpeg_std_error(&jerr);
            jpeg_create_compress(&cinfo);
            jpeg_mem_dest(&cinfo, &buffer, &size);
        }
        ~Compressor() {
            jpeg_destroy_compress(&cinfo);
            std::free(buffer);
        }
        Compressor(const Compressor&) = delete;
        Compressor& operator=(const Compressor&) = delete;
    } c;
    c.cinfo.image_width = static_cast<JDIMENSION>(input.width);
    c.cinfo.image_height = static_cast<JDIMENSION>(input.height);
    c.cinfo.input_components = input.components;
    c.cinfo.in_color_space = input.colourSpace;
    jpeg_set_defaults(&c.cinfo);
    if (configure)
        configure(c.cinfo);
    jpeg_start_compress(&c.cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(input.width) *
                             static_cast<std::size_t>(input.components));
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        fillRow(static_cast<int>(c.cinfo.next_scanline), row.data());
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c.cinfo, rows, 1);
    }
    jpeg_finish_compress(&c.cinfo);
    return std::vector<std::uint8_t>(c.buffer, c.buffer + c.size);
}

} // namespace testjpeg
