#include "text/Fonts.h"

#include "base/Errors.h"
#include "base/Utf8.h"

#include <algorithm>
#include <cctype>

namespace {

TFontCache* live = nullptr;

TFontCache& Cache() {
    if (!live)
        throw Exception("Text cannot be drawn: the toolkit is not running.");
    return *live;
}

using Face = platform::FontFace;

// Whether face draws character with a glyph of its own; spaces and controls need none.
bool Holds(const Face* face, char32_t character) {
    return character < 0x20 || character == ' ' || face->Provides(character);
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
    const Face* font;
    std::string text;
};

// Text cut into runs: in the font's own file where it holds the characters, in a fallback font
// for those it lacks (its own font's empty box where none holds them).
std::vector<Run> Runs(TFontCache& cache, TFontCache::OpenedFont& opened, const std::string& text) {
    std::vector<Run> runs;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        const char32_t character = CharacterAt(text, i, next);
        const Face* font = opened.face.get();
        // A joiner or variation selector (the one after an emoji, say) that the font before it
        // has no glyph for only asks for a look that font cannot give: it is left out rather
        // than drawn as an empty box.
        const bool modifier = (character >= 0x200B && character <= 0x200F) ||
                              (character >= 0xFE00 && character <= 0xFE0F) ||
                              (character >= 0xE0100 && character <= 0xE01EF);
        if (modifier) {
            const Face* const before = runs.empty() ? font : runs.back().font;
            if (!Holds(before, character)) {
                i = next;
                continue;
            }
            font = before;
        } else if (!Holds(font, character)) {
            if (const Face* fallback = cache.FallbackFor(opened, character))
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
        baseline = std::max(baseline, run.font->Ascent());
        below = std::max(below, run.font->Height() - run.font->Ascent());
    }
    height = baseline + below;
}

// The width a run takes on its line.
int Advance(const Run& run) {
    int width = 0, height = 0;
    run.font->Measure(run.text, width, height);
    return width;
}

// Whether a family names a serif face, as fontconfig's defaults take it.
bool SerifFamily(const std::string& family) {
    std::string lower;
    for (const char c : family)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return lower.find("times") != std::string::npos ||
           (lower.find("serif") != std::string::npos && lower.find("sans") == std::string::npos);
}

} // namespace

std::span<const std::uint8_t> BuiltInFace(const std::string& family, bool bold) {
    const std::string_view name = bold && SerifFamily(family) ? "CountSerif-Bold.ttf"
                                  : bold                      ? "CountSans-Bold.ttf"
                                                              : "CountSans-Regular.ttf";
    for (const BuiltInFont& font : BuiltInFonts()) {
        if (font.name == name)
            return {font.data, font.size};
    }
    throw Exception("The program holds no font " + std::string(name) + ".");
}

TFontCache::TFontCache() {
    live = this;
}

TFontCache::~TFontCache() {
    if (live == this)
        live = nullptr;
}

TFontCache* TFontCache::Live() {
    return live;
}

void TFontCache::SetFinder(FontFinder finder) {
    fonts_.clear();
    fallbacks_.clear();
    finder_ = std::move(finder);
}

TFontCache::OpenedFont& TFontCache::Open(const TFont& font) {
    const bool bold = font.Style == TFontStyle::fsBold;
    const int pixels = std::max(1, font.Height < 0 ? -font.Height : font.Height);
    const auto key = std::make_tuple(font.Name, pixels, bold);
    if (auto found = fonts_.find(key); found != fonts_.end())
        return found->second;

    const FontFile file = finder_ ? finder_(font.Name, bold) : FindFontFile(font.Name, bold);
    if (!library_)
        library_.emplace();
    OpenedFont opened;
    opened.name = font.Name;
    opened.pixels = pixels;
    opened.bold = bold;
    try {
        // A machine without any font still gets its text, in a font the program carries.
        opened.face = file.path.empty()
                          ? Face::Open(BuiltInFace(font.Name, bold), pixels, false)
                          : Face::Open(file.path, file.index, pixels, bold && !file.isBold);
    } catch (const Exception& e) {
        throw Exception("The font \"" + font.Name + "\" cannot be opened: " + e.what());
    }
    return fonts_.emplace(key, std::move(opened)).first->second;
}

const Face* TFontCache::FallbackFor(OpenedFont& opened, char32_t character) {
    if (auto known = opened.fallbackFor.find(character); known != opened.fallbackFor.end())
        return known->second;
    const Face* found = nullptr;
    for (const Face* font : opened.fallbacks) {
        if (Holds(font, character)) {
            found = font;
            break;
        }
    }
    if (!found) {
        for (const FontFile& file : FindFallbackFontFiles(character, opened.name, opened.bold)) {
            auto& open = fallbacks_[{file.path, file.index, opened.pixels, opened.bold}];
            if (!open) {
                try {
                    open = Face::Open(file.path, file.index, opened.pixels,
                                      opened.bold && !file.isBold);
                } catch (const Exception&) {
                    // A file that does not open holds nothing to draw with.
                }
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

void SetFontFinder(FontFinder finder) {
    Cache().SetFinder(std::move(finder));
}

Coverage RenderText(const TFont& font, const std::string& text) {
    TFontCache& cache = Cache();
    TFontCache::OpenedFont& opened = cache.Open(font);
    if (text.empty())
        return {};
    const std::vector<Run> runs = Runs(cache, opened, text);
    if (runs.empty())
        return {};
    if (runs.size() == 1 && runs.front().font == opened.face.get())
        return opened.face->Draw(runs.front().text);
    // Each run drawn on its own and set beside the one before on their common baseline; where
    // runs overlap the greater coverage is kept, as one drawing of the whole line would.
    int width = 0, height = 0, baseline = 0;
    std::vector<Coverage> drawn;
    for (const Run& run : runs) {
        drawn.push_back(run.font->Draw(run.text));
        width += Advance(run);
    }
    LineOf(runs, height, baseline);
    Coverage line;
    line.width = std::max(1, width);
    line.height = height;
    line.alpha.assign(static_cast<std::size_t>(line.width) * static_cast<std::size_t>(height), 0);
    int x = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Coverage& piece = drawn[i];
        const int top = baseline - runs[i].font->Ascent();
        for (int y = 0; y < piece.height; ++y) {
            if (top + y < 0 || top + y >= line.height)
                continue;
            const std::uint8_t* from = piece.Row(y);
            std::uint8_t* to = line.Row(top + y);
            for (int px = 0; px < piece.width; ++px) {
                if (x + px >= 0 && x + px < line.width)
                    to[x + px] = std::max(to[x + px], from[px]);
            }
        }
        x += Advance(runs[i]);
    }
    return line;
}

void MeasureText(const TFont& font, const std::string& text, int& width, int& height) {
    TFontCache& cache = Cache();
    TFontCache::OpenedFont& opened = cache.Open(font);
    width = 0;
    height = opened.face->Height();
    if (text.empty())
        return;
    const std::vector<Run> runs = Runs(cache, opened, text);
    if (runs.empty())
        return;
    if (runs.size() == 1 && runs.front().font == opened.face.get()) {
        opened.face->Measure(runs.front().text, width, height);
        return;
    }
    for (const Run& run : runs)
        width += Advance(run);
    int baseline = 0;
    LineOf(runs, height, baseline);
}
