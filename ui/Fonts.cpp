#include "Fonts.h"

#include "SysUtils.h"

#include <SDL_ttf.h>

#include <map>
#include <tuple>

namespace {

struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

using FontKey = std::tuple<std::string, int, bool>;

std::map<FontKey, std::unique_ptr<TTF_Font, FontCloser>>& OpenFonts() {
    static std::map<FontKey, std::unique_ptr<TTF_Font, FontCloser>> fonts;
    return fonts;
}

TTF_Font* OpenFont(const TFont& font) {
    const bool bold = font.Style == TFontStyle::fsBold;
    const int pixels = font.Height < 0 ? -font.Height : font.Height;
    const FontKey key{font.Name, pixels, bold};
    auto& fonts = OpenFonts();
    if (auto found = fonts.find(key); found != fonts.end())
        return found->second.get();

    if (!TTF_WasInit() && TTF_Init() != 0)
        throw Exception(std::string("Text cannot be drawn: ") + TTF_GetError());
    const FontFile file = FindFontFile(font.Name, bold);
    if (file.path.empty())
        throw Exception("The font \"" + font.Name + "\" cannot be found.");
    // A size in pixels is a size in points at 72 dots per inch.
    std::unique_ptr<TTF_Font, FontCloser> opened(TTF_OpenFont(file.path.c_str(), pixels));
    if (!opened)
        throw Exception("The font \"" + font.Name + "\" cannot be opened: " + TTF_GetError());
    if (bold && !file.isBold)
        TTF_SetFontStyle(opened.get(), TTF_STYLE_BOLD);
    return fonts.emplace(key, std::move(opened)).first->second.get();
}

} // namespace

SurfacePtr RenderText(const TFont& font, const std::string& text) {
    TTF_Font* ttf = OpenFont(font);
    if (text.empty())
        return nullptr;
    const SDL_Color color{static_cast<Uint8>(GetRValue(font.Color)),
                          static_cast<Uint8>(GetGValue(font.Color)),
                          static_cast<Uint8>(GetBValue(font.Color)), 255};
    SurfacePtr rendered = OwnSurface(TTF_RenderUTF8_Blended(ttf, text.c_str(), color));
    if (!rendered)
        throw Exception(std::string("Text cannot be drawn: ") + TTF_GetError());
    return rendered;
}

void MeasureText(const TFont& font, const std::string& text, int& width, int& height) {
    TTF_Font* ttf = OpenFont(font);
    width = 0;
    height = TTF_FontHeight(ttf);
    if (!text.empty())
        TTF_SizeUTF8(ttf, text.c_str(), &width, &height);
}

void CloseFonts() {
    OpenFonts().clear();
    if (TTF_WasInit())
        TTF_Quit();
}
