// The header checks of sound files, the lookup of a named sound in a folder, and the languages
// of the user's interface as the desktop gives them. No audio device in here.
#include "sound/SoundFiles.h"

#include "platform/Desktop.h"
#include "sound/Sound.h"

#include <algorithm>
#include <cstdint>

namespace {

// An Ogg Vorbis stream may decode to more than its last page's position claims; this bounds what
// its packets can decode to, generously, so that an honest stream full of short blocks passes.
constexpr int MaxOggDecodeSeconds = 6 * MaxSoundSeconds;

std::uint32_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return Le16(b, at) | Le16(b, at + 2) << 16;
}
std::uint64_t Le64(std::span<const std::uint8_t> b, std::size_t at) {
    return Le32(b, at) | static_cast<std::uint64_t>(Le32(b, at + 4)) << 32;
}
bool Holds(std::span<const std::uint8_t> b, std::size_t at, const char* text) {
    for (std::size_t i = 0; text[i]; ++i) {
        if (at + i >= b.size() || b[at + i] != static_cast<std::uint8_t>(text[i]))
            return false;
    }
    return true;
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
    throw EInvalidSound("The sound " + path + " cannot be played: " + reason + ".");
}

void CheckShape(const SoundFileFacts& facts, const std::string& path) {
    if (facts.channels < 1 || facts.channels > MaxSoundChannels)
        Refuse(path, "it has " + std::to_string(facts.channels) + " channels");
    if (facts.rate < MinSoundRate || facts.rate > MaxSoundRate)
        Refuse(path, "its sample rate " + std::to_string(facts.rate) + " Hz is not played");
    if (facts.frames == 0)
        Refuse(path, "it holds no sound");
    if (facts.frames > static_cast<std::uint64_t>(MaxSoundSeconds) * facts.rate)
        Refuse(path, "it is longer than " + std::to_string(MaxSoundSeconds) + " seconds");
}

SoundFileFacts CheckWav(std::span<const std::uint8_t> b, const std::string& path) {
    SoundFileFacts facts;
    facts.kind = SoundFileFacts::Kind::Wav;
    bool haveFormat = false;
    std::uint32_t blockAlign = 0;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::uint64_t size = Le32(b, at + 4);
        const std::size_t body = at + 8;
        const std::size_t inFile = static_cast<std::size_t>(
            std::min<std::uint64_t>(size, static_cast<std::uint64_t>(b.size() - body)));
        if (Holds(b, at, "fmt ")) {
            if (inFile < 16)
                Refuse(path, "its format chunk is too short");
            std::uint32_t tag = Le16(b, body);
            facts.channels = static_cast<int>(Le16(b, body + 2));
            facts.rate = static_cast<int>(std::min<std::uint32_t>(Le32(b, body + 4), INT32_MAX));
            blockAlign = Le16(b, body + 12);
            const std::uint32_t bits = Le16(b, body + 14);
            if (tag == 0xFFFE && inFile >= 40)
                tag = Le16(b, body + 24);
            const bool pcm = tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool fp = tag == 3 && (bits == 32 || bits == 64);
            const bool law = (tag == 6 || tag == 7) && bits == 8;
            if (!pcm && !fp && !law)
                Refuse(path, "its encoding is not PCM, float, A-law or mu-law");
            if (facts.channels < 1 || facts.channels > MaxSoundChannels)
                Refuse(path, "it has " + std::to_string(facts.channels) + " channels");
            if (blockAlign != static_cast<std::uint32_t>(facts.channels) * bits / 8)
                Refuse(path, "its block size does not match its samples");
            haveFormat = true;
        } else if (Holds(b, at, "data")) {
            if (!haveFormat)
                Refuse(path, "its samples come before their format");
            // The decoder takes the size the chunk claims for the memory it sets aside.
            if (size > inFile)
                Refuse(path, "it is cut short");
            facts.frames = inFile / blockAlign;
            CheckShape(facts, path);
            return facts;
        }
        at = body +
             static_cast<std::size_t>(std::min<std::uint64_t>(size + (size & 1), b.size() - body));
    }
    Refuse(path, haveFormat ? "it holds no samples" : "it has no format chunk");
}

SoundFileFacts CheckOggVorbis(std::span<const std::uint8_t> b, const std::string& path) {
    SoundFileFacts facts;
    facts.kind = SoundFileFacts::Kind::OggVorbis;
    std::uint64_t packets = 0;
    std::uint64_t lastGranule = 0;
    std::uint32_t serial = 0;
    std::uint32_t longBlock = 0;
    bool first = true;
    std::size_t at = 0;
    while (at < b.size()) {
        if (at + 27 > b.size() || !Holds(b, at, "OggS") || b[at + 4] != 0)
            Refuse(path, "it is not a whole Ogg stream");
        const std::size_t segments = b[at + 26];
        if (at + 27 + segments > b.size())
            Refuse(path, "it is not a whole Ogg stream");
        std::size_t bodySize = 0;
        for (std::size_t i = 0; i < segments; ++i) {
            const std::uint8_t lace = b[at + 27 + i];
            bodySize += lace;
            if (lace < 255)
                ++packets;
        }
        const std::size_t body = at + 27 + segments;
        if (body + bodySize > b.size())
            Refuse(path, "it is not a whole Ogg stream");
        if (first) {
            serial = Le32(b, at + 14);
            // The first page holds the identification header alone.
            if (bodySize < 30 || !Holds(b, body, "\x01vorbis") || Le32(b, body + 7) != 0)
                Refuse(path, "it is not Ogg Vorbis");
            facts.channels = b[body + 11];
            facts.rate = static_cast<int>(std::min<std::uint32_t>(Le32(b, body + 12), INT32_MAX));
            const std::uint32_t shortBlock = 1u << (b[body + 28] & 15);
            longBlock = 1u << (b[body + 28] >> 4);
            if (shortBlock < 64 || longBlock > 8192 || shortBlock > longBlock)
                Refuse(path, "its block sizes are not Vorbis ones");
            first = false;
        } else if (Le32(b, at + 14) != serial) {
            Refuse(path, "it holds more than one stream");
        }
        const std::uint64_t granule = Le64(b, at + 6);
        if (granule != UINT64_MAX)
            lastGranule = granule;
        at = body + bodySize;
    }
    facts.frames = lastGranule;
    CheckShape(facts, path);
    // Each audio packet decodes to at most half a long block.
    const std::uint64_t audioPackets = packets > 3 ? packets - 3 : 0;
    if (audioPackets * (longBlock / 2) >
        static_cast<std::uint64_t>(MaxOggDecodeSeconds) * static_cast<std::uint64_t>(facts.rate))
        Refuse(path, "its packets hold more than its length");
    return facts;
}

} // namespace

SoundFileFacts CheckSoundFile(std::span<const std::uint8_t> bytes, const std::string& path) {
    if (bytes.size() > MaxSoundFileSize)
        Refuse(path, "it is larger than " + std::to_string(MaxSoundFileSize >> 20) + " MB");
    if (Holds(bytes, 0, "RIFF") && Holds(bytes, 8, "WAVE"))
        return CheckWav(bytes, path);
    if (Holds(bytes, 0, "OggS"))
        return CheckOggVorbis(bytes, path);
    Refuse(path, "it is neither a WAV nor an Ogg Vorbis file");
}

std::string FindSoundFile(const std::string& folder, const std::string& name) {
    for (const char* extension : {".ogg", ".wav"}) {
        const std::string found = FindEntryIgnoringCase(folder, name + extension);
        if (!found.empty())
            return folder + found;
    }
    return {};
}

std::vector<std::string> UserInterfaceLanguages() {
    return DesktopLanguageSettings();
}
