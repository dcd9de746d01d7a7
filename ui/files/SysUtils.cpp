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

bool SameVersion(const TFileStamp& held, const TFileStamp& now) {
    return held == now && now.changed != 0;
}
