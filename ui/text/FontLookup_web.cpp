// Font lookup in the browser: the page carries the Liberation fonts, the metric twins of the
// families the game names, in the folder /fonts of its packed files.
#include "text/Fonts.h"

#include "files/FileCalls.h"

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

// The font's file once it has come: the page fetches some of its fonts after the game starts.
FontFile FindFontFile(const std::string& family, bool bold) {
    const KnownFamily* found = &Fallback;
    for (const KnownFamily& known : KnownFamilies) {
        if (family == known.family)
            found = &known;
    }
    FontFile file{std::string("/fonts/") + (bold ? found->bold : found->regular), bold};
    AwaitFileArrival(file.path);
    return file;
}

std::vector<FontFile> FindFallbackFontFiles(char32_t, const std::string&, bool) {
    // The page carries no font beyond the Liberation ones.
    return {};
}
