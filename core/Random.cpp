#include "Random.h"

#include <chrono>
#include <random>

namespace {
std::mt19937_64& Generator() {
    static std::mt19937_64 generator{0x636F756E74ull};
    return generator;
}
} // namespace

void Randomize() {
    // A seed sequence spreads the few bits in which two start times differ over the whole state.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    std::seed_seq seed{static_cast<std::uint32_t>(ns), static_cast<std::uint32_t>(ns >> 32)};
    Generator().seed(seed);
}

void RandSeed(std::uint64_t seed) {
    Generator().seed(seed);
}

int Random(int n) {
    if (n < 1)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(Generator());
}
