// Text in scripts its font lacks: each character the font has no glyph for is drawn in a font
// of the system's that holds it (file names in Chinese or with an emoji in the error box), and
// text the font holds whole looks as it always did.
#include "SdlEvents.h"
#include "TestClock.h"
#include "forms/ErrorBox.h"
#include "forms/Forms.h"
#include "text/Fonts.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace ev = sdlevents;

namespace {

struct Closer {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using Font = std::unique_ptr<TTF_Font, Closer>;

// The error box's font.
TFont BoxFont() {
    TFont font;
    font.Height = -12;
    return font;
}

Font OpenFile(const FontFile& file, int pixels) {
    return Font(TTF_OpenFontIndex(file.path.c_str(), pixels, file.index));
}

// The alpha of every pixel of an ARGB surface, row by row.
std::vector<Uint8> Coverage(SDL_Surface* s) {
    std::vector<Uint8> alpha;
    SDL_Surface* const argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x)
            alpha.push_back(static_cast<Uint8>(
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                y * argb->pitch)[x] >>
                24));
    SDL_FreeSurface(argb);
    return alpha;
}

std::vector<Uint8> Drawn(TTF_Font* font, const std::string& text) {
    SDL_Surface* const s = TTF_RenderUTF8_Blended(font, text.c_str(), {0, 0, 0, 255});
    std::vector<Uint8> alpha = Coverage(s);
    SDL_FreeSurface(s);
    return alpha;
}

class FontFallback : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        const FontFile own = FindFontFile(BoxFont().Name, false);
        ASSERT_FALSE(own.path.empty()) << "the box's font is installed";
        ownFont = OpenFile(own, 12);
        ASSERT_NE(ownFont, nullptr);
    }
    void TearDown() override {
        ownFont.reset();
        CloseFonts(); // also ends the text library
    }
    Font ownFont;
};

} // namespace

TEST_F(FontFallback, ACharacterTheFontLacksIsDrawnInOneThatHoldsIt) {
    const struct {
        const char* text;
        char32_t character;
    } cases[] = {{"猫", U'猫'}, {"照", U'照'}, {"😀", U'😀'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_FALSE(TTF_GlyphIsProvided32(ownFont.get(), c.character))
            << "the box's own font lacks it";
        // The first of the system's fonts that really holds it.
        Font holder;
        for (const FontFile& file : FindFallbackFontFiles(c.character, BoxFont().Name, false)) {
            holder = OpenFile(file, 12);
            if (holder && TTF_GlyphIsProvided32(holder.get(), c.character))
                break;
            holder.reset();
        }
        ASSERT_NE(holder, nullptr) << "no font of this system holds it (scripts/install-deps.sh "
                                      "installs one for each case)";
        const SurfacePtr shown = RenderText(BoxFont(), c.text);
        ASSERT_NE(shown, nullptr);
        const std::vector<Uint8> alpha = Coverage(Sdl(shown));
        EXPECT_EQ(alpha, Drawn(holder.get(), c.text)) << "drawn as the font that holds it draws it";
        EXPECT_NE(alpha, Drawn(ownFont.get(), c.text)) << "not the own font's empty box";
        EXPECT_GT(std::count_if(alpha.begin(), alpha.end(), [](Uint8 a) { return a > 128; }), 10);
    }
}

TEST_F(FontFallback, TextTheFontHoldsLooksAsBeforeAndMixedTextKeepsItsParts) {
    for (const char* covered : {"Cannot open file /home/Фото/1.jpg.", "count — 2026 …"}) {
        const SurfacePtr shown = RenderText(BoxFont(), covered);
        EXPECT_EQ(Coverage(Sdl(shown)), Drawn(ownFont.get(), covered)) << covered;
    }
    // The variation selector a phone puts after an emoji, which no font here draws: the emoji
    // alone, not an emoji and an empty box.
    const SurfacePtr selected = RenderText(BoxFont(), "a😀\uFE0F.jpg");
    const SurfacePtr plain = RenderText(BoxFont(), "a😀.jpg");
    EXPECT_EQ(Coverage(Sdl(selected)), Coverage(Sdl(plain)));
    // A name with Chinese and an emoji: as wide as its parts, the Latin and Cyrillic part drawn
    // as the own font draws it, the line at least as tall as the own font's.
    const std::string front = "Фото ", name = front + "照片😀.jpg";
    int width = 0, height = 0, frontWidth = 0, unused = 0;
    MeasureText(BoxFont(), name, width, height);
    TTF_SizeUTF8(ownFont.get(), front.c_str(), &frontWidth, &unused);
    int parts = 0;
    for (const char* part : {"Фото ", "照片", "😀", ".jpg"}) {
        int w = 0, h = 0;
        MeasureText(BoxFont(), part, w, h);
        parts += w;
    }
    EXPECT_EQ(width, parts);
    EXPECT_GE(height, TTF_FontHeight(ownFont.get()));
    const SurfacePtr shown = RenderText(BoxFont(), name);
    ASSERT_EQ(Sdl(shown)->w, width);
    ASSERT_EQ(Sdl(shown)->h, height);
}

TEST(FontFallbackBox, TheErrorBoxShowsANameInAnyScriptWhole) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TestClock clock{1000};
    TApplication app;
    app.Initialize();
    app.SetClock(&clock);
    TForm* form = nullptr;
    app.CreateForm(form);
    form->SetClientWidth(800);
    form->SetClientHeight(600);
    form->Show();
    app.ProcessMessages();
    const std::string before = "Cannot open file /home/семья/", chinese = "猫和狗的照片";
    const std::string message = before + chinese + "😀🐱/1.jpg.";
    bool seen = false;
    clock.steps.push_back([&] {
        auto* box = dynamic_cast<TErrorBox*>(app.ActiveForm());
        ASSERT_NE(box, nullptr);
        seen = true;
        std::string shown;
        for (const std::string& line : box->Lines())
            shown += line;
        EXPECT_EQ(shown, message) << "whole, on one line";
        // Each Chinese character's cell of the line: inked, and unlike the others, where the box's
        // font alone would draw the same empty box six times.
        TCanvas& c = *box->Canvas();
        const int textLeft = 12 + 32 + 12;
        const std::vector<std::size_t> starts{0, 3, 6, 9, 12, 15, 18};
        std::vector<std::vector<TColor>> cells;
        int ink = 0;
        for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
            const int from = textLeft + c.TextWidth(before + chinese.substr(0, starts[k]));
            const int to = textLeft + c.TextWidth(before + chinese.substr(0, starts[k + 1]));
            std::vector<TColor> cell;
            for (int y = 12 + 10; y < box->OkButton().Top; ++y)
                for (int x = from; x < from + 8 && x < to; ++x) {
                    cell.push_back(c.Pixel(x, y));
                    ink += GetRValue(c.Pixel(x, y)) < 100 && GetBValue(c.Pixel(x, y)) < 100;
                }
            cells.push_back(cell);
        }
        EXPECT_GT(ink, 60) << "the Chinese characters are drawn";
        std::sort(cells.begin(), cells.end());
        EXPECT_EQ(std::unique(cells.begin(), cells.end()) - cells.begin(), 6)
            << "six different characters, not one empty box six times";
        // Enter closes the box once it has been up for the half second it takes no key.
        clock.Advance(app.PressGuardLeft());
        ev::Key(SDLK_RETURN);
    });
    app.ShowException(message);
    app.ProcessMessages();
    EXPECT_TRUE(seen);
}
