// Text rendering for canvases: fonts found by family name and kept open for the whole run.
// Internal to the toolkit.
#pragma once

#include "base/Types.h"
#include "graphics/Surfaces.h"

#include <functional>
#include <string>
#include <vector>

// A font file found for a family, whether it is a real bold face, and which face of a font
// collection it is.
struct FontFile {
    std::string path;
    bool isBold = false;
    int index = 0;
};

// Finds the file of a font family on this platform; path is empty when there is none.
FontFile FindFontFile(const std::string& family, bool bold);

// Font files of this platform that may hold character, best first, for text whose own font
// lacks it; empty where the platform knows none. Each is checked before it is drawn with.
std::vector<FontFile> FindFallbackFontFiles(char32_t character, const std::string& family,
                                            bool bold);

// A way to find font files in place of the platform's, as FindFontFile answers.
using FontFinder = std::function<FontFile(const std::string& family, bool bold)>;

// Finds fonts with finder from now on (the platform's lookup again when it is empty), closing
// the fonts opened so far; a finder that finds nothing stands for a machine without fonts.
void SetFontFinder(FontFinder finder);

// Renders UTF-8 text in font as white-on-transparent alpha coverage tinted with its colour;
// nullptr for empty text. Where no file of the font is found, the text is drawn in the
// built-in font. Throws Exception when a font file found cannot be opened.
SurfacePtr RenderText(const TFont& font, const std::string& text);

// Width and height in pixels that text would take in font.
void MeasureText(const TFont& font, const std::string& text, int& width, int& height);

// Closes every open font and shuts the text library down; called when the toolkit stops.
void CloseFonts();
