// What plays: the sound room's part of the toolkit's state, owned by the application while it
// runs. The functions of Sound.h and SoundFiles.h act on the one that lives; while none does, sound
// is silent. Internal to the toolkit.
#pragma once

#include "files/SysUtils.h"
#include "platform/AudioDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

class TSoundPlayer {
public:
    // Plays through device; a null device never opens, and sound is silent. program names the
    // program in the lines written to standard error.
    explicit TSoundPlayer(
        std::unique_ptr<platform::AudioDevice> device = platform::SystemAudioDevice(),
        const std::string* program = nullptr);
    // Closes the device. An opening still under way is waited for CloseWaitMs at most and then
    // left to finish on its own thread, which touches nothing of this player afterwards.
    ~TSoundPlayer();
    TSoundPlayer(const TSoundPlayer&) = delete;
    TSoundPlayer& operator=(const TSoundPlayer&) = delete;

    // The player that lives now; null while none does.
    static TSoundPlayer* Live();

    // How long closing waits for an opening still under way before it leaves it behind.
    static constexpr int CloseWaitMs = 200;

    void Play(const std::vector<std::string>& paths);
    bool Prepare(const std::vector<std::string>& paths);
    void Stop();
    // Starts opening the device unless it is open, opening or has failed; returns at once.
    void StartOpening();
    // Starts the opening, then waits for it; true when the device is open.
    bool OpenAndWait();
    // Closes the device, waiting CloseWaitMs at most for an opening under way (which is then
    // left behind, and sound stays off).
    void Close();
    bool DeviceOpen() const;
    bool DeviceAsked() const;
    void AskToPrepare();
    void OpenIfPrepared();
    std::vector<std::uint8_t> Decode(std::span<const std::uint8_t> bytes, const std::string& path);
    std::uint64_t ClipsStarted() const { return started_; }
    // Appends to *log the files of each clip that starts from now on; null stops.
    void RecordPlayed(std::vector<std::vector<std::string>>* log) { played_ = log; }

    // Where the device is, shared with the thread that opens it.
    struct Opening;

private:
    // A file as last read: its samples, or why it cannot be played.
    struct DecodedFile {
        TFileStamp stamp;
        std::vector<std::uint8_t> samples;
        std::string error;
    };

    DecodedFile ReadSound(const std::string& path);
    const DecodedFile& CurrentSound(const std::string& path, const std::optional<TFileStamp>& stamp,
                                    DecodedFile& unkept);
    void Report(const std::string& path, const std::string& message);

    const std::shared_ptr<Opening> opening_;
    // The thread that opens the device, while it is to be waited for.
    std::thread opener_;
    const std::string* program_;
    bool prepareAsked_ = false;
    // Files already reported as unplayable, so that each is reported once.
    std::set<std::string> reported_;
    // The files read so far, by path, so that a file is read and decoded again only once it
    // has changed.
    std::map<std::string, DecodedFile> decoded_;
    std::uint64_t started_ = 0;
    // Where the files of the clips that start are recorded, for tests; null when nowhere.
    std::vector<std::vector<std::string>>* played_ = nullptr;
};
