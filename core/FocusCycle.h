// The keyboard's and a switch's way round a screen: which of its controls the focus is on, how
// keys move it, and the pace at which scanning moves it by itself. No window in here: the
// screens say which controls are the stops and draw the ring.
#pragma once

#include "base/Types.h"

#include <cstdint>
#include <optional>
#include <string_view>

// What a key does to a screen's focus.
enum class FocusMove { None, Forward, Back, Press };

// Tab, the right and down arrows move the focus forward, Shift+Tab, the left and up arrows back;
// Enter and Space press the control it is on; every other key leaves it.
FocusMove FocusMoveFor(TKey key, bool shift);

// The focus among a screen's stops, numbered from 0 in the order it visits them.
class FocusCycle {
public:
    // A cycle over `stops` stops (at least one), on `home`.
    FocusCycle(int stops, int home) { Reset(stops, home); }

    // Starts again over `stops` stops, on `home`.
    void Reset(int stops, int home);
    int At() const { return at_; }
    int Stops() const { return stops_; }
    // One stop forward or back, round and round.
    void Step(bool forward);

private:
    int stops_ = 1;
    int at_ = 0;
};

// Scanning's pace: how long the focus stays on each control, in milliseconds, when the scanning
// is asked for without a figure, and the fastest and slowest it may be set to.
inline constexpr std::uint32_t DefaultScanMs = 1500;
inline constexpr std::uint32_t FastestScanMs = 500;
inline constexpr std::uint32_t SlowestScanMs = 10000;

// Reads scanning's pace from seconds as a person writes them ("2", "1.5", "1,5", ".75"), to the
// nearest millisecond; nothing for text that is no such figure, or one outside 0.5 to 10 s.
std::optional<std::uint32_t> ReadScanSeconds(std::string_view text);
