#include "platform/Desktop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The text without blanks around it.
std::string Trimmed(const char* text) {
    const std::string s(text);
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The number that all of text holds, or NaN.
double WholeText(const char* text, bool integerOnly) {
    if (!text)
        return NAN;
    const std::string s = Trimmed(text);
    if (s.empty() || s.size() > 12)
        return NAN;
    char* end = nullptr;
    const double value = integerOnly ? static_cast<double>(std::strtol(s.c_str(), &end, 10))
                                     : std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() ? value : NAN;
}

} // namespace

int ScaleFromGdkScale(const char* text) {
    const double value = WholeText(text, true);
    return value >= 1 && value <= MaxScaleFactor ? static_cast<int>(value) : 0;
}

int ScaleFromXftDpi(const char* text) {
    const double dpi = WholeText(text, false);
    if (!(dpi > 0) || !std::isfinite(dpi))
        return 0;
    return std::clamp(static_cast<int>(std::min(dpi / 96, 100.0)), 1, MaxScaleFactor);
}

std::vector<std::string> EntriesOfNullSeparatedList(const wchar_t* list) {
    std::vector<std::string> entries;
    for (const wchar_t* at = list; at && *at; ++at) {
        std::string entry;
        for (; *at; ++at) {
            if (*at > 0 && *at < 128)
                entry += static_cast<char>(*at);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<std::string> EntriesOfCommaSeparatedList(std::string_view list) {
    std::vector<std::string> entries;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find(',', at), list.size());
        if (end > at)
            entries.emplace_back(list.substr(at, end - at));
        at = end + 1;
    }
    return entries;
}
