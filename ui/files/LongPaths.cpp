// Extended-length Windows paths. Plain string work, built on every platform so that its tests
// run wherever the toolkit's do.
#include "files/LongPaths.h"

#include <algorithm>
#include <vector>

namespace {

bool StartsWith(const std::wstring& text, const std::wstring& start) {
    return text.compare(0, start.size(), start) == 0;
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

} // namespace

std::wstring ExtendedLengthPath(const std::wstring& fullPath) {
    std::wstring path = fullPath;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\"))
        return fullPath;

    std::wstring root;
    std::size_t restAt = 0;
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && path[2] == L'\\') {
        root = L"\\\\?\\" + path.substr(0, 3);
        restAt = 3;
    } else if (StartsWith(path, L"\\\\")) {
        const std::size_t serverEnd = path.find(L'\\', 2);
        if (serverEnd == std::wstring::npos || serverEnd == 2)
            return fullPath;
        std::size_t shareEnd = path.find(L'\\', serverEnd + 1);
        if (shareEnd == serverEnd + 1)
            return fullPath;
        if (shareEnd == std::wstring::npos)
            shareEnd = path.size();
        root = L"\\\\?\\UNC\\" + path.substr(2, shareEnd - 2) + L"\\";
        restAt = std::min(shareEnd + 1, path.size());
    } else {
        return fullPath;
    }

    std::vector<std::wstring> parts;
    std::size_t at = restAt;
    while (at <= path.size()) {
        std::size_t end = path.find(L'\\', at);
        if (end == std::wstring::npos)
            end = path.size();
        const std::wstring part = path.substr(at, end - at);
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        at = end + 1;
    }

    std::wstring extended = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            extended += L'\\';
        extended += parts[i];
    }
    if (!parts.empty() && path.back() == L'\\')
        extended += L'\\';
    return extended;
}
