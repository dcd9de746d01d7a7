// File access on POSIX systems.
#include "SysUtils.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out of the scope, a throw included; the -1 of a failed open
// is skipped.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            ::close(fd);
    }
};

// unique_ptr never calls this for a null pointer, so a failed opendir needs no closedir.
struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

[[noreturn]] void CannotOpen(const std::string& path) {
    throw EFOpenError("Cannot open file " + path + ".");
}

} // namespace

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    // readlink writes no terminating NUL, so the string is built from the count it returns.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links: a link to a regular file counts, while a folder or a dangling
    // link does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int CountMatchingEntries(const std::string& folder, const std::string& pattern) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir)
        return 0;
    int count = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (MatchesPattern(entry->d_name, pattern))
            ++count;
    }
    return count;
}

std::vector<std::string> FolderEntryNames(const std::string& folder) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        // Copied because the next readdir may overwrite the entry.
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t maxSize) {
    // O_NONBLOCK keeps a FIFO from waiting for a writer; fstat then refuses anything
    // that is not a regular file before a byte is read.
    FdCloser file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        CannotOpen(path);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        CannotOpen(path);
    // Checked before the buffer is allocated; a file of exactly maxSize bytes still passes.
    if (static_cast<std::uint64_t>(st.st_size) > maxSize)
        throw EInvalidGraphic("The file " + path + " is too large to be a picture.");

    std::vector<std::uint8_t> data(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(file.fd, data.data() + done, data.size() - done);
        // A signal came before any byte was read, so the same read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            CannotOpen(path);
        // The file has shrunk since fstat. With a size of 1000 and 600 bytes read, the result is
        // cut to 600; bytes appended since fstat are not read.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    data.resize(done);
    return data;
}
