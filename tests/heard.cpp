// Finds a clip in what SDL's disk audio driver wrote while the game played: 16-bit stereo at
// 44.1 kHz, the game's device format. The clip is made as the game makes it, from its files
// through the toolkit's own loader, and looked for by normalised cross-correlation.
//   heard find CAPTURE FROM_BYTE WITHIN_MS FILE...
//       prints "<ms> <score>": where the clip of the files played one after the other fits
//       the capture best, in ms after FROM_BYTE, at most WITHIN_MS later, and how well (1 is
//       a perfect fit)
//   heard loudest CAPTURE FROM_BYTE MS
//       prints the largest sample magnitude of the MS milliseconds from FROM_BYTE (0 is silence)
#include "files/SysUtils.h"
#include "sound/Sound.h"
#include "sound/SoundFiles.h"
#include "sound/SoundPlayer.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr int FrameBytes = 4;

// The capture from a byte on, as mono samples at half the rate: enough for speech, and four
// times fewer products to sum.
std::vector<float> MonoHalfRate(const std::vector<std::uint8_t>& bytes, std::size_t from) {
    std::vector<float> out;
    from -= from % FrameBytes;
    for (std::size_t at = from; at + 2 * FrameBytes <= bytes.size(); at += 2 * FrameBytes) {
        float sum = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t s = at + 2 * i;
            sum += static_cast<float>(static_cast<std::int16_t>(bytes[s] | bytes[s + 1] << 8));
        }
        out.push_back(sum / 4);
    }
    return out;
}

int Usage() {
    std::fputs("usage: heard find CAPTURE FROM_BYTE WITHIN_MS FILE...\n"
               "       heard loudest CAPTURE FROM_BYTE MS\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5)
        return Usage();
    const std::string mode = argv[1];
    const std::vector<std::uint8_t> capture = ReadWholeFile(argv[2], std::size_t{1} << 30);
    const std::size_t from = std::strtoull(argv[3], nullptr, 10);
    const double ms = std::strtod(argv[4], nullptr);
    if (from > capture.size()) {
        std::fprintf(stderr, "heard: the capture holds %zu bytes, not %zu\n", capture.size(), from);
        return 1;
    }
    if (mode == "loudest") {
        const std::size_t end =
            std::min(capture.size(), from + static_cast<std::size_t>(ms * Rate / 1000) * 4);
        int loudest = 0;
        for (std::size_t at = from - from % 2; at + 2 <= end; at += 2)
            loudest = std::max(
                loudest, std::abs(static_cast<std::int16_t>(capture[at] | capture[at + 1] << 8)));
        std::printf("%d\n", loudest);
        return 0;
    }
    if (mode != "find" || argc < 6)
        return Usage();

    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    TSoundPlayer player;
    if (!OpenSoundDevice()) {
        std::fprintf(stderr, "heard: SDL's dummy audio device does not open\n");
        return 1;
    }
    std::vector<std::uint8_t> clipBytes;
    for (int i = 5; i < argc; ++i) {
        const std::vector<std::uint8_t> file = ReadWholeFile(argv[i]);
        const std::vector<std::uint8_t> samples = DecodeSound(file, argv[i]);
        clipBytes.insert(clipBytes.end(), samples.begin(), samples.end());
    }
    CloseSoundDevice();
    const std::vector<float> clip = MonoHalfRate(clipBytes, 0);
    const std::vector<float> heard = MonoHalfRate(capture, from);
    double clipEnergy = 0;
    for (float c : clip)
        clipEnergy += static_cast<double>(c) * c;

    const std::size_t lags = static_cast<std::size_t>(ms * Rate / 2 / 1000);
    double bestScore = -1;
    std::size_t bestLag = 0;
    for (std::size_t lag = 0; lag <= lags && lag < heard.size(); ++lag) {
        double product = 0, energy = 0;
        for (std::size_t i = 0; i < clip.size(); ++i) {
            // Beyond the end of the capture the clip meets silence.
            const double h = lag + i < heard.size() ? heard[lag + i] : 0.0;
            product += h * clip[i];
            energy += h * h;
        }
        const double score = energy > 0 ? product / std::sqrt(energy * clipEnergy) : 0;
        if (score > bestScore) {
            bestScore = score;
            bestLag = lag;
        }
    }
    std::printf("%.1f %.3f\n", static_cast<double>(bestLag) * 2000.0 / Rate, bestScore);
    return 0;
}
