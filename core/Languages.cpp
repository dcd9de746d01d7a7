#include "Languages.h"

#include <algorithm>

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void AddOnce(std::vector<std::string>& codes, std::string code) {
    if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end())
        codes.push_back(std::move(code));
}

} // namespace

std::string LanguageCode(std::string_view tag) {
    std::size_t letters = 0;
    while (letters < tag.size() && IsLetter(tag[letters]))
        ++letters;
    // A language is two letters (three where it has no two-letter code) and ends the tag or is
    // followed by a region, a script, a character set or a modifier; "C" and "POSIX" are none.
    const bool ended = letters == tag.size() ||
                       std::string_view("_-.@").find(tag[letters]) != std::string_view::npos;
    if (letters < 2 || letters > 3 || !ended)
        return {};
    std::string code;
    for (std::size_t i = 0; i < letters; ++i)
        code += Lower(tag[i]);
    return code;
}

std::vector<std::string> DesktopLanguages(const std::vector<std::string>& settings) {
    std::vector<std::string> codes;
    for (const std::string& setting : settings) {
        for (std::size_t at = 0; at <= setting.size();) {
            const std::size_t end = std::min(setting.find(':', at), setting.size());
            AddOnce(codes, LanguageCode(std::string_view(setting).substr(at, end - at)));
            at = end + 1;
        }
    }
    return codes;
}

std::string ChooseSoundLanguage(const std::vector<std::string>& asked,
                                const std::vector<std::string>& desktop,
                                const std::function<bool(const std::string&)>& hasFolder) {
    std::vector<std::string> codes;
    for (const std::string& code : asked)
        AddOnce(codes, LanguageCode(code));
    for (const std::string& code : desktop)
        AddOnce(codes, code);
    for (const std::string& code : codes) {
        if (hasFolder(code))
            return code;
    }
    return GameLanguage;
}
