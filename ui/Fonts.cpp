/*
 * Turns a font description and UTF-8 text into a drawn surface or a measured size. Both go through
 * one cache of open fonts keyed by name, pixel height and boldness; a miss looks up a file and
 * opens it with SDL_ttf, or takes the built-in font when there is none. Colour is not in the key,
 * since it is applied only at drawing. Changing the finder or closing the fonts empties the cache,
 * which ends every reference into it.
 */
#include "Fonts.h"

#include "BuiltinFont.h"
#include "SysUtils.h"

#include <SDL_ttf.h>

#include <map>
#include <tuple>

namespace {

struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

using FontKey = std::tuple<std::string, int, bool>;

// An open font: a font file, or the built-in font where no file was found.
struct OpenedFont {
    // Null means that builtin is the font to use; drawing and measuring both branch on this.
    std::unique_ptr<TTF_Font, FontCloser> ttf;
    builtin_font::Scaled builtin{nullptr, 1};
};

std::map<FontKey, OpenedFont>& OpenFonts() {
    static std::map<FontKey, OpenedFont> fonts;
    return fonts;
}

FontFinder& Finder() {
    static FontFinder finder;
    return finder;
}

const OpenedFont& OpenFont(const TFont& font) {
    const bool bold = font.Style == TFontStyle::fsBold;
    // The sign is dropped, so heights of -13 and 13 share one cache entry.
    const int pixels = font.Height < 0 ? -font.Height : font.Height;
    const FontKey key{font.Name, pixels, bold};
    auto& fonts = OpenFonts();
    if (auto found = fonts.find(key); found != fonts.end())
        return found->second;

    // A finder that is set replaces the system lookup entirely: its empty path leads to the
    // built-in font.
    const FontFile file = Finder() ? Finder()(font.Name, bold) : FindFontFile(font.Name, bold);
    OpenedFont opened;
    if (file.path.empty()) {
        // A machine without any font still gets its text, in the font the program carries.
        opened.builtin = builtin_font::Choose(font);
        return fonts.emplace(key, std::move(opened)).first->second;
    }
    if (!TTF_WasInit() && TTF_Init() != 0)
        throw Exception(std::string("Text cannot be drawn: ") + TTF_GetError());
    // A size in pixels is a size in points at 72 dots per inch.
    opened.ttf.reset(TTF_OpenFont(file.path.c_str(), pixels));
    if (!opened.ttf)
        throw Exception("The font \"" + font.Name + "\" cannot be opened: " + TTF_GetError());
    // Bold is synthesised only when the file's own face is not bold, or the strokes would be
    // thickened twice.
    if (bold && !file.isBold)
        TTF_SetFontStyle(opened.ttf.get(), TTF_STYLE_BOLD);
    return fonts.emplace(key, std::move(opened)).first->second;
}

} // namespace

void SetFontFinder(FontFinder finder) {
    // The key does not tell which finder chose a file, so fonts found by the old one must go.
    OpenFonts().clear();
    Finder() = std::move(finder);
}

SurfacePtr RenderText(const TFont& font, const std::string& text) {
    const OpenedFont& opened = OpenFont(font);
    if (text.empty())
        return nullptr;
    if (!opened.ttf)
        return builtin_font::Render(opened.builtin, text, font.Color);
    const SDL_Color color{static_cast<Uint8>(GetRValue(font.Color)),
                          static_cast<Uint8>(GetGValue(font.Color)),
                          static_cast<Uint8>(GetBValue(font.Color)), 255};
    SurfacePtr rendered = OwnSurface(TTF_RenderUTF8_Blended(opened.ttf.get(), text.c_str(), color));
    if (!rendered)
        throw Exception(std::string("Text cannot be drawn: ") + TTF_GetError());
    return rendered;
}

void MeasureText(const TFont& font, const std::string& text, int& width, int& height) {
    const OpenedFont& opened = OpenFont(font);
    if (!opened.ttf) {
        builtin_font::Measure(opened.builtin, text, width, height);
        return;
    }
    // Empty text keeps this zero width but still gets the height of a line.
    width = 0;
    height = TTF_FontHeight(opened.ttf.get());
    if (!text.empty())
        TTF_SizeUTF8(opened.ttf.get(), text.c_str(), &width, &height);
}

void CloseFonts() {
    // Fonts must be closed while SDL_ttf is still running, hence before TTF_Quit.
    OpenFonts().clear();
    if (TTF_WasInit())
        TTF_Quit();
}
