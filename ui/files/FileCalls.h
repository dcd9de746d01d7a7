// The system's own file calls, made directly on the thread that calls them: one set for each
// platform (Files_posix.cpp, Files_windows.cpp). The file functions of SysUtils.h make them
// through the folder waits (FileWaits.h), on a reader. Internal to the toolkit.
#pragma once

#include "files/SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A set of calls has nothing to destroy: a reader left in a call may still use one while the
// program ends.
class TFileCalls {
public:
    // True when a regular file exists at path.
    virtual bool FileExists(const std::string& path) = 0;
    // True when a folder (or a link to one) exists at path.
    virtual bool FolderExists(const std::string& path) = 0;
    // Calls visit with the name of each entry of folder but "." and "..", in the order the system
    // lists them, until visit returns false; nothing when the folder cannot be read.
    virtual void ForEachEntry(const std::string& folder,
                              const std::function<bool(std::string_view name)>& visit) = 0;
    // The folder's entry named name, in one look-up, as SysUtils.h's EntryNamed says.
    virtual std::string EntryNamed(const std::string& folder, const std::string& name) = 0;
    // The stamp of the regular file at path; nothing when there is none.
    virtual std::optional<TFileStamp> Stamp(const std::string& path) = 0;
    // Opens the regular file at path without blocking on a FIFO or device, asks into for a
    // place of the file's size, reads at most that many bytes there and returns how many it
    // read. Throws EFOpenError with "Cannot open file <path>." when the file cannot be read, and
    // what into throws.
    virtual std::size_t ReadFile(const std::string& path,
                                 const std::function<std::uint8_t*(std::uint64_t size)>& into) = 0;

protected:
    ~TFileCalls() = default;
};

// The calls of this platform.
TFileCalls& SystemFileCalls();

#ifdef __EMSCRIPTEN__
// In a web page, returns once the file at path has come: the page fetches most of its files
// once the game runs, and until then lists them as empty files without a stamp. Returns at once
// for a file that is there.
void AwaitFileArrival(const std::string& path);
#endif

// Makes the file functions of SysUtils.h use calls in place of the system's, or the system's
// again when calls is null, for as long as the file layer that lives now (FileWaits.h). calls
// must outlive every file call made meanwhile. For tests.
void UseFileCalls(TFileCalls* calls);

// The calls in use: those given to UseFileCalls, else the system's. For calls a reader makes
// itself (CallAhead).
TFileCalls& FileCalls();
