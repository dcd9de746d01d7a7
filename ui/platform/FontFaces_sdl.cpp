// Font faces over SDL_ttf.
#include "platform/FontFaces.h"

#include "base/Errors.h"

#include <SDL_ttf.h>

#include <cstring>

namespace platform {

namespace {
TTF_Font* Ttf(void* font) {
    return static_cast<TTF_Font*>(font);
}

} // namespace

std::unique_ptr<FontFace> FontFace::Adopt(void* font, bool syntheticBold) {
    if (!font)
        throw Exception(TTF_GetError());
    if (syntheticBold)
        TTF_SetFontStyle(Ttf(font), TTF_STYLE_BOLD);
    return std::unique_ptr<FontFace>(new FontFace(font));
}

TextLibrary::TextLibrary() {
    if (TTF_Init() != 0)
        throw Exception(std::string("Text cannot be drawn: ") + TTF_GetError());
}

TextLibrary::~TextLibrary() {
    TTF_Quit();
}

std::unique_ptr<FontFace> FontFace::Open(const std::string& path, int index, int pixels,
                                         bool syntheticBold) {
    return Adopt(TTF_OpenFontIndex(path.c_str(), pixels, index), syntheticBold);
}

std::unique_ptr<FontFace> FontFace::Open(std::span<const std::uint8_t> file, int pixels,
                                         bool syntheticBold) {
    SDL_RWops* bytes = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    return Adopt(bytes ? TTF_OpenFontRW(bytes, 1, pixels) : nullptr, syntheticBold);
}

FontFace::~FontFace() {
    TTF_CloseFont(Ttf(font_));
}

int FontFace::Ascent() const {
    return TTF_FontAscent(Ttf(font_));
}

int FontFace::Height() const {
    return TTF_FontHeight(Ttf(font_));
}

bool FontFace::Provides(char32_t character) const {
    return TTF_GlyphIsProvided32(Ttf(font_), character) != 0;
}

void FontFace::Measure(const std::string& text, int& width, int& height) const {
    width = 0;
    height = Height();
    if (!text.empty())
        TTF_SizeUTF8(Ttf(font_), text.c_str(), &width, &height);
}

Coverage FontFace::Draw(const std::string& text) const {
    Coverage coverage;
    if (text.empty())
        return coverage;
    // Drawn shaded white on black, a byte a pixel: each pixel's palette index is its coverage,
    // the same as the alpha of the text drawn blended, and a quarter of the bytes.
    SDL_Surface* const drawn =
        TTF_RenderUTF8_Shaded(Ttf(font_), text.c_str(), {255, 255, 255, 255}, {0, 0, 0, 255});
    if (!drawn)
        throw Exception(std::string("Text cannot be drawn: ") + TTF_GetError());
    coverage.width = drawn->w;
    coverage.height = drawn->h;
    coverage.alpha.resize(static_cast<std::size_t>(drawn->w) * static_cast<std::size_t>(drawn->h));
    for (int y = 0; y < drawn->h; ++y)
        std::memcpy(coverage.Row(y), static_cast<const Uint8*>(drawn->pixels) + y * drawn->pitch,
                    static_cast<std::size_t>(drawn->w));
    SDL_FreeSurface(drawn);
    return coverage;
}

} // namespace platform
