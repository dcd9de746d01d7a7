// Font lookup on Windows: the fonts registry, the Fonts folder of Windows, then the Liberation
// fonts shipped in a "fonts" folder beside the executable (a fresh Wine has no fonts at all).
#include "text/Fonts.h"

#include "files/SysUtils.h"

#include "files/Utf8_windows.h"

#include <array>
#include <vector>

namespace {

// The files of a family in the Fonts folder of Windows and its metric twin among the shipped
// Liberation fonts.
struct KnownFamily {
    const char* family;
    const char* regularFile;
    const char* boldFile;
    const char* twinRegular;
    const char* twinBold;
};

constexpr std::array KnownFamilies{
    KnownFamily{"Times New Roman", "times.ttf", "timesbd.ttf", "LiberationSerif-Regular.ttf",
                "LiberationSerif-Bold.ttf"},
    KnownFamily{"Arial", "arial.ttf", "arialbd.ttf", "LiberationSans-Regular.ttf",
                "LiberationSans-Bold.ttf"},
};

// The shipped face for a family Windows and the table do not know.
constexpr const KnownFamily& DefaultFamily = KnownFamilies[1];

// "MS Sans Serif" is a bitmap font with a few fixed sizes; Arial is the scalable stand-in.
std::string StandIn(const std::string& family) {
    return family == "MS Sans Serif" ? "Arial" : family;
}

const KnownFamily* FindKnown(const std::string& family) {
    for (const KnownFamily& known : KnownFamilies) {
        if (MatchesPattern(family, known.family))
            return &known;
    }
    return nullptr;
}

// The Fonts folder of Windows, with its trailing separator.
std::string WindowsFontsFolder() {
    wchar_t buffer[MAX_PATH];
    const UINT n = ::GetSystemWindowsDirectoryW(buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    return Narrow(buffer) + PathDelim + "Fonts" + PathDelim;
}

// The file that the fonts registry names for a face such as "Times New Roman Bold", made
// absolute against the Fonts folder; "" when no such entry exists.
std::string RegisteredFile(const std::string& face, const std::string& fontsFolder) {
    static constexpr wchar_t FontsKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
    const std::wstring name = Widen(face + " (TrueType)");
    // Fonts installed for one user only are listed under the same key of that user.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        DWORD bytes = 0;
        if (::RegGetValueW(root, FontsKey, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
            ERROR_SUCCESS)
            continue;
        std::vector<wchar_t> value(bytes / sizeof(wchar_t) + 1, L'\0');
        if (::RegGetValueW(root, FontsKey, name.c_str(), RRF_RT_REG_SZ, nullptr, value.data(),
                           &bytes) != ERROR_SUCCESS)
            continue;
        const std::string file = Narrow(value.data());
        if (file.empty())
            continue;
        const bool absolute = file.find(':') != std::string::npos || file.front() == '\\';
        return absolute ? file : fontsFolder + file;
    }
    return {};
}

// The first existing file for one weight of a family, or "".
std::string FindFace(const std::string& family, bool bold) {
    const std::string fontsFolder = WindowsFontsFolder();
    const KnownFamily* known = FindKnown(family);
    std::vector<std::string> candidates;
    if (!fontsFolder.empty()) {
        candidates.push_back(RegisteredFile(bold ? family + " Bold" : family, fontsFolder));
        if (known)
            candidates.push_back(fontsFolder + (bold ? known->boldFile : known->regularFile));
    }
    const KnownFamily& twin = known ? *known : DefaultFamily;
    candidates.push_back(ExtractFilePath(ExecutablePath()) + "fonts" + PathDelim +
                         (bold ? twin.twinBold : twin.twinRegular));
    for (const std::string& path : candidates) {
        if (!path.empty() && FileExists(path))
            return path;
    }
    return {};
}

// Files of the Fonts folder that hold the scripts and symbols the families above lack, in the
// order they are tried: Chinese, Japanese and Korean, the symbols and emoji of Segoe, the
// scripts of India and Africa, and the broad font of older Offices.
constexpr const char* FallbackFiles[] = {
    "msyh.ttc",     "msyh.ttf",     "simsun.ttc",  "msgothic.ttc", "meiryo.ttc",   "malgun.ttf",
    "seguiemj.ttf", "seguisym.ttf", "Nirmala.ttf", "ebrima.ttf",   "arialuni.ttf",
};

} // namespace

std::vector<FontFile> FindFallbackFontFiles(char32_t, const std::string&, bool) {
    std::vector<FontFile> files;
    const std::string fontsFolder = WindowsFontsFolder();
    if (fontsFolder.empty())
        return files;
    for (const char* name : FallbackFiles) {
        const std::string path = fontsFolder + name;
        if (FileExists(path))
            files.push_back({Narrow(SystemPath(path).c_str()), false, 0});
    }
    return files;
}

FontFile FindFontFile(const std::string& family, bool bold) {
    const std::string wanted = StandIn(family);
    // The file is opened by SDL's plain wide calls, so a long path goes in its extended form.
    if (bold) {
        if (std::string path = FindFace(wanted, true); !path.empty())
            return {Narrow(SystemPath(path).c_str()), true};
    }
    const std::string path = FindFace(wanted, false);
    return {path.empty() ? path : Narrow(SystemPath(path).c_str()), false};
}
