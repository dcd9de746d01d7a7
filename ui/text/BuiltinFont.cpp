#include "text/BuiltinFont.h"

#include "files/SysUtils.h"

#include <algorithm>
#include <cstdlib>

namespace builtin_font {
namespace {

// The glyph of character in the faces' order, or -1.
int GlyphIndex(char32_t character) {
    const char32_t* const end = GlyphCodes + GlyphCount;
    const char32_t* const found = std::lower_bound(GlyphCodes, end, character);
    return found != end && *found == character ? static_cast<int>(found - GlyphCodes) : -1;
}

// Whether the glyph's pixel (x, y) of a cell is inked; a character without a glyph is a box.
bool Inked(const Face& face, int glyph, int x, int y) {
    if (glyph >= 0)
        return (face.rows[glyph * face.height + y] >> (15 - x)) & 1;
    const int top = face.height - face.ascent, bottom = face.ascent - 1;
    const bool inside = y >= top && y <= bottom && x >= 1 && x <= face.width - 2;
    return inside && (y == top || y == bottom || x == 1 || x == face.width - 2);
}

} // namespace

Scaled Choose(const TFont& font) {
    const int pixels = std::max(1, std::abs(font.Height));
    const bool bold = font.Style == TFontStyle::fsBold;
    Scaled best{nullptr, 1};
    int bestMiss = 0;
    for (std::size_t i = 0; i < FaceCount; ++i) {
        const Face& face = Faces[i];
        if (face.bold != bold)
            continue;
        const int scale = std::max(1, (pixels + face.height / 2) / face.height);
        const int miss = std::abs(face.height * scale - pixels);
        // On a tie the larger face, whose glyphs are drawn with more detail.
        if (!best.face || miss <= bestMiss) {
            best = {&face, scale};
            bestMiss = miss;
        }
    }
    return best;
}

bool Holds(char32_t character) {
    return GlyphIndex(character) >= 0;
}

void Measure(const Scaled& scaled, const std::string& text, int& width, int& height) {
    width = static_cast<int>(DecodeUtf8(text).size()) * scaled.face->width * scaled.scale;
    height = scaled.face->height * scaled.scale;
}

SurfacePtr Render(const Scaled& scaled, const std::string& text, TColor colour) {
    const std::vector<char32_t> characters = DecodeUtf8(text);
    if (characters.empty())
        return nullptr;
    const Face& face = *scaled.face;
    const int s = scaled.scale;
    const int cell = face.width * s;
    SurfacePtr surface =
        OwnSurface(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(characters.size()) * cell,
                                                  face.height * s, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface)
        throw Exception(std::string("Text cannot be drawn: ") + SDL_GetError());
    SDL_Surface* const pixels = Sdl(surface);
    const Uint32 ink = 0xFF000000u | (static_cast<Uint32>(GetRValue(colour)) << 16) |
                       (static_cast<Uint32>(GetGValue(colour)) << 8) | GetBValue(colour);
    const Uint32 clear = ink & 0x00FFFFFFu;
    for (int y = 0; y < pixels->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) +
                                              static_cast<std::ptrdiff_t>(y) * pixels->pitch);
        for (std::size_t i = 0; i < characters.size(); ++i) {
            const int glyph = GlyphIndex(characters[i]);
            Uint32* const at = row + static_cast<std::ptrdiff_t>(i) * cell;
            for (int x = 0; x < cell; ++x)
                at[x] = Inked(face, glyph, x / s, y / s) ? ink : clear;
        }
    }
    return surface;
}

} // namespace builtin_font
