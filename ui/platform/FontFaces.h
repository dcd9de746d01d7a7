// Font files drawn by the system's text library (FreeType, through SDL_ttf): a face opened at a
// size, its measures, and text drawn as coverage.
#pragma once

#include "base/Pixels.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

// The text library while it lives; faces are opened and used only then.
class TextLibrary {
public:
    // Throws Exception when the library cannot start.
    TextLibrary();
    ~TextLibrary();
    TextLibrary(const TextLibrary&) = delete;
    TextLibrary& operator=(const TextLibrary&) = delete;
};

// One face of a font file at one size, in pixels (a size in points at 72 dots per inch).
class FontFace {
public:
    // Face index of the font file at path; with syntheticBold, drawn bolder than its file.
    // Throws Exception whose text is the library's reason when it cannot be opened.
    static std::unique_ptr<FontFace> Open(const std::string& path, int index, int pixels,
                                          bool syntheticBold);
    // The same from a font file's bytes, which must outlive the face.
    static std::unique_ptr<FontFace> Open(std::span<const std::uint8_t> file, int pixels,
                                          bool syntheticBold);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Pixels from the top of a line to its baseline, and from top to bottom.
    int Ascent() const;
    int Height() const;
    // Whether the face has a glyph of its own for character.
    bool Provides(char32_t character) const;
    // The width a line of UTF-8 text takes, and its height.
    void Measure(const std::string& text, int& width, int& height) const;
    // A line of UTF-8 text drawn as coverage, as large as Measure gives; throws Exception with
    // the library's reason when it cannot be drawn.
    Coverage Draw(const std::string& text) const;

private:
    explicit FontFace(void* font) : font_(font) {}
    // The face over the library's font; throws Exception when there is none.
    static std::unique_ptr<FontFace> Adopt(void* font, bool syntheticBold);
    // The library's own font (a TTF_Font).
    void* font_;
};

} // namespace platform
