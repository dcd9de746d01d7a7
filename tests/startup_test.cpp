// What the program finds when it starts on an odd machine: its own path however long it is or
// a clear stop where the system cannot tell it, and closed standard descriptors that no file
// opened later may take. Each case runs a child: the small probe program or the game itself.
#include "LongPath.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testfiles::TempDir;

namespace {

// The child's status when it cannot set up the machine it is asked for.
constexpr int CannotSetUp = 125;

// A program run in a child with its descriptors 1, 2 and 3 read into out, err and report.
// setUp runs in the child just before the program starts.
class Child {
public:
    Child(
        const std::string& program, const std::vector<std::string>& args,
        const std::function<void()>& setUp = [] {}) {
        int pipes[3][2];
        for (auto& p : pipes)
            if (::pipe2(p, O_CLOEXEC) != 0)
                throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            for (int fd = 1; fd <= 3; ++fd)
                ::dup2(pipes[fd - 1][1], fd);
            setUp();
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        for (int i = 0; i < 3; ++i) {
            ::close(pipes[i][1]);
            read_[i] = pipes[i][0];
        }
    }
    ~Child() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : read_)
            ::close(fd);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // The end of the pipe that this side reads the child's descriptor fd (1 to 3) from.
    int ReadEnd(int fd) const { return read_[fd - 1]; }

    // Reads the child's output until it ends; kills it after seconds. The wait status, or -1
    // when it had to be killed.
    int Wait(double seconds) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string* into[] = {&out, &err, &report};
        for (;;) {
            pollfd fds[3];
            int open = 0;
            for (int i = 0; i < 3; ++i) {
                fds[i] = {read_[i], POLLIN, 0};
                open += read_[i] >= 0;
            }
            if (open == 0)
                break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(fds, 3, static_cast<int>(left.count())) == 0)
                return -1; // the destructor kills it
            for (int i = 0; i < 3; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                char buffer[4096];
                const ssize_t n = ::read(read_[i], buffer, sizeof buffer);
                if (n > 0) {
                    into[i]->append(buffer, static_cast<std::size_t>(n));
                } else {
                    ::close(read_[i]);
                    read_[i] = -1;
                }
            }
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ended_ = true;
        return status;
    }

    std::string out, err, report;

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int read_[3] = {-1, -1, -1};
};

bool ExitedWith(int status, int code) {
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

std::string Describe(int status) {
    if (status == -1)
        return "still running after the time allowed";
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

// A descriptor for the child's set-up, numbered above the 1 to 3 that the child's output takes:
// a copy of fd at 10 or above, closed with the object.
class HighDescriptor {
public:
    explicit HighDescriptor(int fd) : fd_(::fcntl(fd, F_DUPFD_CLOEXEC, 10)) {
        if (fd_ < 0)
            throw std::runtime_error("cannot copy descriptor " + std::to_string(fd));
    }
    ~HighDescriptor() { ::close(fd_); }
    HighDescriptor(const HighDescriptor&) = delete;
    HighDescriptor& operator=(const HighDescriptor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// A copy of the probe program at path, ready to run.
void CopyProbe(const fs::path& path) {
    fs::copy_file(STARTUP_PROBE, path);
    fs::permissions(path, fs::perms::owner_all);
}

// "<fd> <device> <inode> <access mode>", as the probe reports a descriptor.
std::string Line(int fd, const struct stat& st, int accessMode) {
    return std::to_string(fd) + " " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) +
           " " + std::to_string(accessMode) + "\n";
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot stat " + path);
    return st;
}

struct stat StatOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw std::runtime_error("cannot stat descriptor " + std::to_string(fd));
    return st;
}

} // namespace

// ---- Its own path ---------------------------------------------------------------------------

TEST(ExecutablePath, IsTheProgramsTruePathHoweverLongAndThroughLinks) {
    TempDir dir;
    const fs::path top = fs::canonical(dir.path());
    // Names with a space and a newline: the long path is read from a list that spaces
    // separate and that writes newlines as "\012".
    testfiles::DeepFolder deep(top, "deep folder\n" + std::string(188, 'x'));
    ASSERT_GT(deep.path().size(), static_cast<std::size_t>(PATH_MAX));
    CopyProbe(top / "probe");
    deep.MoveIn(top / "probe", "probe");
    CopyProbe(top / "short probe");
    fs::create_symlink(top / "short probe", top / "link");
    const HighDescriptor deepFolder(deep.fd());

    const struct {
        const char* name;
        std::string run;      // the program as the child starts it
        int folder;           // the child's working folder, -1 to keep the test's
        std::string expected; // what it must print
    } cases[] = {
        {"short path", (top / "short probe").string(), -1, (top / "short probe").string()},
        {"through a link", (top / "link").string(), -1, (top / "short probe").string()},
        {"longer than PATH_MAX", "./probe", deepFolder.fd(), deep.path() + "/probe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int folder = c.folder;
        Child child(c.run, {"path"}, [folder] {
            if (folder >= 0 && ::fchdir(folder) != 0)
                ::_exit(CannotSetUp);
        });
        const int status = child.Wait(10);
        ASSERT_TRUE(ExitedWith(status, 0)) << Describe(status) << ": " << child.err;
        EXPECT_EQ(child.out, c.expected);
    }
}

// Without /proc the system cannot tell a program its path: the game says so and stops before
// anything else, instead of reading pictures from wherever it was started. The child hides
// /proc under an empty file system in a mount namespace of its own.
TEST(ExecutablePath, WhereTheSystemCannotTellItTheGameSaysSoAndStops) {
    TempDir dir;
    testfiles::WriteFile(dir.path() / "Dis" / "main" / "main.jpg", {0xFF, 0xD8}); // a decoy
    const int opened = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    const HighDescriptor high(opened);
    ::close(opened);
    const int folder = high.fd();
    Child game(GAME_PROGRAM, {}, [folder] {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0 || ::fchdir(folder) != 0)
            ::_exit(CannotSetUp);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // A sanitized build cannot look for leaks without /proc; it may still warn of it.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    });
    const int status = game.Wait(10);
    if (ExitedWith(status, CannotSetUp))
        GTEST_SKIP() << "this machine lets no process hide /proc from itself";
    EXPECT_TRUE(ExitedWith(status, 1)) << Describe(status);
    std::vector<std::string> lines; // the game's own, which begin with its name
    std::istringstream err(game.err);
    for (std::string line; std::getline(err, line);)
        if (line.starts_with("count"))
            lines.push_back(line);
    EXPECT_EQ(lines, std::vector<std::string>{"count: the folder of the game cannot be found: "
                                              "/proc/self/exe cannot be read: No such file or "
                                              "directory"});
}

// ---- Standard descriptors -------------------------------------------------------------------

// The probe starts with some of descriptors 0, 1 and 2 closed and reports what it has there:
// each closed one is the null device, readable as 0 and writable as 1 and 2; each open one is
// still what it was given.
TEST(StandardDescriptors, ClosedOnesAreOpenedOnTheNullDeviceAndOpenOnesKept) {
    TempDir dir;
    testfiles::WriteFile(dir.path() / "input", {'x'});
    const std::string input = (dir.path() / "input").string();
    const struct stat null = StatOf("/dev/null");
    const std::vector<std::vector<int>> cases{{}, {0}, {1}, {2}, {0, 2}, {0, 1, 2}};
    for (const std::vector<int>& closed : cases) {
        std::string name = "closed:";
        for (int fd : closed)
            name += " " + std::to_string(fd);
        SCOPED_TRACE(name);
        const int opened = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(opened, 0);
        const HighDescriptor high(opened);
        ::close(opened);
        const int given = high.fd();
        Child probe(STARTUP_PROBE, {"descriptors"}, [given, closed] {
            ::dup2(given, 0);
            for (int fd : closed)
                ::close(fd);
        });
        // What the child was given open: the input file on 0 and the write ends of the pipes
        // read into out and err on 1 and 2.
        std::string expected;
        for (int fd = 0; fd <= 2; ++fd) {
            const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
            const struct stat st = wasClosed ? null
                                   : fd == 0 ? StatOf(given)
                                             : StatOf(probe.ReadEnd(fd));
            expected += Line(fd, st, fd == 0 ? O_RDONLY : O_WRONLY);
        }
        const int status = probe.Wait(10);
        ASSERT_TRUE(ExitedWith(status, 0)) << Describe(status);
        EXPECT_EQ(probe.report, expected);
    }
}

// The game started with its standard descriptors closed has the null device on them once it
// runs, not a font file or the display's connection, which would receive its messages. A game
// that cannot start for want of a display still stops at once with status 1.
TEST(StandardDescriptors, TheGameStartedWithThemClosedHasTheNullDeviceThere) {
    const struct {
        const char* name;
        std::vector<int> closed;
    } cases[] = {{"stderr closed", {2}}, {"all three closed", {0, 1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> closed = c.closed;
        Child game(GAME_PROGRAM, {}, [closed] {
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            for (int fd : closed)
                ::close(fd);
        });
        // Until the game runs its own code, the loader briefly opens its libraries there.
        for (int fd : closed) {
            const std::string link =
                "/proc/" + std::to_string(game.pid()) + "/fd/" + std::to_string(fd);
            std::string target;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (target != "/dev/null" && std::chrono::steady_clock::now() < deadline) {
                std::error_code error;
                target = fs::read_symlink(link, error).string();
                if (target != "/dev/null")
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_EQ(target, "/dev/null") << "descriptor " << fd;
        }
    }

    Child noDisplay(GAME_PROGRAM, {}, [] {
        ::unsetenv("SDL_VIDEODRIVER");
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::close(2);
    });
    const int status = noDisplay.Wait(10);
    EXPECT_TRUE(ExitedWith(status, 1)) << "without a display: " << Describe(status);
}
