#include "base/Utf8.h"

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
