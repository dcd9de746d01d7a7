// File access on POSIX systems.
#include "files/SysUtils.h"

#include "files/FileCalls.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// clang-format off
// Whether the file at path, or a file in the folder path (ending in '/'), is still on its way to
// the page; asks the page to fetch it before the rest.
EM_JS(int, OnItsWay, (const char* path), {
    return Module["fileOnItsWay"] ? Module["fileOnItsWay"](UTF8ToString(path)) : 0;
});
// Returns once the file at path has come, the page showing that the game is loading meanwhile.
EM_ASYNC_JS(void, AwaitFile, (const char* path), {
    await Module["awaitFile"](UTF8ToString(path));
});
// clang-format on

void AwaitFileArrival(const std::string& path) {
    if (OnItsWay(path.c_str()))
        AwaitFile(path.c_str());
}
#endif

namespace {

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            ::close(fd);
    }
};

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

[[noreturn]] void CannotOpen(const std::string& path) {
    throw EFOpenError("Cannot open file " + path + ".");
}

// A path as the system takes it in one call: a folder that the rest of the path is relative to,
// and that rest, shorter than PATH_MAX. A short path stays whole, relative to the working
// directory; a longer one has its leading folders opened a stretch at a time, each relative to
// the last, so that it names the same file however long it is. When a leading folder cannot be
// opened the folder is invalid and every call on it fails.
class ShortPath {
public:
    explicit ShortPath(const std::string& path) : rest_(path) {
        while (rest_.size() >= PATH_MAX) {
            const std::size_t cut = rest_.rfind('/', PATH_MAX - 1);
            if (cut == std::string::npos || cut == 0) {
                Move(-1); // a single name longer than any file system allows
                return;
            }
            const std::string leading = rest_.substr(0, cut);
            Move(::openat(folder_, leading.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (folder_ < 0)
                return;
            rest_.erase(0, rest_.find_first_not_of('/', cut));
            if (rest_.empty())
                rest_ = "."; // the path ended in its folder's separator
        }
    }
    ~ShortPath() { Move(-1); }
    ShortPath(const ShortPath&) = delete;
    ShortPath& operator=(const ShortPath&) = delete;

    int folder() const { return folder_; }
    const char* rest() const { return rest_.c_str(); }

private:
    void Move(int folder) {
        if (folder_ >= 0)
            ::close(folder_);
        folder_ = folder;
    }

    int folder_ = AT_FDCWD;
    std::string rest_;
};

#ifndef __EMSCRIPTEN__
// The executable as the memory map of this process names it: the file mapped where this
// function's code lies. Unlike /proc/self/exe, the map holds paths of any length. Names in it
// have their newlines written as "\012". "" when not found.
std::string MappedExecutablePath() {
    const auto code = reinterpret_cast<std::uintptr_t>(&MappedExecutablePath);
    FdCloser maps{::open("/proc/self/maps", O_RDONLY | O_CLOEXEC)};
    if (maps.fd < 0)
        return {};
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = ::read(maps.fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        text.append(buffer, static_cast<std::size_t>(n));
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // start-end perms offset device inode path
        std::uintptr_t start = 0, end = 0;
        int pathAt = 0;
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %*s %*s %*s %*s %n", &start, &end,
                        &pathAt) < 2 ||
            pathAt == 0 || code < start || code >= end || line[pathAt] != '/')
            continue;
        std::string path = line.substr(static_cast<std::size_t>(pathAt));
        for (std::size_t at; (at = path.find("\\012")) != std::string::npos;)
            path.replace(at, 4, "\n");
        return path;
    }
    return {};
}

// True when path names the file open at fd.
bool SameFile(const std::string& path, int fd) {
    const ShortPath p(path);
    struct stat named {};
    struct stat opened {};
    return ::fstatat(p.folder(), p.rest(), &named, 0) == 0 && ::fstat(fd, &opened) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

#endif

} // namespace

#ifdef __EMSCRIPTEN__
// In the browser the program lies at the root of its packed files, beside their Dis folder.
std::string ExecutablePath() {
    return "/count";
}
#else
std::string ExecutablePath() {
    // The kernel gives the link's target only when it is shorter than PATH_MAX; the buffer
    // grows until the whole answer fits, so no shorter limit of this side cuts it.
    std::string buffer(256, '\0');
    ssize_t n = 0;
    while ((n = ::readlink("/proc/self/exe", buffer.data(), buffer.size())) ==
           static_cast<ssize_t>(buffer.size()))
        buffer.resize(buffer.size() * 2);
    if (n > 0) {
        buffer.resize(static_cast<std::size_t>(n));
        return buffer;
    }
    const int error = errno;
    if (error == ENAMETOOLONG) {
        // A longer path is read from the memory map and checked against the file itself.
        FdCloser self{::open("/proc/self/exe", O_PATH | O_CLOEXEC)};
        std::string mapped = MappedExecutablePath();
        if (self.fd >= 0 && !mapped.empty() && SameFile(mapped, self.fd))
            return mapped;
    }
    throw Exception("/proc/self/exe cannot be read: " + std::string(std::strerror(error)));
}

#endif

void OpenClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Those below fd are open by now, so the new descriptor is fd itself.
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null > fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

namespace {

// The system's calls, each made at once on the calling thread.
class PosixFileCalls : public TFileCalls {
public:
    bool FileExists(const std::string& path) override {
        const ShortPath p(path);
        struct stat st {};
        return ::fstatat(p.folder(), p.rest(), &st, 0) == 0 && S_ISREG(st.st_mode);
    }

    std::optional<TFileStamp> Stamp(const std::string& path) override {
#ifdef __EMSCRIPTEN__
        if (OnItsWay(path.c_str()))
            return std::nullopt;
#endif
        const ShortPath p(path);
        struct stat st {};
        if (::fstatat(p.folder(), p.rest(), &st, 0) != 0 || !S_ISREG(st.st_mode))
            return std::nullopt;
        return TFileStamp{
            static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
            static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }

    bool FolderExists(const std::string& path) override {
        const ShortPath p(path);
        struct stat st {};
        return ::fstatat(p.folder(), p.rest(), &st, 0) == 0 && S_ISDIR(st.st_mode);
    }

    void ForEachEntry(const std::string& folder,
                      const std::function<bool(std::string_view name)>& visit) override {
#ifdef __EMSCRIPTEN__
        // The names are there already; the files themselves are fetched first from now.
        OnItsWay((folder.empty() || folder.back() == '/' ? folder : folder + '/').c_str());
#endif
        const ShortPath p(folder);
        const int fd = ::openat(p.folder(), p.rest(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
        if (!dir) {
            ::close(fd);
            return;
        }
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != ".." && !visit(name))
                return;
        }
    }

    std::string EntryNamed(const std::string& folder, const std::string& name) override {
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            return {};
        const ShortPath p(folder + name);
        struct stat st {};
        return ::fstatat(p.folder(), p.rest(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? name
                                                                              : std::string();
    }

    std::size_t ReadFile(const std::string& path,
                         const std::function<std::uint8_t*(std::uint64_t size)>& into) override {
#ifdef __EMSCRIPTEN__
        AwaitFileArrival(path);
#endif
        // O_NONBLOCK keeps a FIFO from waiting for a writer; fstat then refuses anything
        // that is not a regular file before a byte is read.
        const ShortPath p(path);
        FdCloser file{::openat(p.folder(), p.rest(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
        if (file.fd < 0)
            CannotOpen(path);
        struct stat st {};
        if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
            CannotOpen(path);
        const auto size = static_cast<std::uint64_t>(st.st_size);
        std::uint8_t* const place = into(size);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(file.fd, place + done, static_cast<std::size_t>(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                CannotOpen(path);
            if (n == 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }
};

} // namespace

TFileCalls& SystemFileCalls() {
    static PosixFileCalls calls;
    return calls;
}

#ifdef __EMSCRIPTEN__
// A web page has no settings files and no folders of a family or a machine.
std::vector<std::string> SettingsFiles(const std::string&) {
    return {};
}

std::vector<std::string> DataFolders(const std::string&) {
    return {};
}
#else
namespace {

// The absolute folders of a colon-separated list, each with a trailing separator; relative ones
// are left out, as the XDG base directory rules say.
std::vector<std::string> AbsoluteFolders(std::string_view list) {
    std::vector<std::string> folders;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view folder = list.substr(0, colon);
        list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
        if (folder.empty() || folder.front() != '/')
            continue;
        std::string named(folder);
        if (named.back() != '/')
            named += '/';
        if (std::find(folders.begin(), folders.end(), named) == folders.end())
            folders.push_back(named);
    }
    return folders;
}

// An XDG home folder: the variable's value when it is absolute, else the home folder's
// fallback; "" where there is no home folder either.
std::string XdgHome(const char* variable, const char* underHome) {
    const char* set = std::getenv(variable);
    if (set && set[0] == '/') {
        std::string folder = set;
        if (folder.back() != '/')
            folder += '/';
        return folder;
    }
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/" + underHome;
    return {};
}

} // namespace

std::vector<std::string> SettingsFiles(const std::string& program) {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::vector<std::string> folders = AbsoluteFolders(dirs && *dirs ? dirs : "/etc/xdg");
    std::reverse(folders.begin(), folders.end());
    if (std::string home = XdgHome("XDG_CONFIG_HOME", ".config/"); !home.empty())
        folders.push_back(home);
    std::vector<std::string> files;
    for (const std::string& folder : folders)
        files.push_back(folder + program + "/" + program + ".conf");
    return files;
}

std::vector<std::string> DataFolders(const std::string& program) {
    std::vector<std::string> folders;
    if (std::string home = XdgHome("XDG_DATA_HOME", ".local/share/"); !home.empty())
        folders.push_back(home);
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    for (const std::string& folder :
         AbsoluteFolders(dirs && *dirs ? dirs : "/usr/local/share/:/usr/share/")) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    for (std::string& folder : folders)
        folder += program + "/";
    return folders;
}
#endif
