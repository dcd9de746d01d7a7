#include "graphics/PictureStore.h"

#include "files/FileCalls.h"

#include <algorithm>
#include <utility>

namespace {

TPictureStore* live = nullptr;

// The bitmap files held at most.
constexpr std::size_t MaxHeldBitmaps = 4;

// A copy of pixels in fresh memory; nullptr when memory runs out.
SurfacePtr CopyOf(const TSurface& pixels) {
    SurfacePtr copy(TakeCanvasSurface(pixels.width, pixels.height));
    if (copy)
        CopyPixels(pixels, {0, 0}, *copy, copy->Bounds());
    return copy;
}

// Reads and decodes the JPEG file at path with calls, on a reader: what a load would find there
// now, or nothing when the file cannot be read or decoded, or changes while it is read.
void ReadOnReader(TFileCalls& calls, const std::string& path, TPictureStore::Ahead& into) {
    try {
        const std::optional<TFileStamp> before = calls.Stamp(path);
        if (!before)
            return;
        std::vector<std::uint8_t> bytes;
        const std::size_t read = calls.ReadFile(path, [&](std::uint64_t size) {
            if (size > MaxPictureFileSize)
                throw EInvalidGraphic("too large");
            bytes.resize(static_cast<std::size_t>(size));
            return bytes.data();
        });
        bytes.resize(read);
        const PictureSize size = JpegSize(bytes.data(), bytes.size(), path);
        std::unique_ptr<TSurface> pixels;
        if (static_cast<std::int64_t>(size.width) * size.height <= MaxPixelsAhead) {
            pixels = DecodeJpegOnReader(bytes.data(), bytes.size(), path);
            bytes = {};
        }
        // The version read is the one stamped before only if it is still that one after.
        if (calls.Stamp(path) != before)
            return;
        into.stamp = before;
        into.pixels = std::move(pixels);
        into.jpeg = std::move(bytes);
        into.size = size;
    } catch (const std::exception&) {
        // What went wrong is met again, and told, when the picture is loaded to be shown.
    }
}

} // namespace

TPictureStore::TPictureStore() {
    live = this;
}

TPictureStore::~TPictureStore() {
    asked_.clear();
    held_.clear();
    if (live == this)
        live = nullptr;
    delete std::exchange(spare, nullptr);
}

TPictureStore* TPictureStore::Live() {
    return live;
}

void TPictureStore::ReadAhead(const std::vector<std::string>& paths) {
    std::vector<Asked> before = std::exchange(asked_, {});
    for (const std::string& path : paths) {
        if (!IsJpegExtension(ExtractFileExt(path)))
            continue;
        const auto kept = std::find_if(before.begin(), before.end(),
                                       [&](const Asked& asked) { return asked.path == path; });
        if (kept != before.end()) {
            asked_.push_back(std::move(*kept));
            before.erase(kept);
        }
    }
    // What is no longer asked for goes before anything new is read.
    before.clear();
    for (const std::string& path : paths) {
        if (!IsJpegExtension(ExtractFileExt(path)) ||
            std::any_of(asked_.begin(), asked_.end(),
                        [&](const Asked& asked) { return asked.path == path; }))
            continue;
        auto read = std::make_shared<Ahead>();
        auto call = CallAhead(ExtractFilePath(path), [read, path, calls = &FileCalls()] {
            ReadOnReader(*calls, path, *read);
        });
        asked_.push_back({path, std::move(call), std::move(read)});
    }
}

std::unique_ptr<TPictureStore::Ahead> TPictureStore::TakeAhead(const std::string& path) {
    const auto found = std::find_if(asked_.begin(), asked_.end(),
                                    [&](const Asked& asked) { return asked.path == path; });
    if (found == asked_.end())
        return nullptr;
    const Asked asked = std::move(*found);
    asked_.erase(found);
    if (!asked.call->Returned() || !asked.read->stamp)
        return nullptr;
    return std::make_unique<Ahead>(std::move(*asked.read));
}

bool TPictureStore::ReadsAheadReturned() const {
    return std::all_of(asked_.begin(), asked_.end(),
                       [](const Asked& asked) { return asked.call->Returned(); });
}

SurfacePtr TPictureStore::HeldBitmap(const std::string& path, const TFileStamp& stamp) {
    const auto found = std::find_if(held_.begin(), held_.end(),
                                    [&](const Held& held) { return held.path == path; });
    if (found == held_.end() || !SameVersion(found->stamp, stamp))
        return nullptr;
    return CopyOf(*found->pixels);
}

void TPictureStore::HoldBitmap(const std::string& path, const TFileStamp& stamp,
                               const TSurface& pixels) {
    std::erase_if(held_, [&](const Held& held) { return held.path == path; });
    if (held_.size() >= MaxHeldBitmaps)
        held_.erase(held_.begin());
    if (SurfacePtr copy = CopyOf(pixels))
        held_.push_back({path, stamp, std::move(copy)});
}
