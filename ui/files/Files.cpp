// The file functions of SysUtils.h, the same on every platform: each makes the system's call
// (FileCalls.h) through the folder waits, so that a folder that stops answering never hangs the
// program. A call's answer is left where the calling thread takes it once the call is done, so
// that it costs one hand-over between the threads; a listing hands its names over as it goes. A
// read's buffer is allocated on the reader (on the calling thread, the main heap grew and shrank
// by it at every paint).
#include "files/SysUtils.h"

#include "files/FileCalls.h"
#include "files/FileWaits.h"

#include <atomic>
#include <memory>
#include <utility>

namespace {

TFileCalls* Calls() {
    return &FileCalls();
}

// What a parent reads when the folder of path stops answering.
std::string NoAnswer(const std::string& path) {
    return "The folder of " + path +
           " does not answer; check that the disk or network share it lies on is there.";
}

// How many bytes of names a listing hands over at once: few enough that a reader holds little,
// enough that a folder of 100,000 entries takes a few hundred hand-overs.
constexpr std::size_t NamesAtOnce = 4096;

// What call returns, made on a reader within the folder's answer time. The answer lies where
// both threads hold it, so a reader that finishes a call given up on writes where nobody looks.
template <class Call>
auto Answer(const std::string& folder, const std::string& message, Call call) {
    using Result = decltype(call(std::declval<TFileCalls&>()));
    const auto answer = std::make_shared<Result>();
    WithinFolderAnswer(folder, message,
                       [calls = Calls(), call = std::move(call), answer](TFolderWait&) {
                           *answer = call(*calls);
                       });
    return std::move(*answer);
}

} // namespace

void UseFileCalls(TFileCalls* calls) {
    if (TFileLayer* layer = TFileLayer::Live())
        layer->calls = calls;
}

TFileCalls& FileCalls() {
    TFileLayer* const layer = TFileLayer::Live();
    TFileCalls* const calls = layer ? layer->calls.load() : nullptr;
    return calls ? *calls : SystemFileCalls();
}

bool FileExists(const std::string& path) {
    return Answer(ExtractFilePath(path), NoAnswer(path),
                  [path](TFileCalls& calls) { return calls.FileExists(path); });
}

std::optional<TFileStamp> FileStampOf(const std::string& path) {
    return Answer(ExtractFilePath(path), NoAnswer(path),
                  [path](TFileCalls& calls) { return calls.Stamp(path); });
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
        const std::vector<std::optional<TFileStamp>> found =
            Answer(folder, NoAnswer(paths[first]), [inFolder](TFileCalls& calls) {
                std::vector<std::optional<TFileStamp>> each;
                for (const std::string& path : inFolder)
                    each.push_back(calls.Stamp(path));
                return each;
            });
        for (std::size_t k = 0; k < here.size(); ++k)
            stamps[here[k]] = found[k];
    }
    return stamps;
}

bool FolderExists(const std::string& path) {
    return Answer(path, NoAnswer(path),
                  [path](TFileCalls& calls) { return calls.FolderExists(path); });
}

void ForEachFolderEntry(const std::string& folder,
                        const std::function<void(std::string_view name)>& visit) {
    // The names go over a few at a time, each ended by a NUL, which no name holds; the last of
    // them come with the end of the call.
    const auto visitEach = [&visit](std::string_view names) {
        for (std::size_t at = 0; at < names.size();) {
            const std::size_t end = names.find('\0', at);
            visit(names.substr(at, end - at));
            at = end + 1;
        }
    };
    const auto last = std::make_shared<std::string>();
    WithinFolderAnswer(folder, NoAnswer(folder),
                       [calls = Calls(), folder, &visitEach, last](TFolderWait& wait) {
                           std::string names;
                           names.reserve(NamesAtOnce + 256);
                           calls->ForEachEntry(folder, [&](std::string_view name) {
                               names.append(name);
                               names.push_back('\0');
                               if (names.size() < NamesAtOnce)
                                   return true;
                               const bool waited = wait.Deliver([&] { visitEach(names); });
                               names.clear();
                               return waited;
                           });
                           *last = std::move(names);
                       });
    visitEach(*last);
}

std::string EntryNamed(const std::string& folder, const std::string& name) {
    return Answer(folder, NoAnswer(folder + name),
                  [folder, name](TFileCalls& calls) { return calls.EntryNamed(folder, name); });
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t maxSize) {
    return Answer(ExtractFilePath(path), NoAnswer(path), [path, maxSize](TFileCalls& calls) {
        // A read that hangs keeps its buffer until it returns.
        std::vector<std::uint8_t> bytes;
        const std::size_t read = calls.ReadFile(path, [&](std::uint64_t size) {
            if (size > maxSize)
                throw EInvalidGraphic("The file " + path + " is too large to be a picture.");
            bytes.resize(static_cast<std::size_t>(size));
            return bytes.data();
        });
        bytes.resize(read);
        return bytes;
    });
}
