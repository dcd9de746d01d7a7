// Checks the shipped pictures in Dis/ and screens/res/ against what the screens expect of them:
// presence, file format, size, progressive encoding, the icon sheet's key colours and the
// places of the task background the game draws on; and the program's icons: the window icon
// with its alpha channel and the Windows icon in every size.
#include "Geometry.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;

std::string repo(const std::string& rel) {
    return std::string(COUNT_SOURCE_DIR) + "/" + rel;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb; // top-down rows, 3 bytes a pixel

    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

int channel_diff(const uint8_t* a, const uint8_t* b) {
    int m = 0;
    for (int k = 0; k < 3; ++k)
        m = std::max(m, std::abs(a[k] - b[k]));
    return m;
}

// ---- JPEG ----

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpeg_fail(j_common_ptr ci) {
    std::longjmp(reinterpret_cast<JpegError*>(ci->err)->jump, 1);
}

struct JpegInfo {
    int w, h;
    bool progressive;
};

// Reads the header only, or decodes the whole picture when `pixels` is given.
std::optional<JpegInfo> read_jpeg(const std::string& path, Image* pixels = nullptr) {
    std::vector<uint8_t> data = read_bytes(path);
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return std::nullopt;
    jpeg_decompress_struct ci;
    JpegError err;
    ci.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&ci);
        return std::nullopt;
    }
    jpeg_create_decompress(&ci);
    jpeg_mem_src(&ci, data.data(), data.size());
    jpeg_read_header(&ci, TRUE);
    JpegInfo info{static_cast<int>(ci.image_width), static_cast<int>(ci.image_height),
                  ci.progressive_mode != 0};
    if (pixels) {
        ci.out_color_space = JCS_RGB;
        jpeg_start_decompress(&ci);
        pixels->w = ci.output_width;
        pixels->h = ci.output_height;
        pixels->rgb.resize(static_cast<size_t>(pixels->w) * pixels->h * 3);
        while (ci.output_scanline < ci.output_height) {
            JSAMPROW row = &pixels->rgb[static_cast<size_t>(ci.output_scanline) * pixels->w * 3];
            jpeg_read_scanlines(&ci, &row, 1);
        }
        jpeg_finish_decompress(&ci);
    }
    jpeg_destroy_decompress(&ci);
    return info;
}

// ---- BMP ----

uint32_t le(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | b[at + i];
    return v;
}

// Parses a 24-bit uncompressed BMP with a BITMAPINFOHEADER; fails the test otherwise.
std::optional<Image> read_bmp(const std::string& path) {
    std::vector<uint8_t> b = read_bytes(path);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
        ADD_FAILURE() << path << ": not a BMP";
        return std::nullopt;
    }
    uint32_t offset = le(b, 10, 4), header = le(b, 14, 4);
    int32_t w = static_cast<int32_t>(le(b, 18, 4)), h = static_cast<int32_t>(le(b, 22, 4));
    uint32_t bpp = le(b, 28, 2), compression = le(b, 30, 4);
    EXPECT_EQ(header, 40u) << path << ": info header";
    EXPECT_EQ(bpp, 24u) << path << ": bits per pixel";
    EXPECT_EQ(compression, 0u) << path << ": compression";
    if (header != 40 || bpp != 24 || compression != 0 || w <= 0 || h == 0)
        return std::nullopt;
    bool bottom_up = h > 0;
    int rows = bottom_up ? h : -h;
    size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
    if (b.size() < offset + stride * rows) {
        ADD_FAILURE() << path << ": pixel data cut short";
        return std::nullopt;
    }
    Image img{w, rows, {}};
    img.rgb.resize(static_cast<size_t>(w) * rows * 3);
    for (int y = 0; y < rows; ++y) {
        size_t src = offset + stride * (bottom_up ? rows - 1 - y : y);
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                img.rgb[(static_cast<size_t>(y) * w + x) * 3 + k] = b[src + x * 3 + (2 - k)];
    }
    return img;
}

const char* const THEMES[] = {"avto", "avia", "flot", "vert", "tank", "pars", "robo", "mult"};

// ---- files, formats and sizes ----

struct JpegCase {
    const char* path;
    int w, h;
    enum { ANY, BASELINE, PROGRESSIVE } coding;
};

const JpegCase JPEGS[] = {
    {"Dis/main/main.jpg", 800, 600, JpegCase::BASELINE},
    {"Dis/main/2.jpg", 800, 600, JpegCase::ANY},
    {"screens/res/mainUnit/Imgavto.jpg", 69, 52, JpegCase::PROGRESSIVE},
    {"screens/res/mainUnit/Imgavia.jpg", 69, 52, JpegCase::PROGRESSIVE},
    {"screens/res/mainUnit/Imgflot.jpg", 69, 52, JpegCase::PROGRESSIVE},
    {"screens/res/mainUnit/Imgvert.jpg", 69, 52, JpegCase::PROGRESSIVE},
    {"screens/res/mainUnit/Imgpars.jpg", 69, 52, JpegCase::PROGRESSIVE},
    {"screens/res/mainUnit/Imgrobo.jpg", 69, 52, JpegCase::PROGRESSIVE},
    {"screens/res/mainUnit/Imgmult.jpg", 69, 52, JpegCase::PROGRESSIVE},
};

TEST(Artwork, JpegPicturesHaveTheirSizeAndCoding) {
    for (const JpegCase& c : JPEGS) {
        SCOPED_TRACE(c.path);
        auto info = read_jpeg(repo(c.path));
        ASSERT_TRUE(info) << "missing or not a JPEG";
        EXPECT_EQ(info->w, c.w);
        EXPECT_EQ(info->h, c.h);
        if (c.coding == JpegCase::PROGRESSIVE) {
            EXPECT_TRUE(info->progressive);
        }
        if (c.coding == JpegCase::BASELINE) {
            EXPECT_FALSE(info->progressive);
        }
    }
}

struct BmpCase {
    const char* path;
    int w, h;
};

const BmpCase BMPS[] = {
    {"Dis/main/up5.bmp", 48, 50},
    {"Dis/main/dn5.bmp", 48, 50},
    {"Dis/main/up10.bmp", 48, 50},
    {"Dis/main/dn10.bmp", 48, 50},
    {"Dis/main/plup.bmp", 50, 55},
    {"Dis/main/pldn.bmp", 50, 55},
    {"Dis/main/exup.bmp", 48, 55},
    {"Dis/main/exdn.bmp", 48, 55},
    {"Dis/main/zexitup.bmp", 42, 48},
    {"Dis/main/zexitdn.bmp", 42, 48},
    {"Dis/main/icons.bmp", 500, 400},
    {"screens/res/mainUnit/Imgtank.bmp", 69, 52},
    {"screens/res/mainUnit/Imgfonar.bmp", 10, 5},
    {"screens/res/mainUnit/Img5.bmp", 48, 52},
    {"screens/res/mainUnit/Img10.bmp", 48, 52},
    {"screens/res/mainUnit/Imgplay.bmp", 50, 55},
    {"screens/res/mainUnit/Imgexit.bmp", 48, 55},
    {"screens/res/Unit2/Imgexit.bmp", 42, 48},
};

TEST(Artwork, BitmapsAre24BitUncompressedOfTheirSize) {
    for (const BmpCase& c : BMPS) {
        SCOPED_TRACE(c.path);
        auto img = read_bmp(repo(c.path));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->w, c.w);
        EXPECT_EQ(img->h, c.h);
    }
}

TEST(Artwork, PatchCoversTheNumbersSixToTen) {
    // Drawn at its corner, over the zones of 6 to 10, within the screen.
    const TPoint at = geometry::HighNumbersPatch;
    auto info = read_jpeg(repo("Dis/main/zapl.jpg"));
    ASSERT_TRUE(info) << "zapl.jpg missing or not a JPEG";
    EXPECT_LE(at.X, geometry::AnswerZone(6).Left);
    EXPECT_LE(at.Y, geometry::AnswerZone(6).Top);
    EXPECT_GE(at.X + info->w, geometry::AnswerZone(10).Right);
    EXPECT_GE(at.Y + info->h, geometry::AnswerZone(10).Bottom);
    EXPECT_LE(at.X + info->w, geometry::ScreenWidth);
    EXPECT_LE(at.Y + info->h, geometry::ScreenHeight);
}

TEST(Artwork, ThemeFoldersHoldPicturesNumberedWithoutGaps) {
    for (const char* theme : THEMES) {
        SCOPED_TRACE(theme);
        fs::path dir = repo(std::string("Dis/") + theme);
        ASSERT_TRUE(fs::is_directory(dir));
        std::set<int> numbers;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            if (e.path().extension() != ".jpg")
                continue;
            std::string stem = e.path().stem().string();
            bool plain = !stem.empty() && stem[0] != '0' &&
                         stem.find_first_not_of("0123456789") == std::string::npos;
            ASSERT_TRUE(plain) << name << " is not named by a number";
            numbers.insert(std::stoi(stem));
        }
        ASSERT_GE(numbers.size(), 12u);
        EXPECT_EQ(*numbers.begin(), 1);
        EXPECT_EQ(*numbers.rbegin(), static_cast<int>(numbers.size())) << "gap in numbering";
        for (int n : numbers) {
            std::string rel = std::string("Dis/") + theme + "/" + std::to_string(n) + ".jpg";
            SCOPED_TRACE(rel);
            auto info = read_jpeg(repo(rel));
            ASSERT_TRUE(info) << "not a JPEG";
            EXPECT_EQ(info->w, 800);
            EXPECT_EQ(info->h, 600);
            EXPECT_FALSE(info->progressive);
        }
    }
}

// ---- pixels the game relies on ----

TEST(Artwork, ThemeMarkerIsAGreenBarInAGreyFrame) {
    auto img = read_bmp(repo("screens/res/mainUnit/Imgfonar.bmp"));
    ASSERT_TRUE(img);
    ASSERT_EQ(img->w, 10);
    ASSERT_EQ(img->h, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) {
            bool frame = x == 0 || y == 0 || x == 9 || y == 4;
            const uint8_t* p = img->at(x, y);
            std::vector<int> want =
                frame ? std::vector<int>{192, 192, 192} : std::vector<int>{0, 255, 0};
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), want) << "at " << x << "," << y;
        }
}

TEST(Artwork, IconCellsHaveAPlainKeyBackgroundAndAnObject) {
    auto img = read_bmp(repo("Dis/main/icons.bmp"));
    ASSERT_TRUE(img);
    ASSERT_EQ(img->w, 500);
    ASSERT_EQ(img->h, 400);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 10; ++c) {
            SCOPED_TRACE("cell " + std::to_string(c) + "," + std::to_string(r));
            int x0 = c * 50, y0 = r * 50;
            const uint8_t* key = img->at(x0, y0 + 49);
            int keyed = 0, shown = 0, border_off = 0;
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 50; ++x) {
                    bool is_key = channel_diff(img->at(x0 + x, y0 + y), key) == 0;
                    bool border = x == 0 || y == 0 || x == 49 || y == 49;
                    if (border && !is_key)
                        ++border_off;
                    (is_key ? keyed : shown)++;
                }
            EXPECT_EQ(border_off, 0) << "key colour not uniform along the border";
            EXPECT_GT(keyed, 0);
            // A recognisable object covers a good part of its cell.
            EXPECT_GE(shown, 250);
        }
}

struct LookPair {
    const char* dn;      // not-chosen look loaded from Dis/main
    const char* builtin; // picture built into the screen
};

const LookPair BUILTIN_LOOKS[] = {
    {"Dis/main/dn5.bmp", "screens/res/mainUnit/Img5.bmp"},
    {"Dis/main/dn10.bmp", "screens/res/mainUnit/Img10.bmp"},
    {"Dis/main/pldn.bmp", "screens/res/mainUnit/Imgplay.bmp"},
    {"Dis/main/exdn.bmp", "screens/res/mainUnit/Imgexit.bmp"},
    {"Dis/main/zexitdn.bmp", "screens/res/Unit2/Imgexit.bmp"},
};

TEST(Artwork, NotLitLooksMatchTheBuiltInPictures) {
    for (const LookPair& p : BUILTIN_LOOKS) {
        SCOPED_TRACE(p.dn);
        auto dn = read_bmp(repo(p.dn));
        auto builtin = read_bmp(repo(p.builtin));
        ASSERT_TRUE(dn && builtin);
        ASSERT_EQ(dn->w, builtin->w);
        ASSERT_LE(dn->h, builtin->h); // the control shows the built-in picture cut to its size
        long total = 0;
        for (int y = 0; y < dn->h; ++y)
            for (int x = 0; x < dn->w; ++x)
                total += channel_diff(dn->at(x, y), builtin->at(x, y));
        EXPECT_LE(static_cast<double>(total) / (dn->w * dn->h), 2.0);
    }
}

const std::pair<const char*, const char*> LIT_LOOKS[] = {
    {"Dis/main/up5.bmp", "Dis/main/dn5.bmp"},         {"Dis/main/up10.bmp", "Dis/main/dn10.bmp"},
    {"Dis/main/plup.bmp", "Dis/main/pldn.bmp"},       {"Dis/main/exup.bmp", "Dis/main/exdn.bmp"},
    {"Dis/main/zexitup.bmp", "Dis/main/zexitdn.bmp"},
};

TEST(Artwork, LitLooksVisiblyDifferFromNotLit) {
    for (auto [up_path, dn_path] : LIT_LOOKS) {
        SCOPED_TRACE(up_path);
        auto up = read_bmp(repo(up_path));
        auto dn = read_bmp(repo(dn_path));
        ASSERT_TRUE(up && dn);
        ASSERT_EQ(up->w, dn->w);
        ASSERT_EQ(up->h, dn->h);
        int changed = 0;
        for (int y = 0; y < up->h; ++y)
            for (int x = 0; x < up->w; ++x)
                changed += channel_diff(up->at(x, y), dn->at(x, y)) > 40;
        EXPECT_GE(changed, up->w * up->h / 10);
    }
}

TEST(Artwork, TaskBackgroundLeavesItsWorkingAreasClear) {
    Image bg;
    ASSERT_TRUE(read_jpeg(repo("Dis/main/2.jpg"), &bg));
    // The objects stand on one plain colour: the icons' edges are blended towards it.
    const uint8_t* field = bg.at(75, 65);
    int worst = 0;
    for (int y = 60; y <= 320; ++y)
        for (int x = 70; x <= 480; ++x)
            worst = std::max(worst, channel_diff(bg.at(x, y), field));
    EXPECT_LE(worst, 8) << "object field is not one plain colour";
    // The black error word is written on a light area.
    int darkest = 255;
    const TRect area = geometry::ErrorArea;
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x) {
            const uint8_t* p = bg.at(x, y);
            darkest = std::min(darkest, (p[0] * 3 + p[1] * 6 + p[2]) / 10);
        }
    EXPECT_GE(darkest, 170) << "error word area is not light";
}

TEST(Artwork, PatchBlendsIntoTheTaskBackgroundAndHidesTheNumbers) {
    Image bg, patch;
    ASSERT_TRUE(read_jpeg(repo("Dis/main/2.jpg"), &bg));
    ASSERT_TRUE(read_jpeg(repo("Dis/main/zapl.jpg"), &patch));
    const TPoint at = geometry::HighNumbersPatch;
    ASSERT_LE(at.X + patch.w, bg.w);
    ASSERT_LE(at.Y + patch.h, bg.h);
    // Along its edge the patch shows what the background has there.
    long edge = 0, edge_n = 0;
    for (int y = 0; y < patch.h; ++y)
        for (int x = 0; x < patch.w; ++x)
            if (x == 0 || y == 0 || x == patch.w - 1 || y == patch.h - 1) {
                edge += channel_diff(patch.at(x, y), bg.at(at.X + x, at.Y + y));
                ++edge_n;
            }
    EXPECT_LE(static_cast<double>(edge) / static_cast<double>(edge_n), 6.0);
    // Over every zone of 6..10 it differs from the background, which shows a number there.
    for (int i = 6; i <= 10; ++i) {
        SCOPED_TRACE("zone " + std::to_string(i));
        const TRect zone = geometry::AnswerZone(i);
        int changed = 0;
        for (int y = zone.Top; y < zone.Bottom; ++y)
            for (int x = zone.Left; x < zone.Right; ++x)
                changed += channel_diff(patch.at(x - at.X, y - at.Y), bg.at(x, y)) > 60;
        EXPECT_GE(changed, zone.Width() * zone.Height() / 10);
    }
}

// ---- the program's icons ----

// The pixels of a 32-bit bottom-up DIB of n x n, as blue, green, red, alpha, top row first.
std::vector<uint8_t> bgra_rows_top_down(const std::vector<uint8_t>& b, size_t at, int n) {
    std::vector<uint8_t> rows;
    for (int y = n - 1; y >= 0; --y)
        rows.insert(rows.end(), b.begin() + at + static_cast<size_t>(y) * n * 4,
                    b.begin() + at + static_cast<size_t>(y + 1) * n * 4);
    return rows;
}

// The window icon as SDL_LoadBMP reads it with alpha: a BITMAPV4 or V5 header, 32 bits in
// BI_BITFIELDS with an alpha mask; returns its pixels.
std::optional<std::vector<uint8_t>> read_window_icon(const std::string& path) {
    std::vector<uint8_t> b = read_bytes(path);
    if (b.size() < 14 + 108 || b[0] != 'B' || b[1] != 'M') {
        ADD_FAILURE() << path << ": not a BMP";
        return std::nullopt;
    }
    const uint32_t offset = le(b, 10, 4), header = le(b, 14, 4);
    EXPECT_TRUE(header == 108 || header == 124) << "info header of " << header << " bytes";
    EXPECT_EQ(le(b, 18, 4), 64u) << "width";
    EXPECT_EQ(le(b, 22, 4), 64u) << "height, rows bottom-up";
    EXPECT_EQ(le(b, 28, 2), 32u) << "bits per pixel";
    EXPECT_EQ(le(b, 30, 4), 3u) << "BI_BITFIELDS";
    const uint32_t masks[4] = {le(b, 54, 4), le(b, 58, 4), le(b, 62, 4), le(b, 66, 4)};
    EXPECT_EQ(masks[0], 0x00FF0000u) << "red mask";
    EXPECT_EQ(masks[1], 0x0000FF00u) << "green mask";
    EXPECT_EQ(masks[2], 0x000000FFu) << "blue mask";
    EXPECT_EQ(masks[3], 0xFF000000u) << "alpha mask";
    if (testing::Test::HasFailure() || b.size() < offset + 64 * 64 * 4)
        return std::nullopt;
    return bgra_rows_top_down(b, offset, 64);
}

TEST(Artwork, TheWindowIconIsA64PixelBitmapWithARealAlphaChannel) {
    auto pixels = read_window_icon(repo("screens/res/app/count.bmp"));
    ASSERT_TRUE(pixels);
    auto alpha = [&](int x, int y) { return (*pixels)[(static_cast<size_t>(y) * 64 + x) * 4 + 3]; };
    // Clear corners round the three blocks, solid block faces, soft edges in between.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {2, 20}})
        EXPECT_EQ(alpha(x, y), 0) << "at " << x << "," << y;
    for (auto [x, y] : {std::pair{32, 8}, {14, 50}, {50, 50}})
        EXPECT_EQ(alpha(x, y), 255) << "at " << x << "," << y;
    int soft = 0;
    for (int i = 0; i < 64 * 64; ++i)
        soft += alpha(i % 64, i / 64) != 0 && alpha(i % 64, i / 64) != 255;
    EXPECT_GT(soft, 0) << "no anti-aliased edge: the alpha channel is only a mask";
}

TEST(Artwork, TheWindowsIconHoldsEverySizeWindowsUsesOfTheSameDrawing) {
    std::vector<uint8_t> b = read_bytes(repo("packaging/windows/count.ico"));
    ASSERT_GE(b.size(), 6u);
    ASSERT_EQ(le(b, 0, 2), 0u);
    ASSERT_EQ(le(b, 2, 2), 1u) << "an icon, not a cursor";
    const uint32_t count = le(b, 4, 2);
    ASSERT_GE(b.size(), 6 + 16 * count);
    std::vector<int> sizes;
    std::optional<std::vector<uint8_t>> pixels64;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + 16 * i;
        const int n = b[entry] == 0 ? 256 : b[entry];
        sizes.push_back(n);
        SCOPED_TRACE("size " + std::to_string(n));
        EXPECT_EQ(b[entry + 1], b[entry]) << "square";
        EXPECT_EQ(le(b, entry + 6, 2), 32u) << "bits per pixel";
        const uint32_t length = le(b, entry + 8, 4), at = le(b, entry + 12, 4);
        ASSERT_LE(static_cast<size_t>(at) + length, b.size());
        const bool png = length >= 8 && b[at] == 0x89 && b[at + 1] == 'P';
        if (n == 256) {
            EXPECT_TRUE(png) << "the largest size is stored as PNG";
            continue;
        }
        ASSERT_FALSE(png);
        EXPECT_EQ(le(b, at + 4, 4), static_cast<uint32_t>(n));
        EXPECT_EQ(le(b, at + 8, 4), static_cast<uint32_t>(2 * n)) << "colour rows and mask rows";
        EXPECT_EQ(le(b, at + 14, 2), 32u);
        const size_t mask_row = (n + 31) / 32 * 4;
        EXPECT_EQ(length, 40 + static_cast<size_t>(n) * n * 4 + mask_row * n);
        if (n == 64)
            pixels64 = bgra_rows_top_down(b, at + 40, 64);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
    auto window_icon = read_window_icon(repo("screens/res/app/count.bmp"));
    ASSERT_TRUE(pixels64 && window_icon);
    EXPECT_TRUE(*pixels64 == *window_icon) << "the 64-pixel icon is not the window icon's drawing";
}

} // namespace
