// The checks a sound file passes before it is decoded, and the decoding itself; internal to the
// toolkit, for its tests and fuzz targets.
#pragma once

#include "files/SysUtils.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A file that was read but holds no sound the toolkit plays.
class EInvalidSound : public Exception {
public:
    using Exception::Exception;
};

// The sample rates and channel counts that are played.
inline constexpr int MinSoundRate = 8000;
inline constexpr int MaxSoundRate = 96000;
inline constexpr int MaxSoundChannels = 2;

// What the header of a sound file says of it.
struct SoundFileFacts {
    enum class Kind { Wav, OggVorbis } kind = Kind::Wav;
    int channels = 0;
    int rate = 0;
    // Sample frames the file holds, as its header tells.
    std::uint64_t frames = 0;
};

// Reads the header of a WAV (PCM, float, A-law or mu-law) or Ogg Vorbis file and checks it
// against the limits: channels, rate, MaxSoundSeconds, and for Ogg Vorbis also the most audio
// its packets can decode to. Throws EInvalidSound naming path and the reason otherwise.
SoundFileFacts CheckSoundFile(std::span<const std::uint8_t> bytes, const std::string& path);

// Checks and decodes a sound file's bytes into samples of the open audio device's format.
// Throws EInvalidSound as CheckSoundFile does, or when the decoder refuses the file; throws
// Exception when no audio device is open.
std::vector<std::uint8_t> DecodeSound(std::span<const std::uint8_t> bytes, const std::string& path);

// Opens the audio device unless it is open or has failed to open before, and waits for the
// opening; true when open. (Playing and PrepareSound never wait: they start the opening.)
bool OpenSoundDevice();
// Closes the audio device; the next sound opens it again.
void CloseSoundDevice();
// Whether the audio device is open.
bool SoundDeviceOpen();
// Whether the opening of the audio device has been started (it may be open, or have failed).
bool SoundDeviceAsked();
// Opens the audio device if PrepareSound asked for it since; called by the loop before it waits.
void OpenSoundIfPrepared();

// The number of sound clips that have started playing since the program started.
std::uint64_t SoundClipsStarted();

// From now on appends to *log, for each clip that starts playing, its files in the order they
// play (a file left out as unplayable is not among them); null stops. Lets a test see what a
// screen says, and in which order, on the dummy device, which plays nothing aloud. The record
// ends with the application.
void RecordSoundsPlayed(std::vector<std::vector<std::string>>* log);
