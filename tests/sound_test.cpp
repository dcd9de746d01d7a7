// Sound files before and after the decoder, and playing them: the header checks refuse what is
// outside the limits with a reason, the decoder turns the game's own files into samples of the
// device, and playing leaves out what cannot be played with one line on standard error. The
// device is SDL's dummy driver; where none opens, playing is silent.
#include "CountedReads.h"
#include "TestFiles.h"
#include "files/FileCalls.h"
#include "files/FileWaits.h"
#include "platform/Desktop.h"
#include "sound/Sound.h"
#include "sound/SoundFiles.h"
#include "sound/SoundPlayer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using testfiles::TempDir;

const std::string RepoZvuk = std::string(COUNT_SOURCE_DIR) + "/Dis/zvuk/";
const std::string RepoSounds = RepoZvuk + "ru/";

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
void AppendChunk(Bytes& b, const char* id, const Bytes& body, std::uint32_t claimed) {
    const std::size_t at = b.size();
    b.resize(at + 8);
    std::copy(id, id + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
    Put32(b, at + 4, claimed);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1)
        b.push_back(0);
}

struct WavShape {
    int tag = 1, channels = 1, rate = 22050, bits = 16;
    std::uint32_t frames = 22050;
    int blockAlign = 0; // 0: as channels and bits give it
    bool formatFirst = true;
    bool withData = true;
    std::uint32_t claimedData = 0; // 0: the data's own size
    bool oddChunkFirst = false;
};

// A WAV file of that shape whose samples are a quiet square wave.
Bytes Wav(const WavShape& s) {
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    const int align = s.blockAlign ? s.blockAlign : s.channels * s.bits / 8;
    Bytes fmt(16, 0);
    Put16(fmt, 0, static_cast<std::uint32_t>(s.tag));
    Put16(fmt, 2, static_cast<std::uint32_t>(s.channels));
    Put32(fmt, 4, static_cast<std::uint32_t>(s.rate));
    Put32(fmt, 8, static_cast<std::uint32_t>(s.rate * align));
    Put16(fmt, 12, static_cast<std::uint32_t>(align));
    Put16(fmt, 14, static_cast<std::uint32_t>(s.bits));
    Bytes data(static_cast<std::size_t>(s.frames) * static_cast<std::size_t>(align));
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = (i / 64) % 2 ? 0x10 : 0xF0;
    if (s.oddChunkFirst)
        AppendChunk(b, "LIST", Bytes(7, 'x'), 7);
    if (s.formatFirst)
        AppendChunk(b, "fmt ", fmt, 16);
    if (s.withData)
        AppendChunk(b, "data", data,
                    s.claimedData ? s.claimedData : static_cast<std::uint32_t>(data.size()));
    if (!s.formatFirst)
        AppendChunk(b, "fmt ", fmt, 16);
    Put32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
    return b;
}

// Where each page of an Ogg stream starts.
std::vector<std::size_t> OggPages(const Bytes& b) {
    std::vector<std::size_t> pages;
    for (std::size_t at = 0; at + 27 <= b.size();) {
        pages.push_back(at);
        std::size_t body = 0;
        for (std::size_t i = 0; i < b[at + 26]; ++i)
            body += b[at + 27 + i];
        at += 27 + b[at + 26] + body;
    }
    return pages;
}

// Runs the check and gives the reason it refused the file, or "" when it took it.
std::string Refusal(const Bytes& bytes) {
    try {
        CheckSoundFile(bytes, "x.snd");
        return {};
    } catch (const EInvalidSound& e) {
        return e.what();
    }
}

// Playing goes to SDL's dummy device, opened afresh for each test.
class Playing : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        SetSoundOn(true);
    }
    void TearDown() override { CloseSoundDevice(); }

    TSoundPlayer player;
};

} // namespace

TEST(SoundCheck, WavFilesInsideTheLimitsPassWithWhatTheirHeaderSays) {
    struct Case {
        const char* what;
        WavShape shape;
        int channels, rate;
        std::uint64_t frames;
    };
    const Case cases[] = {
        {"16-bit mono", {}, 1, 22050, 22050},
        {"float stereo",
         {.tag = 3, .channels = 2, .rate = 44100, .bits = 32, .frames = 4410},
         2,
         44100,
         4410},
        {"A-law", {.tag = 6, .rate = 8000, .bits = 8, .frames = 800}, 1, 8000, 800},
        {"ten seconds exactly", {.rate = 8000, .frames = 80000}, 1, 8000, 80000},
        {"a chunk of odd size before the format",
         {.frames = 100, .oddChunkFirst = true},
         1,
         22050,
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SoundFileFacts facts = CheckSoundFile(Wav(c.shape), "x.wav");
        EXPECT_EQ(facts.kind, SoundFileFacts::Kind::Wav);
        EXPECT_EQ(facts.channels, c.channels);
        EXPECT_EQ(facts.rate, c.rate);
        EXPECT_EQ(facts.frames, c.frames);
    }
}

TEST(SoundCheck, FilesOutsideTheLimitsAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    Bytes mp3 = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0};
    Bytes huge = Wav({.frames = 10});
    huge.resize(MaxSoundFileSize + 1);
    const Case cases[] = {
        {"three channels", Wav({.channels = 3, .frames = 10}), "it has 3 channels"},
        {"no channels", Wav({.channels = 0, .frames = 10, .blockAlign = 2}), "it has 0 channels"},
        {"a rate too low", Wav({.rate = 4000, .frames = 10}), "sample rate 4000 Hz"},
        {"a rate too high", Wav({.rate = 192000, .frames = 10}), "sample rate 192000 Hz"},
        {"longer than allowed", Wav({.rate = 8000, .frames = 80001}), "longer than 10 seconds"},
        {"no samples", Wav({.frames = 0}), "it holds no sound"},
        {"ADPCM", Wav({.tag = 2, .bits = 4, .frames = 10, .blockAlign = 256}), "encoding"},
        {"a block size that does not fit", Wav({.frames = 10, .blockAlign = 3}), "block size"},
        {"a data chunk claiming more than the file holds",
         Wav({.frames = 1000, .claimedData = 1u << 30}), "it is cut short"},
        {"samples before their format", Wav({.frames = 10, .formatFirst = false}),
         "before their format"},
        {"no data chunk", Wav({.withData = false}), "holds no samples"},
        {"no format chunk", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
         "no format chunk"},
        {"an MP3", mp3, "neither a WAV nor an Ogg Vorbis"},
        {"empty", Bytes{}, "neither a WAV nor an Ogg Vorbis"},
        {"larger than allowed", huge, "larger than 8 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string reason = Refusal(c.bytes);
        EXPECT_NE(reason.find("The sound x.snd cannot be played: "), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST(SoundCheck, OggVorbisFilesAreCheckedPageByPage) {
    const Bytes good = testfiles::ReadFile(RepoZvuk + "right.ogg");
    const std::vector<std::size_t> pages = OggPages(good);
    ASSERT_GE(pages.size(), 3u);
    const SoundFileFacts facts = CheckSoundFile(good, "right.ogg");
    EXPECT_EQ(facts.kind, SoundFileFacts::Kind::OggVorbis);
    EXPECT_EQ(facts.channels, 1);
    EXPECT_EQ(facts.rate, 22050);
    EXPECT_GT(facts.frames, 22050u / 4);
    EXPECT_LT(facts.frames, 22050u);

    const std::size_t id = pages[0] + 27 + good[pages[0] + 26]; // the identification header
    const std::size_t last = pages.back();
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        const char* reason;
    };
    const Case cases[] = {
        {"three channels", [&](Bytes& b) { b[id + 11] = 3; }, "it has 3 channels"},
        {"a rate too low", [&](Bytes& b) { Put32(b, id + 12, 1000); }, "sample rate 1000 Hz"},
        {"a last position past the limit",
         [&](Bytes& b) { Put32(b, last + 6, 11 * 22050), Put32(b, last + 10, 0); },
         "longer than 10 seconds"},
        {"cut short", [](Bytes& b) { b = Bytes(b.begin(), b.end() - 10); },
         "not a whole Ogg stream"},
        {"junk after the last page", [](Bytes& b) { b.push_back('x'); }, "not a whole Ogg stream"},
        {"a second stream", [&](Bytes& b) { b[pages[1] + 14] ^= 1; }, "more than one stream"},
        {"Opus, not Vorbis", [&](Bytes& b) { b[id + 1] = 'O'; }, "not Ogg Vorbis"},
        {"impossible block sizes", [&](Bytes& b) { b[id + 28] = 0xF6; }, "block sizes"},
        {"thousands of packets after the end",
         [](Bytes& b) {
             // Pages of 255 empty packets each, with no position of their own.
             Bytes page(27 + 255, 0);
             std::copy(b.begin(), b.begin() + 27, page.begin());
             Put32(page, 6, 0xFFFFFFFF), Put32(page, 10, 0xFFFFFFFF);
             page[26] = 255;
             for (int i = 0; i < 20; ++i)
                 b.insert(b.end(), page.begin(), page.end());
         },
         "packets hold more than its length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        c.change(bytes);
        EXPECT_NE(Refusal(bytes).find(c.reason), std::string::npos) << Refusal(bytes);
    }
}

TEST_F(Playing, TheGamesOwnFilesDecodeToTheirLengthAtTheDevicesRate) {
    ASSERT_TRUE(OpenSoundDevice());
    // The device plays 16-bit stereo at 44.1 kHz: four bytes a frame, two for each at 22.05 kHz.
    for (const std::string& path : {RepoSounds + "3.ogg", RepoSounds + "10.ogg",
                                    RepoZvuk + "right.ogg", RepoZvuk + "wrong.ogg"}) {
        const std::string name = path.substr(path.find("zvuk"));
        SCOPED_TRACE(name);
        const Bytes file = testfiles::ReadFile(path);
        const SoundFileFacts facts = CheckSoundFile(file, name);
        const Bytes samples = DecodeSound(file, name);
        const double seconds = static_cast<double>(samples.size()) / (44100.0 * 4);
        EXPECT_NEAR(seconds, static_cast<double>(facts.frames) / facts.rate, 0.01);
    }
}

TEST_F(Playing, TheDecoderRefusesWhatTheHeaderCheckCannotSee) {
    ASSERT_TRUE(OpenSoundDevice());
    Bytes ogg = testfiles::ReadFile(RepoZvuk + "right.ogg");
    const std::size_t id = 27 + ogg[26];
    ogg[id + 20] ^= 0x55; // a bitrate byte: the page's checksum no longer holds
    EXPECT_THROW(DecodeSound(ogg, "bad.ogg"), EInvalidSound);
    EXPECT_THROW(DecodeSound(Wav({.rate = 4000, .frames = 10}), "low.wav"), EInvalidSound);
}

TEST_F(Playing, AFileThatCannotBePlayedIsLeftOutWithOneLineOnStandardError) {
    ASSERT_TRUE(OpenSoundDevice());
    TempDir dir;
    const Bytes three = testfiles::ReadFile(RepoSounds + "3.ogg");
    testfiles::WriteFile(dir.path() / "3.ogg", three);
    Bytes huge = Wav({.frames = 10});
    huge.resize(MaxSoundFileSize + 100);
    testfiles::WriteFile(dir.path() / "huge.wav", huge);
    testfiles::WriteFile(dir.path() / "broken.ogg", {'O', 'g', 'g', 'S', 0, 1, 2});
    ASSERT_EQ(mkfifo((dir.path() / "fifo.wav").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"missing.wav", "Cannot open file "},
        {"huge.wav", "larger than 8 MB"},
        {"broken.ogg", "not a whole Ogg stream"},
        {"fifo.wav", "Cannot open file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.str() + c.name;
        const std::uint64_t before = SoundClipsStarted();
        ::testing::internal::CaptureStderr();
        PlaySounds({path, dir.str() + "3.ogg"});
        PlaySounds({path});
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Once, naming the file; the good file still plays, and a clip of nothing does not.
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        EXPECT_EQ(SoundClipsStarted(), before + 1);
    }
}

TEST_F(Playing, AFileReportedOnceIsReportedAgainAfterItHasPlayed) {
    ASSERT_TRUE(OpenSoundDevice());
    TempDir dir;
    const std::string path = dir.str() + "1.ogg";
    ::testing::internal::CaptureStderr();
    PlaySounds({path});
    testfiles::WriteFile(path, testfiles::ReadFile(RepoSounds + "1.ogg"));
    PlaySounds({path});
    std::filesystem::remove(path);
    PlaySounds({path});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
}

TEST_F(Playing, WithTheSoundOffNothingIsReadOrPlayed) {
    ASSERT_TRUE(OpenSoundDevice());
    const std::uint64_t before = SoundClipsStarted();
    SetSoundOn(false);
    ::testing::internal::CaptureStderr();
    PlaySounds({RepoSounds + "1.ogg", "/nonexistent/2.wav"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(SoundClipsStarted(), before);
    SetSoundOn(true);
    PlaySounds({RepoSounds + "1.ogg"});
    EXPECT_EQ(SoundClipsStarted(), before + 1);
}

TEST_F(Playing, WhereNoDeviceOpensPlayingIsSilentAndSaysNothing) {
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const std::uint64_t before = SoundClipsStarted();
    ::testing::internal::CaptureStderr();
    PlaySounds({RepoSounds + "1.ogg", "/nonexistent/2.wav"});
    PlaySounds({RepoSounds + "2.ogg"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(SoundClipsStarted(), before);
    EXPECT_FALSE(OpenSoundDevice());
}

TEST(SoundFolder, ANamedSoundIsItsOggElseItsWavInAnyLetterCase) {
    TempDir dir;
    testfiles::WriteFile(dir.path() / "1.WAV", {1});
    testfiles::WriteFile(dir.path() / "2.wav", {1});
    testfiles::WriteFile(dir.path() / "2.Ogg", {1});
    EXPECT_EQ(FindSoundFile(dir.str(), "1"), dir.str() + "1.WAV");
    EXPECT_EQ(FindSoundFile(dir.str(), "2"), dir.str() + "2.Ogg");
    EXPECT_EQ(FindSoundFile(dir.str(), "3"), "");
    EXPECT_EQ(FindSoundFile(dir.str() + "none/", "1"), "");
}

// The desktop's language settings as each platform hands them over: on Linux the variables in
// the order they count (an unset one left out, an empty one kept for the choice to pass over),
// on Windows a list of NUL-ended tags, in the browser a comma-separated one.
TEST(SoundFolder, TheDesktopsLanguageSettingsAsEachPlatformGivesThem) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::vector<std::string> settings;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", {"de_DE.UTF-8"}},
        {"xx:uk", nullptr, nullptr, "en_GB.UTF-8", {"xx:uk", "en_GB.UTF-8"}},
        {nullptr, "C", "fr_FR.UTF-8", "es_ES.UTF-8", {"C", "fr_FR.UTF-8", "es_ES.UTF-8"}},
        {"", nullptr, nullptr, nullptr, {""}},
        {nullptr, nullptr, nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        for (const auto& [name, value] : {std::pair{"LANGUAGE", c.language},
                                          {"LC_ALL", c.lcAll},
                                          {"LC_MESSAGES", c.lcMessages},
                                          {"LANG", c.lang}}) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        EXPECT_EQ(UserInterfaceLanguages(), c.settings) << testing::PrintToString(c.settings);
    }

    EXPECT_EQ(EntriesOfNullSeparatedList(L"de-DE\0en-US\0\0"),
              (std::vector<std::string>{"de-DE", "en-US"}));
    EXPECT_EQ(EntriesOfNullSeparatedList(L"zh-Hant-TW\0\0"),
              std::vector<std::string>{"zh-Hant-TW"});
    EXPECT_EQ(EntriesOfNullSeparatedList(L"\0\0"), std::vector<std::string>{});
    EXPECT_EQ(EntriesOfNullSeparatedList(nullptr), std::vector<std::string>{});
    EXPECT_EQ(EntriesOfNullSeparatedList(L"fr-\u00e9FR\0\0"), std::vector<std::string>{"fr-FR"});

    EXPECT_EQ(EntriesOfCommaSeparatedList("es-ES,es,en-US"),
              (std::vector<std::string>{"es-ES", "es", "en-US"}));
    EXPECT_EQ(EntriesOfCommaSeparatedList("pt-BR"), std::vector<std::string>{"pt-BR"});
    EXPECT_EQ(EntriesOfCommaSeparatedList(",de,,"), std::vector<std::string>{"de"});
    EXPECT_EQ(EntriesOfCommaSeparatedList(""), std::vector<std::string>{});
}

// Every language folder of the game's own sounds holds the ten numbers, and beside the folders
// are the sounds of a right and a wrong answer that every language shares: each at one
// loudness, with headroom, starting at once, neither silent nor longer than a second and a half.
TEST_F(Playing, TheGamesOwnSoundsShareOneLoudnessStartAtOnceAndNeverClip) {
    ASSERT_TRUE(OpenSoundDevice());
    std::vector<std::string> languages;
    for (const auto& entry : std::filesystem::directory_iterator(RepoZvuk)) {
        if (entry.is_directory())
            languages.push_back(entry.path().filename().string());
    }
    for (const char* code : {"ru", "en", "uk", "de", "fr", "es", "pt", "it", "pl", "cs", "tr", "nl",
                             "zh", "ar", "hi", "fi"})
        EXPECT_NE(std::find(languages.begin(), languages.end(), code), languages.end()) << code;
    std::vector<std::string> paths = {RepoZvuk + "right.ogg", RepoZvuk + "wrong.ogg"};
    for (const std::string& language : languages) {
        EXPECT_TRUE(language.size() == 2 && std::islower(language[0]) && std::islower(language[1]))
            << language << ": a folder named by its two-letter code";
        for (int n = 1; n <= 10; ++n) {
            const std::string path = FindSoundFile(RepoZvuk + language + "/", std::to_string(n));
            EXPECT_FALSE(path.empty()) << language << "/" << n;
            if (!path.empty())
                paths.push_back(path);
        }
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const Bytes decoded = DecodeSound(testfiles::ReadFile(path), path);
        std::vector<double> samples(decoded.size() / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] =
                static_cast<std::int16_t>(decoded[2 * i] | decoded[2 * i + 1] << 8) / 32768.0;
        double peak = 0, energy = 0;
        std::size_t firstLoud = samples.size();
        for (std::size_t i = 0; i < samples.size(); ++i) {
            peak = std::max(peak, std::abs(samples[i]));
            energy += samples[i] * samples[i];
            if (std::abs(samples[i]) > 0.003 && firstLoud == samples.size())
                firstLoud = i;
        }
        const double rmsDb = 10 * std::log10(energy / static_cast<double>(samples.size()));
        const double peakDb = 20 * std::log10(peak);
        const double seconds = static_cast<double>(samples.size()) / (2 * 44100.0);
        EXPECT_NEAR(rmsDb, -20, 1.0) << "one loudness for all";
        EXPECT_LT(peakDb, -1.0) << "headroom left, nothing clipped";
        EXPECT_GT(seconds, 0.15);
        EXPECT_LT(seconds, 1.5);
        EXPECT_LT(static_cast<double>(firstLoud) / (2 * 44100.0), 0.02) << "no silence before it";
    }
}

// A file read ahead plays without being read again while it is the version read; written again
// since, even at its size with its old time of writing put back, it is read again.
TEST_F(Playing, SoundsReadAheadPlayWithoutReadingAgainUntilTheFileChanges) {
    ASSERT_TRUE(OpenSoundDevice());
    const TFileLayer files;
    CountedReads calls;
    UseFileCalls(&calls);
    TempDir dir;
    const std::string path = dir.str() + "1.ogg";
    const Bytes one = testfiles::ReadFile(RepoSounds + "1.ogg");
    testfiles::WriteFile(path, one);
    EXPECT_TRUE(PrepareSoundFiles({path}));
    EXPECT_EQ(calls.reads, 1);
    const std::uint64_t before = SoundClipsStarted();
    ::testing::internal::CaptureStderr();
    PlaySounds({path});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(SoundClipsStarted(), before + 1);
    EXPECT_EQ(calls.reads, 1) << "played as read ahead";

    const auto written = std::filesystem::last_write_time(path);
    testfiles::WriteFile(path, Bytes(one.size(), 0x55));
    std::filesystem::last_write_time(path, written);
    ::testing::internal::CaptureStderr();
    PlaySounds({path});
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(path), std::string::npos)
        << "the file as it is now, which holds no sound";
    EXPECT_EQ(calls.reads, 2);
    UseFileCalls(nullptr);
}

namespace {

// What a test sees of an audio device whose opening waits until the test lets it go on.
struct OpeningSeen {
    std::mutex lock;
    std::condition_variable changed;
    bool opening = false, letGo = false, opened = false, destroyed = false;
    // Calls made on the device once its opening has returned.
    int callsAfter = 0;

    void LetGo() {
        const std::lock_guard held(lock);
        letGo = true;
        changed.notify_all();
    }
    // Waits at most 10 s for what() to hold.
    template <class What> bool WaitFor(What what) {
        std::unique_lock held(lock);
        return changed.wait_for(held, std::chrono::seconds(10), what);
    }
};

class HangingDevice : public platform::AudioDevice {
public:
    explicit HangingDevice(std::shared_ptr<OpeningSeen> seen) : seen_(std::move(seen)) {}
    ~HangingDevice() override {
        const std::lock_guard held(seen_->lock);
        seen_->destroyed = true;
        seen_->changed.notify_all();
    }
    bool Open() override {
        std::unique_lock held(seen_->lock);
        seen_->opening = true;
        seen_->changed.notify_all();
        seen_->changed.wait(held, [&] { return seen_->letGo; });
        seen_->opened = true;
        seen_->changed.notify_all();
        return true;
    }
    void Close() override { Note(); }
    std::vector<std::uint8_t> Decode(std::span<const std::uint8_t>) override {
        Note();
        return {};
    }
    std::size_t BytesPerSecond() const override { return 44100 * 4; }
    bool Play(std::vector<std::uint8_t>) override {
        Note();
        return true;
    }
    void Halt() override { Note(); }

private:
    void Note() {
        const std::lock_guard held(seen_->lock);
        ++seen_->callsAfter;
    }
    std::shared_ptr<OpeningSeen> seen_;
};

} // namespace

TEST(SoundDevice, AnOpeningThatEndsWhileTheProgramEndsIsWaitedForAndClosed) {
    const auto seen = std::make_shared<OpeningSeen>();
    {
        auto player = std::make_unique<TSoundPlayer>(std::make_unique<HangingDevice>(seen));
        SetSoundOn(true);
        PlaySounds({RepoSounds + "1.wav"});
        ASSERT_TRUE(seen->WaitFor([&] { return seen->opening; }));
        EXPECT_FALSE(SoundDeviceOpen()) << "silent while the device opens";
        // The device opens 20 ms into the end's wait, well within the 200 ms it waits.
        std::thread late([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            seen->LetGo();
        });
        player.reset();
        late.join();
    }
    EXPECT_TRUE(seen->opened);
    EXPECT_TRUE(seen->destroyed);
    EXPECT_EQ(seen->callsAfter, 2) << "halted and closed once";
}

TEST(SoundDevice, AnOpeningThatHangsAtTheEndIsLeftAndTouchesNothingOfTheProgramAfterwards) {
    const auto seen = std::make_shared<OpeningSeen>();
    {
        auto player = std::make_unique<TSoundPlayer>(std::make_unique<HangingDevice>(seen));
        SetSoundOn(true);
        PlaySounds({RepoSounds + "1.wav"});
        ASSERT_TRUE(seen->WaitFor([&] { return seen->opening; }));
        // The end of the program, on a thread of its own so that a wait with no end fails here.
        auto ended = std::async(std::launch::async, [&] { player.reset(); });
        ASSERT_EQ(ended.wait_for(std::chrono::seconds(10)), std::future_status::ready)
            << "the end waits for a device that never opens";
    }
    EXPECT_EQ(TSoundPlayer::Live(), nullptr);
    EXPECT_FALSE(seen->destroyed) << "the device is left to its opening";
    // The opening ends after the player has gone: the thread it ran on lets go of the device
    // and calls nothing on it.
    seen->LetGo();
    EXPECT_TRUE(seen->WaitFor([&] { return seen->destroyed; }));
    EXPECT_EQ(seen->callsAfter, 0);
}
