// The audio device over SDL's audio and SDL_mixer: the one file that includes SDL_mixer. The
// mixer plays one clip on one channel; a new clip halts the one playing. Where the mixer is a
// shared library of the system it is loaded when sound is first needed, so that a start-up without
// sound never pays for it; in a static build it is linked in.
#include "platform/AudioDevice.h"

#include "base/Errors.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>
#include <thread>
#include <utility>

namespace {

// The device's format: CD rate, 16-bit stereo, and a buffer of 512 frames (12 ms), short
// enough for a sound to start well within 50 ms of the click that asks for it.
constexpr int DeviceRate = 44100;
constexpr int DeviceChannels = 2;
constexpr int DeviceBufferFrames = 512;
constexpr int DeviceFrameBytes = 2 * DeviceChannels;

// The mixer's functions that are used, reached through one table.
#define COUNT_MIXER_FUNCTIONS(X)                                                                   \
    X(Mix_Init)                                                                                    \
    X(Mix_Quit)                                                                                    \
    X(Mix_OpenAudioDevice)                                                                         \
    X(Mix_CloseAudio)                                                                              \
    X(Mix_AllocateChannels)                                                                        \
    X(Mix_LoadWAV_RW)                                                                              \
    X(Mix_QuickLoad_RAW)                                                                           \
    X(Mix_FreeChunk)                                                                               \
    X(Mix_PlayChannelTimed)                                                                        \
    X(Mix_HaltChannel)

struct Mixer {
#define COUNT_MIXER_POINTER(name) decltype(&::name) name = nullptr;
    COUNT_MIXER_FUNCTIONS(COUNT_MIXER_POINTER)
#undef COUNT_MIXER_POINTER
};

// Fills the table from the mixer library, or with the linked-in functions. The library is loaded
// once and never unloaded: the libraries it brings in (glib, for one) are not made to be.
bool LoadMixer(Mixer& mix) {
#ifdef COUNT_MIXER_LIBRARY
    void* const library = SDL_LoadObject(COUNT_MIXER_LIBRARY);
    if (!library)
        return false;
#define COUNT_MIXER_LOAD(name)                                                                     \
    mix.name = reinterpret_cast<decltype(&::name)>(SDL_LoadFunction(library, #name));              \
    if (!mix.name)                                                                                 \
        return false;
    COUNT_MIXER_FUNCTIONS(COUNT_MIXER_LOAD)
#undef COUNT_MIXER_LOAD
#else
#define COUNT_MIXER_LINK(name) mix.name = &::name;
    COUNT_MIXER_FUNCTIONS(COUNT_MIXER_LINK)
#undef COUNT_MIXER_LINK
#endif
    return true;
}

#ifdef COUNT_ALSA_LIBRARY
// ALSA's library writes its own lines to standard error when it finds no sound card; a
// machine without sound is an ordinary one for the game, so its reports go nowhere. The
// library is the one SDL loads, so the handler is its own.
extern "C" void IgnoreAlsaReport(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = SDL_LoadObject(COUNT_ALSA_LIBRARY);
    if (!alsa)
        return;
    if (auto set =
            reinterpret_cast<int (*)(Handler)>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler")))
        set(&IgnoreAlsaReport);
    // Kept loaded, as SDL keeps it: the handler lives in the library's state.
}
#else
void SilenceAlsa() {}
#endif

class MixerDevice final : public platform::AudioDevice {
public:
    ~MixerDevice() override {
        if (open_)
            Close();
    }

    bool Open() override {
        SilenceAlsa();
        bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (opened &&
            (!LoadMixer(mix_) || mix_.Mix_OpenAudioDevice(DeviceRate, AUDIO_S16SYS, DeviceChannels,
                                                          DeviceBufferFrames, nullptr, 0) != 0)) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            opened = false;
        }
        if (opened) {
            mix_.Mix_Init(MIX_INIT_OGG);
            mix_.Mix_AllocateChannels(1);
        }
        open_ = opened;
        // SDL keeps an error text for each thread; on a thread it did not make, it is freed only
        // when asked.
        if (std::this_thread::get_id() != madeOn_)
            SDL_TLSCleanup();
        return opened;
    }

    void Close() override {
        if (!open_)
            return;
        Halt();
        mix_.Mix_CloseAudio();
        mix_.Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open_ = false;
    }

    std::vector<std::uint8_t> Decode(std::span<const std::uint8_t> bytes) override {
        if (!open_)
            throw Exception("No audio device is open.");
        Mix_Chunk* decoded = mix_.Mix_LoadWAV_RW(
            SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        if (!decoded)
            throw Exception(SDL_GetError());
        const std::unique_ptr<Mix_Chunk, decltype(mix_.Mix_FreeChunk)> owned(decoded,
                                                                             mix_.Mix_FreeChunk);
        return std::vector<std::uint8_t>(decoded->abuf, decoded->abuf + decoded->alen);
    }

    std::size_t BytesPerSecond() const override {
        return static_cast<std::size_t>(DeviceRate) * DeviceFrameBytes;
    }

    bool Play(std::vector<std::uint8_t> samples) override {
        Halt();
        if (!open_ || samples.empty())
            return false;
        samples_ = std::move(samples);
        chunk_ = mix_.Mix_QuickLoad_RAW(samples_.data(), static_cast<Uint32>(samples_.size()));
        return chunk_ && mix_.Mix_PlayChannelTimed(0, chunk_, 0, -1) == 0;
    }

    void Halt() override {
        if (chunk_) {
            mix_.Mix_HaltChannel(0);
            mix_.Mix_FreeChunk(chunk_);
            chunk_ = nullptr;
        }
        samples_.clear();
        samples_.shrink_to_fit();
    }

private:
    Mixer mix_;
    bool open_ = false;
    // The clip playing, or last played, and the chunk that plays its samples.
    std::vector<std::uint8_t> samples_;
    Mix_Chunk* chunk_ = nullptr;
    const std::thread::id madeOn_ = std::this_thread::get_id();
};

} // namespace

std::unique_ptr<platform::AudioDevice> platform::SystemAudioDevice() {
    return std::make_unique<MixerDevice>();
}
