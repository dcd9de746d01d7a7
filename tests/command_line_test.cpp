// The built program's command line, run as a user runs it: --help and --version answer on
// standard output and end with status 0 before any window opens; an option it does not know is
// said on standard error with the usage, status 2; its own options start the game, as do
// settings files, whose bad lines are told on standard error. The program runs with a video
// driver that does not exist, so a game that starts fails at once instead of opening a window.
#include "TestFiles.h"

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

// Runs the program with the arguments and a display-less environment (with the variables given
// besides), for at most 10 s.
Outcome RunCount(const std::vector<std::string>& arguments,
                 std::vector<std::string> environment = {}) {
    std::vector<std::string> words{COUNT_EXECUTABLE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    environment.push_back("SDL_VIDEODRIVER=no-such-driver");
    environment.push_back("PATH=/usr/bin:/bin");
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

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
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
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
            for (const char* named :
                 {"--version", "--fullscreen", "F11", "--mute", "--lang=CODE", "LANGUAGE",
                  "LC_MESSAGES", "Russian", "--scan[=SECONDS]", "Space or Enter", "Tab", "Escape"})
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

TEST(CommandLine, ItsOwnOptionsStartTheGame) {
    const std::vector<std::string> cases[] = {
        {},
        {"--fullscreen"},
        {"--mute"},
        {"--theme=pars", "--limit", "10"},
        {"--mute=false"},
        {"--lang=de"},
        {"--lang", "pt_BR"},
        {"--lang=xx"},
        {"--scan"},
        {"--scan=2", "--mute"},
        {"--scan=1,5"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const Outcome o = RunCount(arguments);
        EXPECT_EQ(o.out, "");
        // The game tried to open its window on the missing video driver and said so.
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("display"), std::string::npos) << o.err;
    }
}

TEST(CommandLine, AnythingElseIsSaidWithTheUsageAndEndsWithStatusTwo) {
    const struct {
        std::vector<std::string> arguments;
        const char* said;
    } cases[] = {
        {{"--fulscreen"}, "count: unknown option \"--fulscreen\"\n\n"},
        {{"--helpme"}, "count: unknown option \"--helpme\"\n\n"},
        {{"--Version"}, "count: unknown option \"--Version\"\n\n"},
        {{"-V"}, "count: unknown option \"-V\"\n\n"},
        {{"-hv"}, "count: unknown option \"-hv\"\n\n"},
        {{"--", "x"}, "count: unknown option \"--\"\n\n"},
        {{"help"}, "count: \"help\": count takes options only\n\n"},
        {{"--mute", "photo.jpg"}, "count: \"photo.jpg\": count takes options only\n\n"},
        {{"--limit=7"}, "count: --limit takes 5 or 10, not \"7\"\n\n"},
        {{"--lang=C"}, "count: --lang takes a language code, as de or zh, not \"C\"\n\n"},
        {{"--mute", "--lang"}, "count: --lang needs a value, as --lang=CODE\n\n"},
        {{"--scan=0.4"},
         "count: --scan takes the seconds the focus stays on each button, from 0.5 to 10 (as 2 "
         "or 1.5), or true or false, not \"0.4\"\n\n"},
        {{"--scan", "2"}, "count: \"2\": count takes options only\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const Outcome o = RunCount(c.arguments);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err.rfind(std::string(c.said) + "Usage: count", 0), 0u) << o.err;
    }
}

TEST(CommandLine, SettingsFilesAreReadAtStartAndTheirBadLinesToldButNotForHelp) {
    const testfiles::TempDir dir;
    const std::string home = dir.path().string();
    const std::string file = home + "/.config/count/count.conf";
    const std::string text = "# for the class\nfulscreen = true\nlimit = 7\nmute = true\n";
    testfiles::WriteFile(file, {text.begin(), text.end()});
    const std::vector<std::string> environment{"HOME=" + home, "XDG_CONFIG_DIRS=" + home + "/none"};

    Outcome o = RunCount({}, environment);
    EXPECT_EQ(o.status, 1) << "the game starts, and fails on the missing video driver";
    EXPECT_EQ(o.err.rfind("count: " + file + ":2: \"fulscreen\" is no setting;", 0), 0u) << o.err;
    EXPECT_NE(o.err.find("\ncount: " + file +
                         ":3: limit takes 5 or 10, not \"7\"; the line is left out\n"),
              std::string::npos)
        << o.err;
    o = RunCount({"--help"}, environment);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
}

} // namespace
