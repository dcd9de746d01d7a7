// Sound over SDL's audio and SDL_mixer: the one file that includes SDL_mixer. The mixer plays one
// clip on one channel; a new clip halts the one playing. Where the mixer is a shared library of
// the system it is loaded when sound is first needed, so that a start-up without sound never
// pays for it; in a static build it is linked in.
#include "forms/Forms.h"
#include "sound/Sound.h"
#include "sound/SoundFiles.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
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

// Where the device is. Opening runs on a thread of its own, as a sound server that takes a
// connection but never answers holds it for half a minute; meanwhile sound is silent.
// Abandoned: the program closed sound while that thread still waited; sound stays off.
enum class Device { Closed, Opening, Open, Failed, Abandoned };

// The thread that opens the device: SDL's own, so that SDL frees what it keeps for the thread
// (its error text) when the thread ends.
class OpenerThread {
public:
    OpenerThread() = default;
    OpenerThread(const OpenerThread&) = delete;
    OpenerThread& operator=(const OpenerThread&) = delete;
    ~OpenerThread() { Wait(); }

    // Runs the function on a new thread; false when no thread can be made.
    bool Start(int (*run)(void*)) {
        Wait();
        thread_ = SDL_CreateThread(run, "count-sound", nullptr);
        return thread_ != nullptr;
    }
    // Waits for the thread to end.
    void Wait() {
        if (thread_)
            SDL_WaitThread(std::exchange(thread_, nullptr), nullptr);
    }
    // Lets the thread end on its own, unwaited for.
    void Detach() {
        if (thread_)
            SDL_DetachThread(std::exchange(thread_, nullptr));
    }

private:
    SDL_Thread* thread_ = nullptr;
};

// How long closing waits for an opening still under way before it leaves it behind.
constexpr int CloseWaitMs = 200;

// A file as last read: its samples, or why it cannot be played.
struct DecodedFile {
    TFileStamp stamp;
    std::vector<std::uint8_t> samples;
    std::string error;
};

// The files kept decoded at most; a game plays twelve.
constexpr std::size_t MaxDecodedFiles = 32;

struct SoundState {
    SoundState() = default;
    SoundState(const SoundState&) = delete;
    SoundState& operator=(const SoundState&) = delete;
    // A program that ends without closing the device stops the mixer's thread first; an opening
    // still under way is left to the end of the process.
    ~SoundState() {
        if (device.load() == Device::Opening)
            opener.Detach();
        else
            opener.Wait();
        if (device.load() != Device::Open)
            return;
        if (chunk) {
            mix.Mix_HaltChannel(0);
            mix.Mix_FreeChunk(chunk);
        }
        mix.Mix_CloseAudio();
        mix.Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool on = true;
    bool prepareAsked = false;
    std::atomic<Device> device = Device::Closed;
    OpenerThread opener;
    // The mixer's library stays loaded once loaded: the libraries it brings in (glib, for one)
    // are not made to be unloaded.
    void* library = nullptr;
    Mixer mix;
    bool mixerLoaded = false;
    // The clip playing, or last played, and the chunk that plays its samples.
    std::vector<std::uint8_t> samples;
    Mix_Chunk* chunk = nullptr;
    // Files already reported as unplayable, so that each is reported once.
    std::set<std::string> reported;
    // The files read so far, by path, so that a file is read and decoded again only once it
    // has changed.
    std::map<std::string, DecodedFile> decoded;
    std::uint64_t started = 0;
};

SoundState state;

// Fills the table from the mixer library, or with the linked-in functions.
bool LoadMixer() {
    if (state.mixerLoaded)
        return true;
#ifdef COUNT_MIXER_LIBRARY
    if (!state.library)
        state.library = SDL_LoadObject(COUNT_MIXER_LIBRARY);
    if (!state.library)
        return false;
#define COUNT_MIXER_LOAD(name)                                                                     \
    state.mix.name = reinterpret_cast<decltype(&::name)>(SDL_LoadFunction(state.library, #name));  \
    if (!state.mix.name)                                                                           \
        return false;
    COUNT_MIXER_FUNCTIONS(COUNT_MIXER_LOAD)
#undef COUNT_MIXER_LOAD
#else
#define COUNT_MIXER_LINK(name) state.mix.name = &::name;
    COUNT_MIXER_FUNCTIONS(COUNT_MIXER_LINK)
#undef COUNT_MIXER_LINK
#endif
    state.mixerLoaded = true;
    return true;
}

void HaltClip() {
    if (state.chunk) {
        state.mix.Mix_HaltChannel(0);
        state.mix.Mix_FreeChunk(state.chunk);
        state.chunk = nullptr;
    }
    state.samples.clear();
    state.samples.shrink_to_fit();
}

// The stamps of regular files, each nothing when there is none at its path or its folder does
// not answer (the read that follows then says so, once). The files of a clip lie in one folder,
// looked at in one call.
std::vector<std::optional<TFileStamp>> StampsOf(const std::vector<std::string>& paths) {
    try {
        return FileStampsOf(paths);
    } catch (const EFOpenError&) {
        return std::vector<std::optional<TFileStamp>>(paths.size());
    }
}

// Reads and decodes a file into the device's samples, or says why it cannot be played.
DecodedFile ReadSound(const std::string& path) {
    DecodedFile file;
    try {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path, MaxSoundFileSize);
        file.samples = DecodeSound(bytes, path);
    } catch (const EInvalidGraphic&) {
        file.error = "The sound " + path + " cannot be played: it is larger than " +
                     std::to_string(MaxSoundFileSize >> 20) + " MB.";
    } catch (const std::exception& e) {
        file.error = e.what();
    }
    return file;
}

// The file as it is now, whose stamp was just taken: kept from the last time while it has not
// changed since.
const DecodedFile& CurrentSound(const std::string& path, const std::optional<TFileStamp>& stamp,
                                DecodedFile& unkept) {
    const auto kept = state.decoded.find(path);
    if (stamp && kept != state.decoded.end() && kept->second.stamp == *stamp)
        return kept->second;
    unkept = ReadSound(path);
    if (!stamp)
        return unkept;
    unkept.stamp = *stamp;
    if (state.decoded.size() >= MaxDecodedFiles && kept == state.decoded.end())
        state.decoded.clear();
    return state.decoded[path] = std::move(unkept);
}

void Report(const std::string& path, const std::string& message) {
    if (!state.reported.insert(path).second)
        return;
    const char* title = Application ? Application->Title.c_str() : "count";
    std::fprintf(stderr, "%s: %s\n", title, message.c_str());
}

} // namespace

namespace {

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

// Opens SDL's audio and the mixer's device; runs on the opener thread.
bool OpenNow() {
    SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (!LoadMixer() || state.mix.Mix_OpenAudioDevice(DeviceRate, AUDIO_S16SYS, DeviceChannels,
                                                      DeviceBufferFrames, nullptr, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    state.mix.Mix_Init(MIX_INIT_OGG);
    state.mix.Mix_AllocateChannels(1);
    return true;
}

// Starts opening the device unless it is open, opening or has failed; returns at once.
void StartOpening() {
    if (state.device.load() != Device::Closed)
        return;
#ifdef __EMSCRIPTEN__
    // A page has no threads to spare, and the browser's audio opens without waiting.
    state.device.store(OpenNow() ? Device::Open : Device::Failed);
    return;
#endif
    state.device.store(Device::Opening);
    const bool started = state.opener.Start([](void*) {
        const bool open = OpenNow();
        Device expected = Device::Opening;
        state.device.compare_exchange_strong(expected, open ? Device::Open : Device::Failed);
        return 0;
    });
    if (!started)
        state.device.store(Device::Failed);
}

// True when the device is open, as the opener thread left it.
bool DeviceOpen() {
    return state.device.load(std::memory_order_acquire) == Device::Open;
}

} // namespace

bool OpenSoundDevice() {
    StartOpening();
    if (state.device.load() != Device::Abandoned)
        state.opener.Wait();
    return DeviceOpen();
}

void CloseSoundDevice() {
    state.decoded.clear();
    state.prepareAsked = false;
    for (int waited = 0; state.device.load() == Device::Opening && waited < CloseWaitMs;
         waited += 5)
        SDL_Delay(5);
    Device expected = Device::Opening;
    if (state.device.compare_exchange_strong(expected, Device::Abandoned)) {
        state.opener.Detach();
        return;
    }
    state.opener.Wait();
    if (state.device.load() == Device::Open) {
        HaltClip();
        state.mix.Mix_CloseAudio();
        state.mix.Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (state.device.load() != Device::Abandoned)
        state.device.store(Device::Closed);
}

bool SoundDeviceOpen() {
    return DeviceOpen();
}

bool SoundDeviceAsked() {
    return state.device.load() != Device::Closed;
}

void OpenSoundIfPrepared() {
    if (std::exchange(state.prepareAsked, false) && state.on)
        StartOpening();
}

std::vector<std::uint8_t> DecodeSound(std::span<const std::uint8_t> bytes,
                                      const std::string& path) {
    if (!DeviceOpen())
        throw Exception("No audio device is open.");
    CheckSoundFile(bytes, path);
    Mix_Chunk* decoded = state.mix.Mix_LoadWAV_RW(
        SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!decoded)
        throw EInvalidSound("The sound " + path + " cannot be played: " + SDL_GetError() + ".");
    const std::unique_ptr<Mix_Chunk, decltype(state.mix.Mix_FreeChunk)> owned(
        decoded, state.mix.Mix_FreeChunk);
    // Rounding in the conversion to the device's rate may add a little.
    constexpr std::size_t most =
        static_cast<std::size_t>(MaxSoundSeconds + 1) * DeviceRate * DeviceFrameBytes;
    if (decoded->alen > most)
        throw EInvalidSound("The sound " + path + " cannot be played: it is longer than " +
                            std::to_string(MaxSoundSeconds) + " seconds.");
    return std::vector<std::uint8_t>(decoded->abuf, decoded->abuf + decoded->alen);
}

std::uint64_t SoundClipsStarted() {
    return state.started;
}

void PlaySounds(const std::vector<std::string>& paths) {
    if (!state.on || paths.empty())
        return;
    // The first need opens the device; until it is open, sound is silent.
    StartOpening();
    if (!DeviceOpen())
        return;
    std::vector<std::uint8_t> clip;
    const std::vector<std::optional<TFileStamp>> stamps = StampsOf(paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        DecodedFile unkept;
        const DecodedFile& file = CurrentSound(path, stamps[i], unkept);
        if (!file.error.empty()) {
            Report(path, file.error);
            continue;
        }
        clip.insert(clip.end(), file.samples.begin(), file.samples.end());
        state.reported.erase(path);
    }
    HaltClip();
    if (clip.empty())
        return;
    state.samples = std::move(clip);
    state.chunk = state.mix.Mix_QuickLoad_RAW(state.samples.data(),
                                              static_cast<Uint32>(state.samples.size()));
    if (state.chunk && state.mix.Mix_PlayChannelTimed(0, state.chunk, 0, -1) == 0)
        ++state.started;
}

bool PrepareSoundFiles(const std::vector<std::string>& paths) {
    if (!state.on || paths.empty())
        return true;
    const Device device = state.device.load(std::memory_order_acquire);
    if (device == Device::Opening || (device == Device::Closed && state.prepareAsked))
        return false;
    if (device != Device::Open)
        return true;
    const std::vector<std::optional<TFileStamp>> stamps = StampsOf(paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        DecodedFile unkept;
        CurrentSound(paths[i], stamps[i], unkept);
    }
    return true;
}

void StopSound() {
    if (DeviceOpen())
        HaltClip();
}

void SetSoundOn(bool on) {
    state.on = on;
    if (!on)
        StopSound();
}

bool SoundOn() {
    return state.on;
}

void ReleaseSound() {
    // An opening still under way is left to finish: waiting for it could hold the screen.
    if (DeviceOpen())
        CloseSoundDevice();
}

void PrepareSound() {
    if (state.on && state.device.load() == Device::Closed)
        state.prepareAsked = true;
}
