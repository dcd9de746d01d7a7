// Text in scripts its font lacks: each character the font has no glyph for is drawn in a font
// of the system's that holds it (file names in Chinese or with an emoji in the error box), and
// text the font holds whole looks as it always did.
#include "SdlEvents.h"
#include "TestClock.h"
#include "base/Errors.h"
#include "forms/ErrorBox.h"
#include "forms/Forms.h"
#include "platform/FontFaces.h"
#include "text/Fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace ev = sdlevents;

namespace {

using Font = std::unique_ptr<platform::FontFace>;

// The error box's font.
TFont BoxFont() {
    TFont font;
    font.Height = -12;
    return font;
}

Font OpenFile(const FontFile& file, int pixels) {
    try {
        return platform::FontFace::Open(file.path, file.index, pixels, false);
    } catch (const Exception&) {
        return nullptr;
    }
}

// Text as the text library draws it in one font.
std::vector<std::uint8_t> Drawn(const platform::FontFace* font, const std::string& text) {
    return font->Draw(text).alpha;
}

class FontFallback : public ::testing::Test {
protected:
    void SetUp() override {
        const FontFile own = FindFontFile(BoxFont().Name, false);
        ASSERT_FALSE(own.path.empty()) << "the box's font is installed";
        ownFont = OpenFile(own, 12);
        ASSERT_NE(ownFont, nullptr);
    }
    // The fonts the toolkit keeps open, and the library the test's own fonts are drawn with.
    TFontCache fonts;
    platform::TextLibrary library;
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
        ASSERT_FALSE(ownFont->Provides(c.character)) << "the box's own font lacks it";
        // The first of the system's fonts that really holds it.
        Font holder;
        for (const FontFile& file : FindFallbackFontFiles(c.character, BoxFont().Name, false)) {
            holder = OpenFile(file, 12);
            if (holder && holder->Provides(c.character))
                break;
            holder.reset();
        }
        ASSERT_NE(holder, nullptr) << "no font of this system holds it (scripts/install-deps.sh "
                                      "installs one for each case)";
        const Coverage shown = RenderText(BoxFont(), c.text);
        ASSERT_GT(shown.width, 0);
        EXPECT_EQ(shown.alpha, Drawn(holder.get(), c.text))
            << "drawn as the font that holds it draws it";
        EXPECT_NE(shown.alpha, Drawn(ownFont.get(), c.text)) << "not the own font's empty box";
        EXPECT_GT(std::count_if(shown.alpha.begin(), shown.alpha.end(),
                                [](std::uint8_t a) { return a > 128; }),
                  10);
    }
}

TEST_F(FontFallback, TextTheFontHoldsLooksAsBeforeAndMixedTextKeepsItsParts) {
    for (const char* covered : {"Cannot open file /home/Фото/1.jpg.", "count — 2026 …"})
        EXPECT_EQ(RenderText(BoxFont(), covered).alpha, Drawn(ownFont.get(), covered)) << covered;
    // The variation selector a phone puts after an emoji, which no font here draws: the emoji
    // alone, not an emoji and an empty box.
    EXPECT_EQ(RenderText(BoxFont(), "a😀\uFE0F.jpg").alpha, RenderText(BoxFont(), "a😀.jpg").alpha);
    // A name with Chinese and an emoji: as wide as its parts, the Latin and Cyrillic part drawn
    // as the own font draws it, the line at least as tall as the own font's.
    const std::string front = "Фото ", name = front + "照片😀.jpg";
    int width = 0, height = 0;
    MeasureText(BoxFont(), name, width, height);
    int parts = 0;
    for (const char* part : {"Фото ", "照片", "😀", ".jpg"}) {
        int w = 0, h = 0;
        MeasureText(BoxFont(), part, w, h);
        parts += w;
    }
    EXPECT_EQ(width, parts);
    EXPECT_GE(height, ownFont->Height());
    const Coverage shown = RenderText(BoxFont(), name);
    ASSERT_EQ(shown.width, width);
    ASSERT_EQ(shown.height, height);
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
