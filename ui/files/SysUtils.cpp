#include "files/SysUtils.h"

#include <cctype>

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == PathDelim;
}

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::string ExtractFilePath(const std::string& path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1]))
            return path.substr(0, i);
    }
    return {};
}

std::string ExtractFileExt(const std::string& path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        const char c = path[i - 1];
        if (IsSeparator(c))
            break;
        if (c == '.')
            return path.substr(i - 1);
    }
    return {};
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match with one backtracking point for the last '*'.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<char32_t> DecodeUtf8(const std::string& text) {
    std::vector<char32_t> result;
    const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
    const auto* end = p + text.size();
    while (p < end) {
        int extra = 0;
        char32_t c = *p++;
        if (c >= 0xF8 || (c >= 0x80 && c < 0xC0))
            continue;
        if (c >= 0xF0)
            extra = 3, c &= 0x07;
        else if (c >= 0xE0)
            extra = 2, c &= 0x0F;
        else if (c >= 0xC0)
            extra = 1, c &= 0x1F;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p) {
            if (p == end || (*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
        }
        if (ok)
            result.push_back(c);
    }
    return result;
}

int CountMatchingEntries(const std::string& folder, const std::string& pattern,
                         const std::string& except) {
    int count = 0;
    ForEachFolderEntry(folder, [&](std::string_view entry) {
        count +=
            MatchesPattern(entry, pattern) && (except.empty() || !MatchesPattern(entry, except))
                ? 1
                : 0;
    });
    return count;
}

std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name) {
    // The exact name is one look-up; only a name in another letter case needs the listing.
    if (std::string named = EntryNamed(folder, name); !named.empty())
        return named;
    std::string found;
    ForEachFolderEntry(folder, [&](std::string_view entry) {
        if (EqualIgnoringCase(entry, name) && (found.empty() || entry < found))
            found = entry;
    });
    return found;
}
