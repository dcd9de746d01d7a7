// Work done in a child process: what must not touch the test's own process (a memory limit), or
// what a user without privileges does (reading a file without permission, which root always
// may).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <grp.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace childprocess {

// Runs work in a child process and puts the text it returns in report; the test fails when the
// child does not end with status 0 once the text is sent. work may end the child with another
// status itself.
inline void RunInChild(const std::function<std::string()>& work, std::string& report) {
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        const std::string text = work();
        const bool sent =
            write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(sent ? 0 : 4);
    }
    close(channel[1]);
    report.clear();
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
}

// Makes a process running as root the user "nobody" (and the group "nogroup"), for good; any
// other user stays who it is. False when root could not leave its privileges.
inline bool DropRoot() {
    if (geteuid() != 0)
        return true;
    const gid_t nogroup = 65534;
    return setgroups(1, &nogroup) == 0 && setgid(nogroup) == 0 && setuid(65534) == 0;
}

} // namespace childprocess
