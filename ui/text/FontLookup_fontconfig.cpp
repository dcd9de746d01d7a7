// Font lookup through fontconfig, for desktops other than Windows. fontconfig is loaded when a
// font is first looked up that is not at its known place: the game's start needs none, and
// loading it with the program would cost its start about a millisecond.
#include "text/Fonts.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <type_traits>

namespace {

struct LibraryCloser {
    void operator()(void* handle) const { ::dlclose(handle); }
};

// The functions of fontconfig the lookup calls, from the library loaded at the first lookup.
struct Fontconfig {
    decltype(&FcInit) Init = nullptr;
    decltype(&FcPatternCreate) PatternCreate = nullptr;
    decltype(&FcPatternDestroy) PatternDestroy = nullptr;
    decltype(&FcPatternAddString) PatternAddString = nullptr;
    decltype(&FcPatternAddInteger) PatternAddInteger = nullptr;
    decltype(&FcPatternAddBool) PatternAddBool = nullptr;
    decltype(&FcConfigSubstitute) ConfigSubstitute = nullptr;
    decltype(&FcDefaultSubstitute) DefaultSubstitute = nullptr;
    decltype(&FcFontMatch) FontMatch = nullptr;
    decltype(&FcPatternGetString) PatternGetString = nullptr;
    decltype(&FcPatternGetInteger) PatternGetInteger = nullptr;
    decltype(&FcPatternGetBool) PatternGetBool = nullptr;
    decltype(&FcPatternGetCharSet) PatternGetCharSet = nullptr;
    decltype(&FcPatternAddCharSet) PatternAddCharSet = nullptr;
    decltype(&FcCharSetCreate) CharSetCreate = nullptr;
    decltype(&FcCharSetDestroy) CharSetDestroy = nullptr;
    decltype(&FcCharSetAddChar) CharSetAddChar = nullptr;
    decltype(&FcCharSetHasChar) CharSetHasChar = nullptr;
    decltype(&FcFontSort) FontSort = nullptr;
    decltype(&FcFontSetDestroy) FontSetDestroy = nullptr;
    std::unique_ptr<void, LibraryCloser> library;
};

// fontconfig once loaded and initialised, or null where it cannot be. The library stays mapped
// to the end of the process, so that a leak check at exit can still name its frames.
const Fontconfig* LoadFontconfig() {
    static const std::unique_ptr<Fontconfig> loaded = []() -> std::unique_ptr<Fontconfig> {
        auto fc = std::make_unique<Fontconfig>();
        fc->library.reset(::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
        if (!fc->library)
            return nullptr;
        bool all = true;
        const auto bind = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                ::dlsym(fc->library.get(), name));
            all = all && function;
        };
        bind(fc->Init, "FcInit");
        bind(fc->PatternCreate, "FcPatternCreate");
        bind(fc->PatternDestroy, "FcPatternDestroy");
        bind(fc->PatternAddString, "FcPatternAddString");
        bind(fc->PatternAddInteger, "FcPatternAddInteger");
        bind(fc->PatternAddBool, "FcPatternAddBool");
        bind(fc->ConfigSubstitute, "FcConfigSubstitute");
        bind(fc->DefaultSubstitute, "FcDefaultSubstitute");
        bind(fc->FontMatch, "FcFontMatch");
        bind(fc->PatternGetString, "FcPatternGetString");
        bind(fc->PatternGetInteger, "FcPatternGetInteger");
        bind(fc->PatternGetBool, "FcPatternGetBool");
        bind(fc->PatternGetCharSet, "FcPatternGetCharSet");
        bind(fc->PatternAddCharSet, "FcPatternAddCharSet");
        bind(fc->CharSetCreate, "FcCharSetCreate");
        bind(fc->CharSetDestroy, "FcCharSetDestroy");
        bind(fc->CharSetAddChar, "FcCharSetAddChar");
        bind(fc->CharSetHasChar, "FcCharSetHasChar");
        bind(fc->FontSort, "FcFontSort");
        bind(fc->FontSetDestroy, "FcFontSetDestroy");
        if (!all || !fc->Init())
            return nullptr;
        return fc;
    }();
    return loaded.get();
}

// "MS Sans Serif" has no free metric twin that fontconfig knows by that name; Liberation Sans
// (Arial's twin) is the closest stand-in.
std::string StandIn(const std::string& family) {
    return family == "MS Sans Serif" ? "Liberation Sans" : family;
}

// The stand-in's files where Debian's fonts-liberation2 puts them. Reading fontconfig's
// configuration takes about 6 ms, a fifth of the game's start, for a file known beforehand.
// A configuration of fontconfig's named in the environment says which fonts to use: it is
// followed instead.
FontFile KnownStandInFile(const std::string& family, bool bold) {
    if (StandIn(family) != family && !std::getenv("FONTCONFIG_FILE")) {
        std::string path = std::string("/usr/share/fonts/truetype/liberation2/LiberationSans-") +
                           (bold ? "Bold" : "Regular") + ".ttf";
        if (::access(path.c_str(), R_OK) == 0)
            return {std::move(path), bold};
    }
    return {};
}

} // namespace

namespace {

struct PatternDestroyer {
    const Fontconfig* fc;
    void operator()(FcPattern* p) const { fc->PatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDestroyer>;

// A pattern for one weight of a family, upright and scalable, with the configuration's and the
// defaults' substitutions made; character, when not 0, is a character the font must hold.
PatternPtr FamilyPattern(const Fontconfig* fc, const std::string& family, bool bold,
                         char32_t character) {
    PatternPtr pattern(fc->PatternCreate(), PatternDestroyer{fc});
    if (!pattern)
        return pattern;
    const std::string wanted = StandIn(family);
    fc->PatternAddString(pattern.get(), FC_FAMILY,
                         reinterpret_cast<const FcChar8*>(wanted.c_str()));
    fc->PatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc->PatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    fc->PatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (character != 0) {
        FcCharSet* const wantedCharacters = fc->CharSetCreate();
        if (wantedCharacters) {
            fc->CharSetAddChar(wantedCharacters, character);
            fc->PatternAddCharSet(pattern.get(), FC_CHARSET, wantedCharacters);
            fc->CharSetDestroy(wantedCharacters);
        }
    }
    fc->ConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    fc->DefaultSubstitute(pattern.get());
    return pattern;
}

// The file, face and weight a font pattern names; path empty when it names no file.
FontFile FileOf(const Fontconfig* fc, FcPattern* font) {
    FcChar8* file = nullptr;
    if (fc->PatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file)
        return {};
    int weight = FC_WEIGHT_REGULAR;
    fc->PatternGetInteger(font, FC_WEIGHT, 0, &weight);
    int index = 0;
    fc->PatternGetInteger(font, FC_INDEX, 0, &index);
    return {reinterpret_cast<const char*>(file), weight >= FC_WEIGHT_BOLD, index};
}

} // namespace

FontFile FindFontFile(const std::string& family, bool bold) {
    if (FontFile known = KnownStandInFile(family, bold); !known.path.empty())
        return known;
    const Fontconfig* fc = LoadFontconfig();
    if (!fc)
        return {};
    const PatternPtr pattern = FamilyPattern(fc, family, bold, 0);
    if (!pattern)
        return {};
    FcResult result = FcResultNoMatch;
    const PatternPtr match(fc->FontMatch(nullptr, pattern.get(), &result), PatternDestroyer{fc});
    return match ? FileOf(fc, match.get()) : FontFile{};
}

std::vector<FontFile> FindFallbackFontFiles(char32_t character, const std::string& family,
                                            bool bold) {
    // A handful is plenty: fontconfig lists the fonts that hold the character first.
    constexpr std::size_t MaxFiles = 4;
    std::vector<FontFile> files;
    const Fontconfig* fc = LoadFontconfig();
    if (!fc)
        return files;
    const PatternPtr pattern = FamilyPattern(fc, family, bold, character);
    if (!pattern)
        return files;
    FcResult result = FcResultNoMatch;
    const auto destroySet = [fc](FcFontSet* set) { fc->FontSetDestroy(set); };
    const std::unique_ptr<FcFontSet, decltype(destroySet)> sorted(
        fc->FontSort(nullptr, pattern.get(), FcTrue, nullptr, &result), destroySet);
    if (!sorted)
        return files;
    for (int i = 0; i < sorted->nfont && files.size() < MaxFiles; ++i) {
        FcPattern* const font = sorted->fonts[i];
        FcCharSet* holds = nullptr;
        FcBool scalable = FcTrue;
        fc->PatternGetBool(font, FC_SCALABLE, 0, &scalable);
        if (!scalable || fc->PatternGetCharSet(font, FC_CHARSET, 0, &holds) != FcResultMatch ||
            !fc->CharSetHasChar(holds, character))
            continue;
        if (FontFile file = FileOf(fc, font); !file.path.empty())
            files.push_back(std::move(file));
    }
    return files;
}
