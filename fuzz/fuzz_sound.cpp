// Any bytes through the sound loader, as the game meets a file in its sound folder: the header
// checks, then SDL_mixer's decoder into samples of SDL's dummy audio device. What comes back is
// never longer than the limit allows, and is read whole.
#include "sound/Sound.h"
#include "sound/SoundFiles.h"
#include "sound/SoundPlayer.h"

#include <SDL.h>

#include <cstdlib>

namespace {

// 16-bit stereo at 44.1 kHz, the device's format, with the slack of the rate conversion.
constexpr std::size_t MostSampleBytes = static_cast<std::size_t>(MaxSoundSeconds + 1) * 44100 * 4;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The player the decoder works in, for the whole run.
    static TSoundPlayer player;
    if (!OpenSoundDevice())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const std::vector<std::uint8_t> samples = DecodeSound({data, size}, "input");
        if (samples.size() > MostSampleBytes)
            std::abort();
        unsigned sum = 0;
        for (std::size_t i = 0; i < samples.size(); i += 64)
            sum += samples[i];
        volatile unsigned keep = sum;
        (void)keep;
    } catch (const EInvalidSound&) {
    }
    return 0;
}
