// The JPEG decoder on pictures of print work: CMYK and YCCK, with and without Adobe's inverted
// inks, shown in the colours they are meant to show; and the pictures it cannot show refused
// with a message that says why.
#include "TestJpeg.h"
#include "files/SysUtils.h"
#include "graphics/ImageLoaders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::uint32_t RgbAt(const TSurface& s, int x, int y) {
    return s.Row(y)[x] & 0xFFFFFF;
}

// The largest difference of one channel between two 0xRRGGBB colours.
int Distance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                       static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

std::string Hex(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

// What coding at the highest quality may change of a flat colour inside its cell.
constexpr int Tolerance = 3;

} // namespace

TEST(FourComponentJpeg, ShowsTheColoursOfItsInks) {
    constexpr int width = 128, height = 64; // cells of 32 x 32, whole 16 x 16 coding units
    const struct {
        const char* name;
        J_COLOR_SPACE coded;
        bool adobe;
        bool progressive;
    } cases[] = {
        {"Adobe CMYK", JCS_CMYK, true, false},
        {"Adobe YCCK", JCS_YCCK, true, false},
        {"plain CMYK", JCS_CMYK, false, false},
        {"progressive Adobe YCCK", JCS_YCCK, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto jpeg = testjpeg::InkGridJpeg(width, height, c.coded, c.adobe, c.progressive);
        const SurfacePtr decoded = DecodeJpeg(jpeg.data(), jpeg.size(), "inks.jpg");
        const TSurface* const surface = decoded.get();
        ASSERT_EQ(surface->width, width);
        ASSERT_EQ(surface->height, height);
        // Every pixel away from the edges of its cell, where the cells' colours blend.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (x % 32 < 8 || x % 32 >= 24 || y % 32 < 8 || y % 32 >= 24)
                    continue;
                const auto& sample = testjpeg::InkSamples()[testjpeg::CellAt(x, y, width, height)];
                const std::uint32_t shown = RgbAt(*surface, x, y);
                ASSERT_LE(Distance(shown, sample.rgb), Tolerance)
                    << sample.name << " at " << x << "," << y << " shows " << Hex(shown)
                    << " instead of " << Hex(sample.rgb);
            }
    }
}

TEST(FourComponentJpeg, ATwelveBitPictureIsRefusedWithItsPrecision) {
    const auto twelve = testjpeg::AsTwelveBit(testjpeg::InkGridJpeg(32, 16, JCS_CMYK, true));
    try {
        DecodeJpeg(twelve.data(), twelve.size(), "deep.jpg");
        FAIL() << "a 12-bit picture was decoded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "The picture deep.jpg is a 12-bit JPEG, which the game cannot "
                               "show; save it as an ordinary 8-bit JPEG.");
    }
}
