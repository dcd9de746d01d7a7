// The pictures the toolkit holds between their loads: the graphics room's part of the toolkit's
// state, owned by the application. Internal to the toolkit.
#pragma once

#include "files/FileWaits.h"
#include "files/SysUtils.h"
#include "graphics/ImageLoaders.h"
#include "graphics/Surfaces.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TPictureStore {
public:
    TPictureStore();
    // Lets go of everything held; a picture still being read ahead is left to its reader.
    ~TPictureStore();
    TPictureStore(const TPictureStore&) = delete;
    TPictureStore& operator=(const TPictureStore&) = delete;

    // The store that lives now; null while none does (then nothing is held).
    static TPictureStore* Live();

    // A picture file read ahead on a reader, as the reader left it once its call returned: the
    // version of the file it read, its pixels (or its bytes, when it is too large to hold
    // decoded), and its size; nothing when it could not be read or decoded, or changed while it
    // was read.
    struct Ahead {
        std::optional<TFileStamp> stamp;
        std::unique_ptr<TSurface> pixels;
        std::vector<std::uint8_t> jpeg;
        PictureSize size;
    };

    // Asks the readers of calls ahead to read the JPEG files at paths; pictures asked for before
    // and not taken stay, the others are let go. Never waits.
    void ReadAhead(const std::vector<std::string>& paths);
    // The picture at path as read ahead, if its read has returned with it; what is held for path
    // is let go either way, and a read not returned yet is not waited for.
    std::unique_ptr<Ahead> TakeAhead(const std::string& path);
    // Whether every read asked for ahead has returned; never waits. For tests.
    bool ReadsAheadReturned() const;

    // The pixels of a bitmap file loaded before, held while the file stays the version stamp
    // tells: a copy of them, or none when none are held for that version.
    SurfacePtr HeldBitmap(const std::string& path, const TFileStamp& stamp);
    // Holds a copy of a bitmap file's pixels, loaded when its stamp was stamp.
    void HoldBitmap(const std::string& path, const TFileStamp& stamp, const TSurface& pixels);

    // The memory of the last screen-sized surface given back, for the next one of its size.
    TSurface* spare = nullptr;

private:
    // A picture asked for ahead: the call reading it, and where it leaves what it read.
    struct Asked {
        std::string path;
        std::shared_ptr<const TCallAhead> call;
        std::shared_ptr<Ahead> read;
    };
    std::vector<Asked> asked_;

    // A bitmap file's pixels as loaded, with the stamp of the version loaded.
    struct Held {
        std::string path;
        TFileStamp stamp;
        SurfacePtr pixels;
    };
    // The last few bitmap files loaded, most recent last: the icon sheet and the buttons' looks.
    std::vector<Held> held_;
};
