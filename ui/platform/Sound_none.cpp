// Sound where the build has no SDL_mixer: every sound is silent, as where no audio device opens.
#include "sound/Sound.h"
#include "sound/SoundFiles.h"

void PlaySounds(const std::vector<std::string>&) {}
bool PrepareSoundFiles(const std::vector<std::string>&) {
    return true;
}
void StopSound() {}

namespace {
bool soundOn = true;
} // namespace

void SetSoundOn(bool on) {
    soundOn = on;
}
bool SoundOn() {
    return soundOn;
}
void PrepareSound() {}
void ReleaseSound() {}

std::vector<std::uint8_t> DecodeSound(std::span<const std::uint8_t>, const std::string&) {
    throw Exception("No audio device is open.");
}
bool OpenSoundDevice() {
    return false;
}
void CloseSoundDevice() {}
bool SoundDeviceOpen() {
    return false;
}
bool SoundDeviceAsked() {
    return false;
}
void OpenSoundIfPrepared() {}
std::uint64_t SoundClipsStarted() {
    return 0;
}
