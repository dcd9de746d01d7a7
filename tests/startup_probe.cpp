// A small program for the start-up tests. It first opens the closed standard descriptors, as
// the game does, then tells what it is asked:
//   startup_probe path         its own path from ExecutablePath() on stdout, or the reason on
//                              stderr and status 1
//   startup_probe descriptors  one line for each of descriptors 0, 1 and 2 on descriptor 3:
//                              "<fd> <device> <inode> <access mode>", or "<fd> closed"
#include "files/SysUtils.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode == "path") {
        try {
            std::fputs(ExecutablePath().c_str(), stdout);
            return 0;
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    if (mode == "descriptors") {
        std::string report;
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat st {};
            const int flags = ::fcntl(fd, F_GETFL);
            report += std::to_string(fd) + " ";
            if (flags == -1 || ::fstat(fd, &st) != 0) {
                report += "closed\n";
                continue;
            }
            report += std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
                      std::to_string(flags & O_ACCMODE) + "\n";
        }
        return ::write(3, report.data(), report.size()) == static_cast<ssize_t>(report.size()) ? 0
                                                                                               : 1;
    }
    std::fprintf(stderr, "usage: startup_probe path|descriptors\n");
    return 2;
}
