// The file functions of SysUtils.h, the same on every platform: each makes the system's call
// (FileCalls.h) through the folder waits, so that a folder that stops answering never hangs the
// program. What a reader hands over is used on the calling thread; only a read's buffer is
// allocated on the reader (on the calling thread, the main heap grew and shrank by it at every
// paint).
#include "SysUtils.h"

#include "FileCalls.h"
#include "FileWaits.h"

#include <atomic>

namespace {

std::atomic<TFileCalls*> used{nullptr};

TFileCalls* Calls() {
    TFileCalls* calls = used.load();
    return calls ? calls : &SystemFileCalls();
}

// What a parent reads when the folder of path stops answering.
std::string NoAnswer(const std::string& path) {
    return "The folder of " + path +
           " does not answer; check that the disk or network share it lies on is there.";
}

// How many bytes of names a listing hands over at once: few enough that a reader holds little,
// enough that a folder of 100,000 entries takes a few hundred hand-overs.
constexpr std::size_t NamesAtOnce = 4096;

} // namespace

void UseFileCalls(TFileCalls* calls) {
    used = calls;
}

bool FileExists(const std::string& path) {
    bool exists = false;
    WithinFolderAnswer(ExtractFilePath(path), NoAnswer(path),
                       [calls = Calls(), path, &exists](TFolderWait& wait) {
                           const bool found = calls->FileExists(path);
                           wait.Deliver([&] { exists = found; });
                       });
    return exists;
}

std::optional<TFileStamp> FileStampOf(const std::string& path) {
    std::optional<TFileStamp> stamp;
    WithinFolderAnswer(ExtractFilePath(path), NoAnswer(path),
                       [calls = Calls(), path, &stamp](TFolderWait& wait) {
                           const std::optional<TFileStamp> found = calls->Stamp(path);
                           wait.Deliver([&] { stamp = found; });
                       });
    return stamp;
}

std::vector<std::optional<TFileStamp>> FileStampsOf(const std::vector<std::string>& paths) {
    std::vector<std::optional<TFileStamp>> stamps(paths.size());
    std::vector<bool> done(paths.size(), false);
    for (std::size_t first = 0; first < paths.size(); ++first) {
        if (done[first])
            continue;
        const std::string folder = ExtractFilePath(paths[first]);
        std::vector<std::size_t> here;
        for (std::size_t i = first; i < paths.size(); ++i) {
            if (!done[i] && ExtractFilePath(paths[i]) == folder) {
                here.push_back(i);
                done[i] = true;
            }
        }
        std::vector<std::string> inFolder;
        for (const std::size_t i : here)
            inFolder.push_back(paths[i]);
        WithinFolderAnswer(folder, NoAnswer(paths[first]),
                           [calls = Calls(), inFolder, here, &stamps](TFolderWait& wait) {
                               std::vector<std::optional<TFileStamp>> found;
                               for (const std::string& path : inFolder)
                                   found.push_back(calls->Stamp(path));
                               wait.Deliver([&] {
                                   for (std::size_t k = 0; k < here.size(); ++k)
                                       stamps[here[k]] = found[k];
                               });
                           });
    }
    return stamps;
}

bool FolderExists(const std::string& path) {
    bool exists = false;
    WithinFolderAnswer(path, NoAnswer(path), [calls = Calls(), path, &exists](TFolderWait& wait) {
        const bool found = calls->FolderExists(path);
        wait.Deliver([&] { exists = found; });
    });
    return exists;
}

void ForEachFolderEntry(const std::string& folder,
                        const std::function<void(std::string_view name)>& visit) {
    WithinFolderAnswer(folder, NoAnswer(folder),
                       [calls = Calls(), folder, &visit](TFolderWait& wait) {
                           // The names go over a few at a time, each ended by a NUL, which no name
                           // holds.
                           std::string names;
                           names.reserve(NamesAtOnce + 256);
                           const auto handOver = [&] {
                               const bool waited = wait.Deliver([&] {
                                   const std::string_view all = names;
                                   for (std::size_t at = 0; at < all.size();) {
                                       const std::size_t end = all.find('\0', at);
                                       visit(all.substr(at, end - at));
                                       at = end + 1;
                                   }
                               });
                               names.clear();
                               return waited;
                           };
                           calls->ForEachEntry(folder, [&](std::string_view name) {
                               names.append(name);
                               names.push_back('\0');
                               return names.size() < NamesAtOnce || handOver();
                           });
                           if (!names.empty())
                               handOver();
                       });
}

std::string EntryNamed(const std::string& folder, const std::string& name) {
    std::string named;
    WithinFolderAnswer(folder, NoAnswer(folder + name),
                       [calls = Calls(), folder, name, &named](TFolderWait& wait) {
                           std::string found = calls->EntryNamed(folder, name);
                           wait.Deliver([&] { named = std::move(found); });
                       });
    return named;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t maxSize) {
    std::vector<std::uint8_t> data;
    WithinFolderAnswer(ExtractFilePath(path), NoAnswer(path),
                       [calls = Calls(), path, maxSize, &data](TFolderWait& wait) {
                           // A read that hangs keeps its buffer until it returns.
                           std::vector<std::uint8_t> bytes;
                           const std::size_t read = calls->ReadFile(path, [&](std::uint64_t size) {
                               if (size > maxSize)
                                   throw EInvalidGraphic("The file " + path +
                                                         " is too large to be a picture.");
                               bytes.resize(static_cast<std::size_t>(size));
                               return bytes.data();
                           });
                           wait.Deliver([&] {
                               bytes.resize(read);
                               data = std::move(bytes);
                           });
                       });
    return data;
}
