// What plays: clips made of sound files, each file read and decoded again only once it has
// changed, through an audio device that opens on a thread of its own and is never waited for
// while the game runs.
#include "sound/Sound.h"

#include "sound/SoundFiles.h"
#include "sound/SoundPlayer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A page has no threads to spare, and the browser's audio opens without waiting.
#define COUNT_SOUND_OPENS_DIRECTLY 1
#endif

namespace {

// Abandoned: the player closed sound while the opening still went on; sound stays off.
enum class Device { Closed, Opening, Open, Failed, Abandoned };

// Whether sound is wanted: the one thing sound keeps outside the player, as the command line sets
// it before the application exists.
std::atomic<bool> soundOn{true};

TSoundPlayer* live = nullptr;

// The files kept decoded at most; a game plays twelve.
constexpr std::size_t MaxDecodedFiles = 32;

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

} // namespace

// The device and where its opening is. The thread that opens it holds this too, so a thread left
// to an opening that never ends writes only here.
struct TSoundPlayer::Opening {
    explicit Opening(std::unique_ptr<platform::AudioDevice> d) : device(std::move(d)) {}
    const std::unique_ptr<platform::AudioDevice> device;
    std::atomic<Device> state{Device::Closed};
    std::mutex lock;
    std::condition_variable settled;
};

TSoundPlayer::TSoundPlayer(std::unique_ptr<platform::AudioDevice> device,
                           const std::string* program)
    : opening_(std::make_shared<Opening>(std::move(device))), program_(program) {
    live = this;
}

TSoundPlayer::~TSoundPlayer() {
    Close();
    if (live == this)
        live = nullptr;
}

TSoundPlayer* TSoundPlayer::Live() {
    return live;
}

void TSoundPlayer::StartOpening() {
    Opening& o = *opening_;
    if (o.state.load() != Device::Closed)
        return;
    if (!o.device) {
        o.state.store(Device::Failed);
        return;
    }
#ifdef COUNT_SOUND_OPENS_DIRECTLY
    o.state.store(o.device->Open() ? Device::Open : Device::Failed);
#else
    if (opener_.joinable())
        opener_.join();
    o.state.store(Device::Opening);
    try {
        opener_ = std::thread([o = opening_] {
            const bool open = o->device->Open();
            {
                const std::lock_guard held(o->lock);
                Device expected = Device::Opening;
                o->state.compare_exchange_strong(expected, open ? Device::Open : Device::Failed);
            }
            o->settled.notify_all();
        });
    } catch (const std::system_error&) {
        o.state.store(Device::Failed);
    }
#endif
}

bool TSoundPlayer::OpenAndWait() {
    StartOpening();
    if (opening_->state.load() != Device::Abandoned && opener_.joinable())
        opener_.join();
    return DeviceOpen();
}

void TSoundPlayer::Close() {
    Opening& o = *opening_;
    decoded_.clear();
    prepareAsked_ = false;
    {
        std::unique_lock held(o.lock);
        o.settled.wait_for(held, std::chrono::milliseconds(CloseWaitMs),
                           [&] { return o.state.load() != Device::Opening; });
        Device expected = Device::Opening;
        if (o.state.compare_exchange_strong(expected, Device::Abandoned)) {
            held.unlock();
            opener_.detach();
            return;
        }
    }
    if (opener_.joinable())
        opener_.join();
    if (o.state.load() == Device::Open) {
        o.device->Halt();
        o.device->Close();
    }
    if (o.state.load() != Device::Abandoned)
        o.state.store(Device::Closed);
}

bool TSoundPlayer::DeviceOpen() const {
    return opening_->state.load(std::memory_order_acquire) == Device::Open;
}

bool TSoundPlayer::DeviceAsked() const {
    return opening_->state.load() != Device::Closed;
}

void TSoundPlayer::AskToPrepare() {
    if (soundOn && opening_->state.load() == Device::Closed)
        prepareAsked_ = true;
}

void TSoundPlayer::OpenIfPrepared() {
    if (std::exchange(prepareAsked_, false) && soundOn)
        StartOpening();
}

std::vector<std::uint8_t> TSoundPlayer::Decode(std::span<const std::uint8_t> bytes,
                                               const std::string& path) {
    if (!DeviceOpen())
        throw Exception("No audio device is open.");
    CheckSoundFile(bytes, path);
    std::vector<std::uint8_t> samples;
    try {
        samples = opening_->device->Decode(bytes);
    } catch (const Exception& e) {
        throw EInvalidSound("The sound " + path + " cannot be played: " + e.what() + ".");
    }
    // Rounding in the conversion to the device's rate may add a little.
    const std::size_t most =
        static_cast<std::size_t>(MaxSoundSeconds + 1) * opening_->device->BytesPerSecond();
    if (samples.size() > most)
        throw EInvalidSound("The sound " + path + " cannot be played: it is longer than " +
                            std::to_string(MaxSoundSeconds) + " seconds.");
    return samples;
}

TSoundPlayer::DecodedFile TSoundPlayer::ReadSound(const std::string& path) {
    DecodedFile file;
    try {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path, MaxSoundFileSize);
        file.samples = Decode(bytes, path);
    } catch (const EInvalidGraphic&) {
        file.error = "The sound " + path + " cannot be played: it is larger than " +
                     std::to_string(MaxSoundFileSize >> 20) + " MB.";
    } catch (const std::exception& e) {
        file.error = e.what();
    }
    return file;
}

const TSoundPlayer::DecodedFile& TSoundPlayer::CurrentSound(const std::string& path,
                                                            const std::optional<TFileStamp>& stamp,
                                                            DecodedFile& unkept) {
    const auto kept = decoded_.find(path);
    if (stamp && kept != decoded_.end() && SameVersion(kept->second.stamp, *stamp))
        return kept->second;
    unkept = ReadSound(path);
    if (!stamp)
        return unkept;
    unkept.stamp = *stamp;
    if (decoded_.size() >= MaxDecodedFiles && kept == decoded_.end())
        decoded_.clear();
    return decoded_[path] = std::move(unkept);
}

void TSoundPlayer::Report(const std::string& path, const std::string& message) {
    if (!reported_.insert(path).second)
        return;
    std::fprintf(stderr, "%s: %s\n", program_ ? program_->c_str() : "count", message.c_str());
}

void TSoundPlayer::Play(const std::vector<std::string>& paths) {
    if (!soundOn || paths.empty())
        return;
    // The first need opens the device; until it is open, sound is silent.
    StartOpening();
    if (!DeviceOpen())
        return;
    std::vector<std::uint8_t> clip;
    std::vector<std::string> inClip;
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
        inClip.push_back(path);
        reported_.erase(path);
    }
    if (clip.empty()) {
        opening_->device->Halt();
        return;
    }
    if (!opening_->device->Play(std::move(clip)))
        return;
    ++started_;
    if (played_)
        played_->push_back(std::move(inClip));
}

bool TSoundPlayer::Prepare(const std::vector<std::string>& paths) {
    if (!soundOn || paths.empty())
        return true;
    const Device device = opening_->state.load(std::memory_order_acquire);
    if (device == Device::Opening || (device == Device::Closed && prepareAsked_))
        return false;
    if (device != Device::Open)
        return true;
    const std::vector<std::optional<TFileStamp>> stamps = StampsOf(paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // A file without a stamp is not there, or in a web page not there yet: reading it now
        // could only fail, or wait for it.
        if (!stamps[i])
            continue;
        DecodedFile unkept;
        CurrentSound(paths[i], stamps[i], unkept);
    }
    return true;
}

void TSoundPlayer::Stop() {
    if (DeviceOpen())
        opening_->device->Halt();
}

// ---- Sound.h and SoundFiles.h, on the player that lives ------------------------------------

void PlaySounds(const std::vector<std::string>& paths) {
    if (live)
        live->Play(paths);
}

bool PrepareSoundFiles(const std::vector<std::string>& paths) {
    return !live || live->Prepare(paths);
}

void StopSound() {
    if (live)
        live->Stop();
}

void SetSoundOn(bool on) {
    soundOn = on;
    if (!on)
        StopSound();
}

bool SoundOn() {
    return soundOn;
}

void ReleaseSound() {
    // An opening still under way is left to finish: waiting for it could hold the screen.
    if (live && live->DeviceOpen())
        live->Close();
}

void PrepareSound() {
    if (live)
        live->AskToPrepare();
}

std::vector<std::uint8_t> DecodeSound(std::span<const std::uint8_t> bytes,
                                      const std::string& path) {
    if (!live)
        throw Exception("No audio device is open.");
    return live->Decode(bytes, path);
}

bool OpenSoundDevice() {
    return live && live->OpenAndWait();
}

void CloseSoundDevice() {
    if (live)
        live->Close();
}

bool SoundDeviceOpen() {
    return live && live->DeviceOpen();
}

bool SoundDeviceAsked() {
    return live && live->DeviceAsked();
}

void OpenSoundIfPrepared() {
    if (live)
        live->OpenIfPrepared();
}

std::uint64_t SoundClipsStarted() {
    return live ? live->ClipsStarted() : 0;
}

void RecordSoundsPlayed(std::vector<std::vector<std::string>>* log) {
    if (live)
        live->RecordPlayed(log);
}
