// The audio device that sound plays through: the system's, or one of a test's own. It plays one
// clip at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Opens the device and says whether it opened. It may take long (a sound server that takes a
    // connection but never answers holds it for half a minute), so it is called on a thread of
    // its own, never while another call on the device runs.
    virtual bool Open() = 0;
    // Closes the open device, stopping what plays.
    virtual void Close() = 0;
    // Decodes the bytes of a WAV or Ogg Vorbis file into samples of the open device's format;
    // throws Exception with the decoder's reason when it cannot.
    virtual std::vector<std::uint8_t> Decode(std::span<const std::uint8_t> bytes) = 0;
    // How many bytes of samples one second of sound takes on the device.
    virtual std::size_t BytesPerSecond() const = 0;
    // Plays samples from their start, cutting off what plays; false when it cannot.
    virtual bool Play(std::vector<std::uint8_t> samples) = 0;
    // Stops what plays.
    virtual void Halt() = 0;
};

// The system's audio device (SDL's audio through SDL_mixer); null where the build has no mixer.
std::unique_ptr<AudioDevice> SystemAudioDevice();

} // namespace platform
