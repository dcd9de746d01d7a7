// Font lookup in the browser.
#include "text/Fonts.h"

// The texts the game writes in the browser are drawn in the faces the program carries (cut from
// the Liberation fonts, the metric twins of the families the game names, for every character
// the game writes), as on a machine without fonts: the page has no font file to fetch before the
// menu's first frame.
FontFile FindFontFile(const std::string&, bool) {
    return {};
}

std::vector<FontFile> FindFallbackFontFiles(char32_t, const std::string&, bool) {
    // The page carries no other font.
    return {};
}
