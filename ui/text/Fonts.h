// Text rendering for canvases: fonts found by family name and kept open while the toolkit runs,
// characters a font lacks drawn in a font of the system's that holds them, and fonts built into
// the program where a machine has none. Internal to the toolkit.
#pragma once

#include "base/Pixels.h"
#include "base/Types.h"
#include "platform/FontFaces.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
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

// A font file built into the program, by its file name.
struct BuiltInFont {
    std::string_view name;
    const std::uint8_t* data;
    std::size_t size;
};
// Every font built into the program: sans-serif regular and bold, and serif bold, cut from
// Liberation (SIL Open Font License) to the characters the game writes.
std::span<const BuiltInFont> BuiltInFonts();
// The built-in font that stands in for a family in a style where no file of it is found.
std::span<const std::uint8_t> BuiltInFace(const std::string& family, bool bold);

// The fonts open while the toolkit runs: the text room's part of the toolkit's state, owned by the
// application. The functions below act on the one that lives.
class TFontCache {
public:
    TFontCache();
    ~TFontCache();
    TFontCache(const TFontCache&) = delete;
    TFontCache& operator=(const TFontCache&) = delete;

    // The cache that lives now; null while none does.
    static TFontCache* Live();

    // A font opened at its size and weight: a file's or a built-in one. For the characters it
    // lacks, the fonts found to hold them, looked up when text first needs them.
    struct OpenedFont {
        std::unique_ptr<platform::FontFace> face;
        std::string name;
        int pixels = 0;
        bool bold = false;
        std::map<char32_t, const platform::FontFace*> fallbackFor; // null: no font holds it
        std::vector<const platform::FontFace*> fallbacks;          // first found first
    };
    OpenedFont& Open(const TFont& font);
    const platform::FontFace* FallbackFor(OpenedFont& opened, char32_t character);
    void SetFinder(FontFinder finder);

private:
    // The text library, started by the first font opened; it goes after every face.
    std::optional<platform::TextLibrary> library_;
    FontFinder finder_;
    // The fallback font files open at a size and weight, by file, face, size and weight.
    std::map<std::tuple<std::string, int, int, bool>, std::unique_ptr<platform::FontFace>>
        fallbacks_;
    std::map<std::tuple<std::string, int, bool>, OpenedFont> fonts_;
};

// Finds fonts with finder from now on (the platform's lookup again when it is empty), closing
// the fonts opened so far; a finder that finds nothing stands for a machine without fonts.
// Lasts as long as the cache that lives now.
void SetFontFinder(FontFinder finder);

// UTF-8 text drawn in font as coverage; empty for empty text. Where no file of the font is
// found, the text is drawn in a built-in font. Throws Exception when a font file found cannot
// be opened, or when no toolkit runs.
Coverage RenderText(const TFont& font, const std::string& text);

// Width and height in pixels that text would take in font.
void MeasureText(const TFont& font, const std::string& text, int& width, int& height);
