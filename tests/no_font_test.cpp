// A machine without any font file: the word of a wrong answer and the menu's credit line are
// still written, in the fonts built into the program, where and as the named fonts write them
// (here the named fonts are the Liberation faces the built-in ones are cut from).
#include "ScreenDriver.h"
#include "files/SysUtils.h"
#include "platform/FontFaces.h"
#include "text/Fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

const std::string RepoDis = std::string(COUNT_SOURCE_DIR) + "/Dis/";

// From now on, for as long as the game runs, no font file is found, as on a machine without
// fonts; the count of fonts looked for so goes up with each.
std::shared_ptr<int> WithoutFonts() {
    auto lookedFor = std::make_shared<int>(0);
    SetFontFinder([lookedFor](const std::string&, bool) {
        ++*lookedFor;
        return FontFile{};
    });
    return lookedFor;
}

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
    // Fonts looked for and not found.
    int notFound = 0;
};
WrongAnswer PlayAWrongAnswer(bool withoutFonts) {
    ScreenDriver driver(RepoDis);
    const std::shared_ptr<int> notFound = withoutFonts ? WithoutFonts() : std::make_shared<int>(0);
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
    result.notFound = *notFound;
    return result;
}

// The credit line's pixels on the menu: what differs from main.jpg below the range buttons and
// left of Play, where nothing else is drawn.
Changes CreditLinePixels(bool withoutFonts) {
    ScreenDriver driver(RepoDis);
    if (withoutFonts) {
        const std::shared_ptr<int> notFound = WithoutFonts();
        Form1->Repaint();
        EXPECT_GT(*notFound, 0) << "the line's font was looked for and not found";
    }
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

} // namespace

TEST(BuiltInFont, EachFaceHoldsEveryCharacterTheGameWrites) {
    std::vector<char32_t> wanted;
    for (char32_t c = 0x21; c < 0x7F; ++c)
        wanted.push_back(c);
    for (char32_t c = U'А'; c <= U'я'; ++c)
        wanted.push_back(c);
    wanted.push_back(U'Ё');
    wanted.push_back(U'ё');
    for (const char* text : {ErrorWord, CreditLine, "\u2026 \u00d7 \u2116"})
        for (char32_t c : DecodeUtf8(text))
            if (c != U' ')
                wanted.push_back(c);
    const platform::TextLibrary library;
    const struct {
        const char* family;
        bool bold;
    } faces[] = {{"MS Sans Serif", false}, {"MS Sans Serif", true}, {"Times New Roman", true}};
    std::vector<std::span<const std::uint8_t>> seen;
    for (const auto& face : faces) {
        SCOPED_TRACE(face.family + std::string(face.bold ? " bold" : ""));
        const std::span<const std::uint8_t> bytes = BuiltInFace(face.family, face.bold);
        for (const std::span<const std::uint8_t>& other : seen)
            EXPECT_NE(bytes.data(), other.data()) << "a face of its own";
        seen.push_back(bytes);
        const auto font = platform::FontFace::Open(bytes, 56, false);
        for (char32_t c : wanted)
            EXPECT_TRUE(font->Provides(c))
                << "no glyph for U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(c);
        EXPECT_FALSE(font->Provides(U'猫'));
    }
}

TEST(NoFont, TheWrongAnswersWordShowsWhereAndAsLargeAsInTheNamedFont) {
    const WrongAnswer named = PlayAWrongAnswer(false);
    ASSERT_GT(named.during.inked, 500) << "the word in the named font, to compare with";
    const WrongAnswer builtin = PlayAWrongAnswer(true);
    EXPECT_GT(builtin.notFound, 0) << "the word's font was looked for and not found";
    EXPECT_TRUE(builtin.errors.empty()) << builtin.errors.front();
    EXPECT_GT(builtin.during.inked, 500) << "the word shows in the window-text colour";
    const TRect area = geometry::ErrorArea;
    const TRect box = builtin.during.box;
    EXPECT_TRUE(box.Left >= area.Left && box.Top >= area.Top && box.Right <= area.Right &&
                box.Bottom <= area.Bottom)
        << "the word stays in its area: " << box.Left << "," << box.Top << " to " << box.Right
        << "," << box.Bottom;
    EXPECT_EQ(box, named.during.box) << "the word as the named font writes it";
    EXPECT_EQ(builtin.during.count, named.during.count);
    EXPECT_EQ(builtin.during.inked, named.during.inked);
    EXPECT_TRUE(builtin.restored) << "the area comes back after the pause";
}

TEST(NoFont, TheCreditLineIsWrittenOnItsStrip) {
    const Changes named = CreditLinePixels(false);
    ASSERT_GT(named.count, 100) << "the line in the named font, to compare with";
    const Changes builtin = CreditLinePixels(true);
    EXPECT_GT(builtin.count, 100) << "the credit line is written";
    EXPECT_EQ(builtin.count, named.count) << "the line as the named font writes it";
    // The rounded strip the menu background keeps for the line, less its outline.
    const TRect room{44, 535, 366, 555};
    const TRect box = builtin.box;
    EXPECT_TRUE(box.Left >= room.Left && box.Top >= room.Top && box.Right <= room.Right &&
                box.Bottom <= room.Bottom)
        << "the line covers " << box.Left << "," << box.Top << " to " << box.Right << ","
        << box.Bottom;
    EXPECT_EQ(box, named.box);
}
