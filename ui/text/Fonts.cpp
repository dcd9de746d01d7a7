#include "text/Fonts.h"

#include "files/SysUtils.h"
#include "text/BuiltinFont.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace {

struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

using FontKey = std::tuple<std::string, int, bool>;

using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;

// An open font: a font file, or the built-in font where no file was found. For the characters
// its file lacks, the fonts found to hold them, looked up when text first needs them.
struct OpenedFont {
    FontPtr ttf;
    builtin_font::Scaled builtin{nullptr, 1};
    std::string name;
    int pixels = 0;
    bool bold = false;
    std::map<char32_t, TTF_Font*> fallbackFor; // null: no font holds it
    std::vector<TTF_Font*> fallbacks;          // those found so far, first found first
};

// The fallback font files open at a size and weight, by file, face, size and weight.
std::map<std::tuple<std::string, int, int, bool>, FontPtr>& OpenFallbacks() {
    static std::map<std::tuple<std::string, int, int, bool>, FontPtr> fonts;
    return fonts;
}

std::map<FontKey, OpenedFont>& OpenFonts() {
    static std::map<FontKey, OpenedFont> fonts;
    return fonts;
}

FontFinder& Finder() {
    static FontFinder finder;
    return finder;
}

OpenedFont& OpenFont(const TFont& font) {
    const bool bold = font.Style == TFontStyle::fsBold;
    const int pixels = font.Height < 0 ? -font.Height : font.Height;
    const FontKey key{font.Name, pixels, bold};
    auto& fonts = OpenFonts();
    if (auto found = fonts.find(key); found != fonts.end())
        return found->second;

    const FontFile file = Finder() ? Finder()(font.Name, bold) : FindFontFile(font.Name, bold);
    OpenedFont opened;
    opened.name = font.Name;
    opened.pixels = pixels;
    opened.bold = bold;
    if (file.path.empty()) {
        // A machine without any font still gets its text, in the font the program carries.
        opened.builtin = builtin_font::Choose(font);
        return fonts.emplace(key, std::move(opened)).first->second;
    }
    if (!TTF_WasInit() && TTF_Init() != 0)
        throw Exception(std::string("Text cannot be drawn: ") + TTF_GetError());
    // A size in pixels is a size in points at 72 dots per inch.
    opened.ttf.reset(TTF_OpenFontIndex(file.path.c_str(), pixels, file.index));
    if (!opened.ttf)
        throw Exception("The font \"" + font.Name + "\" cannot be opened: " + TTF_GetError());
    if (bold && !file.isBold)
        TTF_SetFontStyle(opened.ttf.get(), TTF_STYLE_BOLD);
    return fonts.emplace(key, std::move(opened)).first->second;
}

// Whether font draws character with a glyph of its own; spaces and controls need none.
bool Holds(TTF_Font* font, char32_t character) {
    return character < 0x20 || character == ' ' || TTF_GlyphIsProvided32(font, character);
}

// A font at opened's size and weight that holds character, or null: one of those found for
// earlier characters where it holds it too, else the first of the platform's that does.
TTF_Font* FallbackFor(OpenedFont& opened, char32_t character) {
    if (auto known = opened.fallbackFor.find(character); known != opened.fallbackFor.end())
        return known->second;
    TTF_Font* found = nullptr;
    for (TTF_Font* font : opened.fallbacks) {
        if (Holds(font, character)) {
            found = font;
            break;
        }
    }
    if (!found) {
        for (const FontFile& file : FindFallbackFontFiles(character, opened.name, opened.bold)) {
            auto& open = OpenFallbacks()[{file.path, file.index, opened.pixels, opened.bold}];
            if (!open) {
                open.reset(TTF_OpenFontIndex(file.path.c_str(), opened.pixels, file.index));
                if (open && opened.bold && !file.isBold)
                    TTF_SetFontStyle(open.get(), TTF_STYLE_BOLD);
            }
            if (open && Holds(open.get(), character)) {
                found = open.get();
                if (std::find(opened.fallbacks.begin(), opened.fallbacks.end(), found) ==
                    opened.fallbacks.end())
                    opened.fallbacks.push_back(found);
                break;
            }
        }
    }
    opened.fallbackFor.emplace(character, found);
    return found;
}

// The character whose UTF-8 bytes are text[from, to); U+FFFD for bytes that form none.
char32_t CharacterAt(const std::string& text, std::size_t from, std::size_t to) {
    const auto lead = static_cast<unsigned char>(text[from]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0x80)
        return lead;
    if (lead < 0xC0 || lead >= 0xF8 || to - from != length)
        return 0xFFFD;
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = from + 1; i < to; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return c;
}

// A stretch of text drawn in one font.
struct Run {
    TTF_Font* font;
    std::string text;
};

// Text cut into runs: in the font's own file where it holds the characters, in a fallback font
// for those it lacks (its own file's empty box where none holds them).
std::vector<Run> Runs(OpenedFont& opened, const std::string& text) {
    std::vector<Run> runs;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        const char32_t character = CharacterAt(text, i, next);
        TTF_Font* font = opened.ttf.get();
        // A joiner or variation selector (the one after an emoji, say) that the font before it
        // has no glyph for only asks for a look that font cannot give: it is left out rather
        // than drawn as an empty box.
        const bool modifier = (character >= 0x200B && character <= 0x200F) ||
                              (character >= 0xFE00 && character <= 0xFE0F) ||
                              (character >= 0xE0100 && character <= 0xE01EF);
        if (modifier) {
            TTF_Font* const before = runs.empty() ? font : runs.back().font;
            if (!Holds(before, character)) {
                i = next;
                continue;
            }
            font = before;
        } else if (!Holds(font, character)) {
            if (TTF_Font* fallback = FallbackFor(opened, character))
                font = fallback;
        }
        if (runs.empty() || runs.back().font != font)
            runs.push_back({font, {}});
        runs.back().text.append(text, i, next - i);
        i = next;
    }
    return runs;
}

// The height of runs set on one baseline, and that baseline's distance from the top.
void LineOf(const std::vector<Run>& runs, int& height, int& baseline) {
    int below = 0;
    baseline = 0;
    for (const Run& run : runs) {
        baseline = std::max(baseline, TTF_FontAscent(run.font));
        below = std::max(below, TTF_FontHeight(run.font) - TTF_FontAscent(run.font));
    }
    height = baseline + below;
}

} // namespace

void SetFontFinder(FontFinder finder) {
    OpenFonts().clear();
    OpenFallbacks().clear();
    Finder() = std::move(finder);
}

SurfacePtr RenderText(const TFont& font, const std::string& text) {
    OpenedFont& opened = OpenFont(font);
    if (text.empty())
        return nullptr;
    if (!opened.ttf)
        return builtin_font::Render(opened.builtin, text, font.Color);
    const SDL_Color color{static_cast<Uint8>(GetRValue(font.Color)),
                          static_cast<Uint8>(GetGValue(font.Color)),
                          static_cast<Uint8>(GetBValue(font.Color)), 255};
    const std::vector<Run> runs = Runs(opened, text);
    if (runs.empty())
        return nullptr;
    if (runs.size() == 1 && runs.front().font == opened.ttf.get()) {
        SurfacePtr rendered =
            OwnSurface(TTF_RenderUTF8_Blended(opened.ttf.get(), runs.front().text.c_str(), color));
        if (!rendered)
            throw Exception(std::string("Text cannot be drawn: ") + TTF_GetError());
        return rendered;
    }
    // Each run drawn on its own and set beside the one before on their common baseline.
    int width = 0, height = 0, baseline = 0;
    std::vector<SurfacePtr> drawn;
    for (const Run& run : runs) {
        SurfacePtr piece = OwnSurface(TTF_RenderUTF8_Blended(run.font, run.text.c_str(), color));
        if (piece && Sdl(piece)->format->format != SDL_PIXELFORMAT_ARGB8888)
            piece = OwnSurface(SDL_ConvertSurfaceFormat(Sdl(piece), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!piece)
            throw Exception(std::string("Text cannot be drawn: ") + TTF_GetError());
        int advance = 0, unused = 0;
        TTF_SizeUTF8(run.font, run.text.c_str(), &advance, &unused);
        width += advance;
        drawn.push_back(std::move(piece));
    }
    LineOf(runs, height, baseline);
    SurfacePtr line = OwnSurface(SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), height, 32,
                                                                SDL_PIXELFORMAT_ARGB8888));
    if (!line)
        throw Exception(std::string("Text cannot be drawn: ") + SDL_GetError());
    // Every run is one colour with its coverage as alpha; where runs overlap the greater
    // coverage is kept, as one drawing of the whole line would.
    SDL_Surface* const target = Sdl(line);
    const Uint32 clear = SDL_MapRGBA(target->format, color.r, color.g, color.b, 0);
    SDL_FillRect(target, nullptr, clear);
    int x = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SDL_Surface* const piece = Sdl(drawn[i]);
        const int top = baseline - TTF_FontAscent(runs[i].font);
        for (int y = 0; y < piece->h; ++y) {
            if (top + y < 0 || top + y >= target->h)
                continue;
            const auto* from = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(piece->pixels) + y * piece->pitch);
            auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) +
                                                 (top + y) * target->pitch);
            for (int px = 0; px < piece->w; ++px) {
                if (x + px < 0 || x + px >= target->w)
                    continue;
                if ((from[px] >> 24) > (to[x + px] >> 24))
                    to[x + px] = (from[px] & 0xFF000000u) | (clear & 0x00FFFFFFu);
            }
        }
        int advance = 0, unused = 0;
        TTF_SizeUTF8(runs[i].font, runs[i].text.c_str(), &advance, &unused);
        x += advance;
    }
    return line;
}

void MeasureText(const TFont& font, const std::string& text, int& width, int& height) {
    OpenedFont& opened = OpenFont(font);
    if (!opened.ttf) {
        builtin_font::Measure(opened.builtin, text, width, height);
        return;
    }
    width = 0;
    height = TTF_FontHeight(opened.ttf.get());
    if (text.empty())
        return;
    const std::vector<Run> runs = Runs(opened, text);
    if (runs.empty())
        return;
    if (runs.size() == 1 && runs.front().font == opened.ttf.get()) {
        TTF_SizeUTF8(opened.ttf.get(), runs.front().text.c_str(), &width, &height);
        return;
    }
    for (const Run& run : runs) {
        int advance = 0, unused = 0;
        TTF_SizeUTF8(run.font, run.text.c_str(), &advance, &unused);
        width += advance;
    }
    int baseline = 0;
    LineOf(runs, height, baseline);
}

void CloseFonts() {
    OpenFonts().clear();
    OpenFallbacks().clear();
    if (TTF_WasInit())
        TTF_Quit();
}
