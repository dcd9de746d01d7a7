// Font lookup in the browser: the page carries the Liberation fonts, the metric twins of the
// families the game names, in the folder /fonts of its packed files.
#include "text/Fonts.h"

namespace {

struct KnownFamily {
    const char* family;
    const char* regular;
    const char* bold;
};

// "MS Sans Serif" has no free metric twin; Liberation Sans (Arial's twin) is the closest, and
// it stands in for every family not named here, as a desktop's default font would.
constexpr KnownFamily KnownFamilies[] = {
    {"Times New Roman", "LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf"},
    {"Arial", "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"},
};
constexpr KnownFamily Fallback = KnownFamilies[1];

} // namespace

FontFile FindFontFile(const std::string& family, bool bold) {
    for (const KnownFamily& known : KnownFamilies) {
        if (family == known.family)
            return {std::string("/fonts/") + (bold ? known.bold : known.regular), bold};
    }
    return {std::string("/fonts/") + (bold ? Fallback.bold : Fallback.regular), bold};
}

std::vector<FontFile> FindFallbackFontFiles(char32_t, const std::string&, bool) {
    // The page carries no font beyond the Liberation ones.
    return {};
}
