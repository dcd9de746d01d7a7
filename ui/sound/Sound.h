// Sound: short clips read from WAV or Ogg Vorbis files at the moment they are played, one clip
// at a time. Sound never stands in the program's way: where no audio device opens (none there,
// a sound server that fails, SDL_AUDIODRIVER=dummy) every call is silent and returns at once,
// and a file that cannot be played is left out with one line on standard error, never a box.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The largest sound file, in bytes, and the longest sound, in seconds, that are played.
inline constexpr std::size_t MaxSoundFileSize = 8u << 20;
inline constexpr int MaxSoundSeconds = 10;

// Plays the files one after the other as one clip, from their start, cutting off whatever still
// plays. Each file is looked up now, and read and decoded again whenever its size or time of
// writing differs from the last time it was played, so a file replaced meanwhile plays as it is
// now. One that is missing or cannot be played is left out, with one line on standard error the
// first time (until it plays again). Nothing is read while sound is off. Opens the audio device
// first if it is not open yet.
void PlaySounds(const std::vector<std::string>& paths);

// Looks up, reads and decodes the files as PlaySounds would, without playing them, so that
// playing them soon after starts without that work. False while the audio device is still
// opening (nothing is read then: ask again later); true otherwise, also while sound is off or
// no device opens, when nothing is read.
bool PrepareSoundFiles(const std::vector<std::string>& paths);

// Stops what plays.
void StopSound();

// Sound is on unless turned off; turning it off stops what plays.
void SetSoundOn(bool on);
bool SoundOn();

// Asks for the audio device to be opened the next time the application's loop waits for events,
// so that the first sound starts at once; nothing happens while sound is off.
void PrepareSound();

// Closes the audio device, if it is open, until sound is next needed, so that a program
// waiting on a screen without sound costs nothing; what plays stops. Never waits.
void ReleaseSound();

// The file of a named sound in a folder: name.ogg, else name.wav, the extension in any letter
// case; "" when the folder holds neither.
std::string FindSoundFile(const std::string& folder, const std::string& name);

// The settings that name the languages of the user's interface, first first, as the platform
// gives them: on Windows the user's preferred interface languages ("de-DE"), in the browser
// its preferred languages ("es-ES"), elsewhere LANGUAGE (a colon-separated list), LC_ALL,
// LC_MESSAGES and LANG, those that are set.
std::vector<std::string> UserInterfaceLanguages();
