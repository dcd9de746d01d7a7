#include "FocusCycle.h"

#include <algorithm>

FocusMove FocusMoveFor(TKey key, bool shift) {
    switch (key) {
    case TKey::Tab:
        return shift ? FocusMove::Back : FocusMove::Forward;
    case TKey::Right:
    case TKey::Down:
        return FocusMove::Forward;
    case TKey::Left:
    case TKey::Up:
        return FocusMove::Back;
    case TKey::Enter:
    case TKey::Space:
        return FocusMove::Press;
    default:
        return FocusMove::None;
    }
}

void FocusCycle::Reset(int stops, int home) {
    stops_ = std::max(stops, 1);
    at_ = std::clamp(home, 0, stops_ - 1);
}

void FocusCycle::Step(bool forward) {
    at_ = (at_ + (forward ? 1 : stops_ - 1)) % stops_;
}

std::optional<std::uint32_t> ReadScanSeconds(std::string_view text) {
    // Whole seconds, then a fraction after a point or a comma; at least one digit in all.
    std::uint64_t whole = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        whole = whole * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (whole > SlowestScanMs)
            return std::nullopt;
    }
    bool digits = i > 0;
    // The fraction in millionths of a second, enough to round to the nearest millisecond.
    std::uint64_t micro = 0;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        std::uint64_t place = 100000;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            micro += place * static_cast<std::uint64_t>(text[i] - '0');
            place /= 10;
            digits = true;
        }
    }
    if (!digits || i != text.size())
        return std::nullopt;
    const std::uint64_t ms = whole * 1000 + (micro + 500) / 1000;
    if (ms < FastestScanMs || ms > SlowestScanMs)
        return std::nullopt;
    return static_cast<std::uint32_t>(ms);
}
