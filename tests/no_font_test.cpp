// A machine without any font file: the word of a wrong answer and the menu's credit line are
// still written, in the font built into the program, where and about as large as the named
// fonts write them.
#include "ScreenDriver.h"
#include "files/SysUtils.h"
#include "text/BuiltinFont.h"
#include "text/Fonts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string RepoDis = std::string(COUNT_SOURCE_DIR) + "/Dis/";

// While it lives, no font file is found, as on a machine without fonts.
struct NoFonts {
    NoFonts() {
        SetFontFinder([](const std::string&, bool) { return FontFile{}; });
    }
    ~NoFonts() { SetFontFinder(nullptr); }
    NoFonts(const NoFonts&) = delete;
    NoFonts& operator=(const NoFonts&) = delete;
};

// The smallest rectangle holding every pixel of area on canvas that differs from before (a copy
// of the whole canvas, row by row), and how many of them there are and have the colour ink.
struct Changes {
    TRect box{0, 0, 0, 0};
    int count = 0, inked = 0;
};
Changes ChangesAgainst(const TCanvas& canvas, const std::vector<TColor>& before, int width,
                       const TRect& area, TColor ink) {
    Changes c;
    c.box = {area.Right, area.Bottom, area.Left, area.Top};
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x) {
            const TColor now = canvas.Pixel(x, y);
            if (now == before[static_cast<std::size_t>(y * width + x)])
                continue;
            ++c.count;
            c.inked += now == ink;
            c.box = {std::min(c.box.Left, x), std::min(c.box.Top, y), std::max(c.box.Right, x + 1),
                     std::max(c.box.Bottom, y + 1)};
        }
    return c;
}

std::vector<TColor> Copy(const TCanvas& canvas) {
    std::vector<TColor> pixels;
    for (int y = 0; y < geometry::ScreenHeight; ++y)
        for (int x = 0; x < geometry::ScreenWidth; ++x)
            pixels.push_back(canvas.Pixel(x, y));
    return pixels;
}

// The changes a wrong answer makes to the task screen during its pause, the screen afterwards
// against before, and the messages shown.
struct WrongAnswer {
    Changes during;
    bool restored = false;
    std::vector<std::string> errors;
};
WrongAnswer PlayAWrongAnswer() {
    ScreenDriver driver(RepoDis);
    driver.Play();
    const TCanvas& canvas = *Form2->Canvas();
    const std::vector<TColor> before = Copy(canvas);
    WrongAnswer result;
    driver.steps.push_back([&] {
        result.during =
            ChangesAgainst(canvas, before, geometry::ScreenWidth,
                           {0, 0, geometry::ScreenWidth, geometry::ScreenHeight}, clWindowText);
    });
    driver.Settle();
    driver.Click(Form2, ScreenDriver::Zone(game.objcount == 1 ? 2 : 1));
    result.restored = Copy(canvas) == before;
    result.errors = driver.errors;
    return result;
}

// The credit line's pixels on the menu: what differs from main.jpg below the range buttons and
// left of Play, where nothing else is drawn.
Changes CreditLinePixels() {
    ScreenDriver driver(RepoDis);
    const TPicture background = LoadPicture(RepoDis + "main/main.jpg");
    const TCanvas& drawn = background.Bitmap().Canvas();
    std::vector<TColor> before;
    for (int y = 0; y < geometry::ScreenHeight; ++y)
        for (int x = 0; x < geometry::ScreenWidth; ++x)
            before.push_back(drawn.Pixel(x, y));
    const TRect around{0, geometry::TenButton.Bottom, geometry::Play.Left, geometry::ScreenHeight};
    Changes c = ChangesAgainst(*Form1->Canvas(), before, geometry::ScreenWidth, around, clRed);
    EXPECT_TRUE(driver.errors.empty()) << driver.errors.front();
    return c;
}

// Whether b lies within tolerance pixels of a on every side.
void ExpectNear(const TRect& a, const TRect& b, int place, double size, const char* what) {
    EXPECT_NEAR(b.Left, a.Left, place) << what << ": left";
    EXPECT_NEAR(b.Top, a.Top, place) << what << ": top";
    EXPECT_NEAR(b.Width(), a.Width(), size * a.Width()) << what << ": width";
    EXPECT_NEAR(b.Height(), a.Height(), size * a.Height()) << what << ": height";
}

} // namespace

TEST(BuiltInFont, HoldsEveryCharacterTheGameWrites) {
    std::vector<char32_t> wanted;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        wanted.push_back(c);
    for (char32_t c = U'А'; c <= U'я'; ++c)
        wanted.push_back(c);
    wanted.push_back(U'Ё');
    wanted.push_back(U'ё');
    for (const char* text : {ErrorWord, CreditLine, "\u2026"})
        for (char32_t c : DecodeUtf8(text))
            wanted.push_back(c);
    for (char32_t c : wanted)
        EXPECT_TRUE(builtin_font::Holds(c))
            << "no glyph for U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(c);
    EXPECT_FALSE(builtin_font::Holds(U'猫'));
}

TEST(BuiltInFont, ChoosesTheStyleAndComesCloseToTheHeight) {
    const struct {
        int height;
        TFontStyle style;
    } cases[] = {
        {-11, TFontStyle::fsNormal}, // the forms' font
        {-12, TFontStyle::fsBold},   // the error box's title
        {-56, TFontStyle::fsBold},   // the word: 42 points
        {-56, TFontStyle::fsNormal}, {-1, TFontStyle::fsNormal}, {-200, TFontStyle::fsBold},
    };
    for (const auto& c : cases) {
        TFont font;
        font.Height = c.height;
        font.Style = c.style;
        const builtin_font::Scaled chosen = builtin_font::Choose(font);
        ASSERT_NE(chosen.face, nullptr);
        EXPECT_EQ(chosen.face->bold, c.style == TFontStyle::fsBold) << c.height;
        const int drawn = chosen.face->height * chosen.scale;
        const int asked = -c.height;
        EXPECT_LE(std::abs(drawn - asked), std::max(asked / 5, 12))
            << c.height << " drawn " << drawn;
        int w = 0, h = 0;
        builtin_font::Measure(chosen, "Ошибка !", w, h);
        const SurfacePtr text = builtin_font::Render(chosen, "Ошибка !", clBlack);
        EXPECT_EQ(Sdl(text)->w, w);
        EXPECT_EQ(Sdl(text)->h, h);
    }
}

TEST(NoFont, TheWrongAnswersWordShowsWhereAndAsLargeAsInTheNamedFont) {
    const WrongAnswer named = PlayAWrongAnswer();
    ASSERT_GT(named.during.inked, 500) << "the word in the named font, to compare with";
    NoFonts none;
    const WrongAnswer builtin = PlayAWrongAnswer();
    EXPECT_TRUE(builtin.errors.empty()) << builtin.errors.front();
    EXPECT_GT(builtin.during.inked, 500) << "the word shows in the window-text colour";
    const TRect area = geometry::ErrorArea;
    const TRect box = builtin.during.box;
    EXPECT_TRUE(box.Left >= area.Left && box.Top >= area.Top && box.Right <= area.Right &&
                box.Bottom <= area.Bottom)
        << "the word stays in its area: " << box.Left << "," << box.Top << " to " << box.Right
        << "," << box.Bottom;
    ExpectNear(named.during.box, box, 12, 0.25, "the word");
    EXPECT_TRUE(builtin.restored) << "the area comes back after the pause";
}

TEST(NoFont, TheCreditLineIsWrittenOnItsStrip) {
    const Changes named = CreditLinePixels();
    ASSERT_GT(named.count, 100) << "the line in the named font, to compare with";
    NoFonts none;
    const Changes builtin = CreditLinePixels();
    EXPECT_GT(builtin.inked, 100) << "the credit line in red";
    EXPECT_EQ(builtin.inked, builtin.count) << "a bitmap font draws its ink in the colour alone";
    // The rounded strip the menu background keeps for the line, less its outline.
    const TRect room{44, 535, 366, 555};
    const TRect box = builtin.box;
    EXPECT_TRUE(box.Left >= room.Left && box.Top >= room.Top && box.Right <= room.Right &&
                box.Bottom <= room.Bottom)
        << "the line covers " << box.Left << "," << box.Top << " to " << box.Right << ","
        << box.Bottom;
    ExpectNear(named.box, box, 4, 0.25, "the credit line");
}
