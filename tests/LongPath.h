// A folder whose path is longer than the system takes in one call (PATH_MAX), for tests of
// programs and pictures that lie that deep. Such a path cannot be handed to mkdir or rename
// whole, so the folders are made one at a time, each relative to the last.
#pragma once

#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testfiles {

class DeepFolder {
public:
    // Nests folders called name below parent until the path is longer than longerThan.
    explicit DeepFolder(const std::filesystem::path& parent, const std::string& name,
                        std::size_t longerThan = PATH_MAX)
        : fd_(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)), path_(parent.string()) {
        while (fd_ >= 0 && path_.size() <= longerThan) {
            const int next = ::mkdirat(fd_, name.c_str(), 0755) == 0
                                 ? ::openat(fd_, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                                 : -1;
            ::close(fd_);
            fd_ = next;
            path_ += "/" + name;
        }
        if (fd_ < 0)
            throw std::runtime_error("cannot make the folder " + path_);
    }
    ~DeepFolder() { ::close(fd_); }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    // The deepest folder, open for the *at calls and fchdir.
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    // Moves a file or folder of the same file system into the deepest folder as name.
    void MoveIn(const std::filesystem::path& from, const std::string& name) const {
        if (::renameat(AT_FDCWD, from.c_str(), fd_, name.c_str()) != 0)
            throw std::runtime_error("cannot move " + from.string() + " into " + path_);
    }

private:
    int fd_;
    std::string path_;
};

} // namespace testfiles
