// The built program's command line, run as a user runs it: --help and --version answer on
// standard output and end with status 0 before any window opens; --fullscreen and other
// arguments start the game. The program runs with a video driver that does not exist, so a game
// that starts fails at once instead of opening a window.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Outcome {
    int status = -1; // the exit status, or -1 when the program did not exit by itself
    std::string out, err;
};

// Runs the program with the arguments and a display-less environment, for at most 10 s.
Outcome RunCount(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{COUNT_EXECUTABLE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::string driver = "SDL_VIDEODRIVER=no-such-driver", path = "PATH=/usr/bin:/bin";
    char* envp[] = {driver.data(), path.data(), nullptr};

    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);

    Outcome outcome;
    pollfd fds[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[] = {&outcome.out, &outcome.err};
    int open = spawned == 0 ? 2 : 0;
    while (open > 0 && poll(fds, 2, 10000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    close(out[0]);
    close(err[0]);
    if (spawned != 0)
        return outcome;
    if (open > 0)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (open == 0 && WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    return outcome;
}

const std::string Version = std::string("count ") + COUNT_VERSION + "\n";

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputWithoutADisplay) {
    const struct {
        std::vector<std::string> arguments;
        const char* answer; // "usage" or "version"
    } cases[] = {
        {{"--help"}, "usage"},
        {{"-h"}, "usage"},
        {{"--version"}, "version"},
        {{"-v"}, "version"},
        {{"--fullscreen", "--version"}, "version"},
        {{"--version", "--help"}, "version"},
        {{"photo.jpg", "-h", "-v"}, "usage"},
        {{"--mute", "--help"}, "usage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const Outcome o = RunCount(c.arguments);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        if (std::string(c.answer) == "version") {
            EXPECT_EQ(o.out, Version);
        } else {
            EXPECT_EQ(o.out.rfind("Usage: count", 0), 0u) << o.out;
            for (const char* named : {"--version", "--fullscreen", "F11", "--mute", "--lang CODE",
                                      "LANGUAGE", "LC_MESSAGES", "Russian"})
                EXPECT_NE(o.out.find(named), std::string::npos) << named << " in " << o.out;
            // The languages of the folders beside the program.
            EXPECT_NE(
                o.out.find("\nLanguages: ar ca cs de en es fi fr hi it nl pl pt ru tr uk zh\n"),
                std::string::npos)
                << o.out;
            EXPECT_EQ(o.out.back(), '\n');
        }
    }
}

TEST(CommandLine, ALangWithoutItsCodeIsNamedAndTheGameStarts) {
    const Outcome o = RunCount({"--mute", "--lang"});
    EXPECT_NE(o.err.find("count: --lang needs a language code"), std::string::npos) << o.err;
    EXPECT_NE(o.status, 0) << "the game went on to its missing video driver";
    EXPECT_NE(o.status, -1) << "the program did not end";
}

TEST(CommandLine, FullScreenOrAnyOtherArgumentStartsTheGame) {
    const std::vector<std::string> cases[] = {
        {},          {"--fullscreen"}, {"--helpme"}, {"help"},         {"--Version"}, {"-V"},
        {"--", "x"}, {"-hv"},          {"--mute"},   {"--lang", "de"}, {"--lang=xx"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const Outcome o = RunCount(arguments);
        EXPECT_EQ(o.out, "");
        // The game tried to open its window on the missing video driver and said so.
        EXPECT_NE(o.status, 0);
        EXPECT_NE(o.status, -1) << "the program did not end";
        EXPECT_NE(o.err, "");
    }
}

} // namespace
