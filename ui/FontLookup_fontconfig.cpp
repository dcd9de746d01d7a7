// Font lookup through fontconfig, for desktops other than Windows.
#include "Fonts.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <memory>

namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// "MS Sans Serif" has no free metric twin that fontconfig knows by that name; Liberation Sans
// (Arial's twin) is the closest stand-in.
std::string StandIn(const std::string& family) {
    return family == "MS Sans Serif" ? "Liberation Sans" : family;
}

// The stand-in's files where Debian's fonts-liberation2 puts them. Reading fontconfig's
// configuration takes about 6 ms, a fifth of the game's start, for a file known beforehand.
FontFile KnownStandInFile(const std::string& family, bool bold) {
    if (StandIn(family) != family) {
        std::string path = std::string("/usr/share/fonts/truetype/liberation2/LiberationSans-") +
                           (bold ? "Bold" : "Regular") + ".ttf";
        if (::access(path.c_str(), R_OK) == 0)
            return {std::move(path), bold};
    }
    return {};
}

} // namespace

FontFile FindFontFile(const std::string& family, bool bold) {
    if (FontFile known = KnownStandInFile(family, bold); !known.path.empty())
        return known;
    if (!FcInit())
        return {};
    PatternPtr pattern(FcPatternCreate());
    const std::string wanted = StandIn(family);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match)
        return {};
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
        return {};
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
    return {reinterpret_cast<const char*>(file), weight >= FC_WEIGHT_BOLD};
}
