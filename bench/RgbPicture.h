// Pictures decoded to 8-bit RGB with libjpeg and colours compared within a tolerance: what the
// screen readers compare the screen with, and the least decode the paints are measured against.
#pragma once

#include <cstdio> // jpeglib.h takes FILE as declared
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace rgbpicture {

// The largest difference of a colour channel still matching.
constexpr int Tolerance = 8;

struct Rgb {
    int r, g, b;
};

// Whether no channel of the two colours differs by more than Tolerance.
inline bool Close(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) <= Tolerance && std::abs(a.g - b.g) <= Tolerance &&
           std::abs(a.b - b.b) <= Tolerance;
}

// A picture decoded to RGB, row after row.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    Rgb At(int x, int y) const {
        const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// The bytes of a file, none when it cannot be read.
inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the bytes begin as a JPEG file does.
inline bool LooksLikeJpeg(const std::vector<unsigned char>& data) {
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8;
}

// The least libjpeg decode: memory source, RGB out, one row at a time into one buffer. The bytes
// must be a JPEG file that libjpeg reads: on any other its default error handler ends the program.
inline Picture DecodeJpeg(const std::vector<unsigned char>& data) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Picture picture;
    picture.width = static_cast<int>(cinfo.output_width);
    picture.height = static_cast<int>(cinfo.output_height);
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row =
            &picture.pixels[static_cast<std::size_t>(cinfo.output_scanline) * picture.width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return picture;
}

} // namespace rgbpicture
