// A build without SDL_mixer has no audio device: sound is silent, as where none opens.
#include "platform/AudioDevice.h"

std::unique_ptr<platform::AudioDevice> platform::SystemAudioDevice() {
    return nullptr;
}
