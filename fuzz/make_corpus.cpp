// Writes the seed corpus of the fuzz targets into the folder given: small valid baseline and
// progressive JPEGs made with libjpeg, grey, colour, CMYK and YCCK, of every subsampling, with
// Huffman and arithmetic coding and with the slips some writers leave, and Windows bitmaps of
// every depth SDL reads, top-down and bottom-up, with the OS/2 header, RLE8 and RLE4 compressed.
//   make_corpus <folder>   creates <folder>/{jpeg,bmp,picture,iconsheet}/
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "JpegWriter.h"

#include <jpeglib.h>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t Colour(int x, int y) {
    return static_cast<std::uint32_t>(((x * 37) & 0xFF) << 16 | ((y * 53) & 0xFF) << 8 |
                                      (((x + y) * 29) & 0xFF));
}

// The side of the squares of one palette index: 1 for small pictures, a cell for icon sheets.
int indexSquare = 1;

// The palette index of a pixel for a depth of at most 8 bits.
unsigned Index(int x, int y, int bits) {
    return static_cast<unsigned>((x / indexSquare + y / indexSquare) % (1 << bits));
}

struct BmpKind {
    int bits;
    std::uint32_t compression; // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
    bool topDown;
    bool os2;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
};

// Pixel rows of a plain bitmap, bottom row first unless top-down.
Bytes PlainRows(const BmpKind& k, int w, int h) {
    Bytes rows;
    const std::size_t rowBytes = static_cast<std::size_t>((w * k.bits + 31) / 32 * 4);
    for (int i = 0; i < h; ++i) {
        const int y = k.topDown ? i : h - 1 - i;
        Bytes row(rowBytes, 0);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = Colour(x, y);
            const std::uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
            if (k.bits <= 8) {
                const unsigned index = Index(x, y, k.bits);
                const int bit = x * k.bits;
                row[static_cast<std::size_t>(bit / 8)] |=
                    static_cast<std::uint8_t>(index << (8 - k.bits - bit % 8));
            } else if (k.bits == 16) {
                const bool six = k.greenMask == 0x07E0;
                const std::uint32_t v = six ? (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)
                                            : (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
                row[static_cast<std::size_t>(2 * x)] = static_cast<std::uint8_t>(v);
                row[static_cast<std::size_t>(2 * x + 1)] = static_cast<std::uint8_t>(v >> 8);
            } else {
                const std::size_t at = static_cast<std::size_t>(x * k.bits / 8);
                row[at] = static_cast<std::uint8_t>(b);
                row[at + 1] = static_cast<std::uint8_t>(g);
                row[at + 2] = static_cast<std::uint8_t>(r);
            }
        }
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
}

// RLE8 or RLE4 data, bottom row first: runs of equal indices, one end-of-line per row.
Bytes RleRows(const BmpKind& k, int w, int h) {
    Bytes out;
    for (int y = h - 1; y >= 0; --y) {
        int x = 0;
        while (x < w) {
            const unsigned index = Index(x, y, k.bits);
            int run = 1;
            while (x + run < w && run < 255 && Index(x + run, y, k.bits) == index)
                ++run;
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(static_cast<std::uint8_t>(k.bits == 4 ? (index << 4 | index) : index));
            x += run;
        }
        out.push_back(0);
        out.push_back(0); // end of line
    }
    out.push_back(0);
    out.push_back(1); // end of bitmap
    return out;
}

Bytes Bmp(const BmpKind& k, int w, int h) {
    const bool rle = k.compression == 1 || k.compression == 2;
    const Bytes pixels = rle ? RleRows(k, w, h) : PlainRows(k, w, h);
    const std::uint32_t infoSize = k.os2 ? 12 : 40;
    const std::uint32_t masks = k.compression == 3 ? 12 : 0;
    const std::uint32_t colours = k.bits <= 8 ? (1u << k.bits) : 0;
    const std::uint32_t paletteBytes = colours * (k.os2 ? 3 : 4);
    const std::uint32_t offset = 14 + infoSize + masks + paletteBytes;

    Bytes b{'B', 'M'};
    Put32(b, offset + static_cast<std::uint32_t>(pixels.size()));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, infoSize);
    if (k.os2) {
        Put16(b, static_cast<std::uint32_t>(w));
        Put16(b, static_cast<std::uint32_t>(h));
        Put16(b, 1);
        Put16(b, static_cast<std::uint32_t>(k.bits));
    } else {
        Put32(b, static_cast<std::uint32_t>(w));
        Put32(b, static_cast<std::uint32_t>(k.topDown ? -h : h));
        Put16(b, 1);
        Put16(b, static_cast<std::uint32_t>(k.bits));
        Put32(b, k.compression);
        Put32(b, static_cast<std::uint32_t>(pixels.size()));
        Put32(b, 2835);
        Put32(b, 2835);
        Put32(b, colours);
        Put32(b, 0);
    }
    if (masks) {
        Put32(b, k.redMask);
        Put32(b, k.greenMask);
        Put32(b, k.blueMask);
    }
    for (std::uint32_t i = 0; i < colours; ++i) {
        const std::uint32_t c = Colour(static_cast<int>(i) * 7, static_cast<int>(i) * 3);
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
        b.push_back(static_cast<std::uint8_t>(c >> 16));
        if (!k.os2)
            b.push_back(0);
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    Set32(b, 2, static_cast<std::uint32_t>(b.size()));
    return b;
}

// Four-component pictures of print work: CMYK or YCCK, with Adobe's marker and inverted inks
// as Adobe's programs write them, or CMYK of plain inks without it.
enum class Inks { none, adobeCmyk, adobeYcck, plainCmyk };

struct JpegKind {
    bool progressive;
    bool grey;
    int quality;
    bool subsampled;
    unsigned restartRows;
    Inks inks = Inks::none;
    bool arithmetic = false;
    int lumaH = 0, lumaV = 0; // the luminance's sampling factors where not the default 2 x 2
    // Slips of some writers: the end marker left off, stray bytes before the first table.
    bool noEndMarker = false, strayBytes = false;
};

Bytes Jpeg(const JpegKind& k, int w, int h) {
    const bool four = k.inks != Inks::none;
    const int components = k.grey ? 1 : four ? 4 : 3;
    Bytes out = testjpeg::CompressJpeg(
        {w, h, components,
         k.grey ? JCS_GRAYSCALE
         : four ? JCS_CMYK
                : JCS_RGB},
        [&](jpeg_compress_struct& cinfo) {
            if (four) {
                jpeg_set_colorspace(&cinfo, k.inks == Inks::adobeYcck ? JCS_YCCK : JCS_CMYK);
                cinfo.write_Adobe_marker = k.inks == Inks::plainCmyk ? FALSE : TRUE;
            }
            jpeg_set_quality(&cinfo, k.quality, TRUE);
            if (!k.grey && !k.subsampled)
                for (int c = 0; c < cinfo.num_components; ++c)
                    cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
            if (k.lumaH != 0) {
                cinfo.comp_info[0].h_samp_factor = k.lumaH;
                cinfo.comp_info[0].v_samp_factor = k.lumaV;
            }
            cinfo.arith_code = k.arithmetic ? TRUE : FALSE;
            cinfo.restart_in_rows = static_cast<int>(k.restartRows);
            if (k.progressive)
                jpeg_simple_progression(&cinfo);
        },
        [&](int y, JSAMPLE* row) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t c = Colour(x, y);
                if (k.grey) {
                    row[static_cast<std::size_t>(x)] = static_cast<JSAMPLE>(c >> 8);
                } else if (four) {
                    const std::size_t at = static_cast<std::size_t>(4 * x);
                    row[at] = static_cast<JSAMPLE>(255 - (c >> 16));
                    row[at + 1] = static_cast<JSAMPLE>(255 - ((c >> 8) & 0xFF));
                    row[at + 2] = static_cast<JSAMPLE>(255 - (c & 0xFF));
                    row[at + 3] = static_cast<JSAMPLE>((x * y * 7) & 0xFF);
                } else {
                    row[static_cast<std::size_t>(3 * x)] = static_cast<JSAMPLE>(c >> 16);
                    row[static_cast<std::size_t>(3 * x + 1)] = static_cast<JSAMPLE>(c >> 8);
                    row[static_cast<std::size_t>(3 * x + 2)] = static_cast<JSAMPLE>(c);
                }
            }
        });
    if (k.noEndMarker)
        out.resize(out.size() - 2);
    if (k.strayBytes)
        for (std::size_t at = 2; at + 1 < out.size(); ++at)
            if (out[at] == 0xFF && out[at + 1] == 0xDB) {
                out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), {0x42, 0x42, 0x42});
                break;
            }
    return out;
}

void Write(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];

    const struct {
        const char* name;
        BmpKind kind;
    } bmps[] = {
        {"1bit", {1, 0, false, false}},
        {"1bit-topdown", {1, 0, true, false}},
        {"4bit", {4, 0, false, false}},
        {"4bit-topdown", {4, 0, true, false}},
        {"8bit", {8, 0, false, false}},
        {"8bit-topdown", {8, 0, true, false}},
        {"16bit-555", {16, 0, false, false}},
        {"16bit-555-fields", {16, 3, false, false, 0x7C00, 0x03E0, 0x001F}},
        {"16bit-565-fields", {16, 3, false, false, 0xF800, 0x07E0, 0x001F}},
        {"16bit-565-topdown", {16, 3, true, false, 0xF800, 0x07E0, 0x001F}},
        {"24bit", {24, 0, false, false}},
        {"24bit-topdown", {24, 0, true, false}},
        {"32bit", {32, 0, false, false}},
        {"32bit-fields", {32, 3, false, false, 0x00FF0000, 0x0000FF00, 0x000000FF}},
        {"32bit-topdown", {32, 0, true, false}},
        {"os2-24bit", {24, 0, false, true}},
        {"os2-8bit", {8, 0, false, true}},
        {"os2-1bit", {1, 0, false, true}},
        {"rle8", {8, 1, false, false}},
        {"rle4", {4, 2, false, false}},
    };
    for (const auto& b : bmps) {
        const Bytes bytes = Bmp(b.kind, 13, 7);
        Write(out / "bmp" / (std::string(b.name) + ".bmp"), bytes);
        Bytes prefixed{3}; // the picture target's ".bmp"
        prefixed.insert(prefixed.end(), bytes.begin(), bytes.end());
        Write(out / "picture" / (std::string(b.name) + ".bmp"), prefixed);
    }
    // Icon sheets: a full 10 x 8 grid of 50-pixel cells, compressed to stay small, and sheets
    // smaller than the grid, whose outer cells lie beyond their edge.
    indexSquare = 50;
    Write(out / "iconsheet" / "full-rle8.bmp", Bmp({8, 1, false, false}, 500, 400));
    Write(out / "iconsheet" / "full-rle4.bmp", Bmp({4, 2, false, false}, 500, 400));
    indexSquare = 1;
    Write(out / "iconsheet" / "small-24bit.bmp", Bmp({24, 0, false, false}, 120, 60));
    Write(out / "iconsheet" / "small-8bit-topdown.bmp", Bmp({8, 0, true, false}, 75, 110));

    const struct {
        const char* name;
        JpegKind kind;
    } jpegs[] = {
        {"baseline", {false, false, 75, true, 0}},
        {"baseline-444", {false, false, 90, false, 0}},
        {"baseline-grey", {false, true, 50, false, 0}},
        {"baseline-restarts", {false, false, 75, true, 1}},
        {"progressive", {true, false, 75, true, 0}},
        {"progressive-grey", {true, true, 60, false, 0}},
        {"progressive-444", {true, false, 85, false, 1}},
        {"baseline-cmyk-adobe", {false, false, 90, false, 0, Inks::adobeCmyk}},
        {"baseline-ycck-adobe", {false, false, 75, true, 0, Inks::adobeYcck}},
        {"baseline-cmyk-plain", {false, false, 75, false, 0, Inks::plainCmyk}},
        {"progressive-ycck-adobe", {true, false, 80, true, 1, Inks::adobeYcck}},
        {"baseline-422", {false, false, 85, true, 0, Inks::none, false, 2, 1}},
        {"baseline-440", {false, false, 85, true, 0, Inks::none, false, 1, 2}},
        {"baseline-411", {false, false, 85, true, 0, Inks::none, false, 4, 1}},
        {"arithmetic", {false, false, 80, true, 0, Inks::none, true}},
        {"arithmetic-progressive-444", {true, false, 90, false, 1, Inks::none, true}},
        {"progressive-no-end-marker", {true, false, 80, true, 0, Inks::none, false, 0, 0, true}},
        {"baseline-stray-bytes", {false, false, 80, true, 0, Inks::none, false, 0, 0, false, true}},
    };
    for (const auto& j : jpegs) {
        const Bytes bytes = Jpeg(j.kind, 21, 13);
        Write(out / "jpeg" / (std::string(j.name) + ".jpg"), bytes);
        Bytes prefixed{0}; // the picture target's ".jpg"
        prefixed.insert(prefixed.end(), bytes.begin(), bytes.end());
        Write(out / "picture" / (std::string(j.name) + ".jpg"), prefixed);
    }
    return 0;
}
