#include "SysUtils.h"

#include <cctype>

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == PathDelim;
}

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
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

bool MatchesPattern(const std::string& name, const std::string& pattern) {
    // Iterative wildcard match with one backtracking point for the last '*'.
    std::size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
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

std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name) {
    std::string found;
    for (const std::string& entry : FolderEntryNames(folder)) {
        if (entry == name)
            return entry;
        if (EqualIgnoringCase(entry, name) && (found.empty() || entry < found))
            found = entry;
    }
    return found;
}
