// The font the toolkit carries inside the program, drawn where a machine has no font file at
// all: fixed-width bitmap faces, scaled by whole factors to about the size asked for.
// Internal to the toolkit.
#pragma once

#include "base/Types.h"
#include "graphics/Surfaces.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace builtin_font {

// One bitmap face: every glyph a cell of width x height pixels, one row a 16-bit word whose top
// bit is the leftmost pixel, the glyphs in the order of GlyphCodes.
struct Face {
    int width;
    int height;
    int ascent;
    bool bold;
    const std::uint16_t* rows;
};

extern const Face Faces[];
extern const std::size_t FaceCount;
// The characters the faces hold, ascending.
extern const char32_t* const GlyphCodes;
extern const std::size_t GlyphCount;

// A face and the whole factor it is drawn at.
struct Scaled {
    const Face* face;
    int scale;
};

// The face of font's style and the factor whose height comes closest to font's pixel height.
Scaled Choose(const TFont& font);

// Whether the faces hold a glyph of their own for character (others are drawn as a box).
bool Holds(char32_t character);

// Width and height of text in pixels, drawn as chosen.
void Measure(const Scaled& scaled, const std::string& text, int& width, int& height);

// Text drawn as chosen, white on transparent tinted with colour as alpha coverage; nullptr for
// empty text.
SurfacePtr Render(const Scaled& scaled, const std::string& text, TColor colour);

} // namespace builtin_font
