// What one file call costs when it is made through the folder waits (on a reader thread that the
// program waits for) beside the same call made directly on the calling thread: a look-up of a
// file, a read of a picture of the task screen, and the count of a theme folder, each the median
// of many runs, the ways alternated. Through the waits each call is timed twice: right after the
// one before, and after a millisecond of quiet, as a paint's calls come between the decoding of
// its pictures. Every paint reads its pictures this way, so the cost a call adds right after
// another is printed beside its budget, and the program exits with 1 when one is missed. After
// quiet, a call waits mostly for the system to wake the reader's processor: that figure is the
// machine's, printed beside the others.
//
// Usage: file-calls [Dis folder]   (default: the repository's own)
#include "files/FileWaits.h"
#include "files/SysUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a call through the waits, right after another, may cost more than the same call made
// directly.
constexpr double AddedBudgetUs = 30.0;
// The runs of a call each way, made in blocks of one way at a time, the ways alternated.
constexpr int Blocks = 15;
constexpr int RunsABlock = 200;

bool NeverAskedToEnd() {
    return false;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Us(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

struct Figures {
    double direct, waited, afterQuiet;
    double directCpu, waitedCpu, afterQuietCpu;
};

// The processor time of the whole process, all its threads, in microseconds.
double ProcessCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Times a block of runs of call, each run's wall time into us and the block's processor time a
// run into cpu.
void Runs(const std::function<void()>& call, std::vector<double>& us, std::vector<double>& cpu,
          bool quietFirst = false) {
    double busy = 0;
    for (int i = 0; i < RunsABlock; ++i) {
        if (quietFirst)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double cpuStart = ProcessCpuUs();
        const auto start = std::chrono::steady_clock::now();
        call();
        us.push_back(Us(start));
        busy += ProcessCpuUs() - cpuStart;
    }
    cpu.push_back(busy / RunsABlock);
}

// The medians of call made directly and through the waits.
Figures Measure(const std::function<void()>& call) {
    std::vector<double> direct, waited, afterQuiet, directCpu, waitedCpu, afterQuietCpu;
    for (int i = 0; i < Blocks; ++i) {
        SetFolderWaitHook(nullptr);
        Runs(call, direct, directCpu);
        SetFolderWaitHook(NeverAskedToEnd);
        Runs(call, waited, waitedCpu);
        Runs(call, afterQuiet, afterQuietCpu, true);
    }
    SetFolderWaitHook(nullptr);
    return {Median(direct),    Median(waited),    Median(afterQuiet),
            Median(directCpu), Median(waitedCpu), Median(afterQuietCpu)};
}

// The threads of this process, where the system tells; -1 elsewhere.
int Threads() {
    std::error_code error;
    int n = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error))
        ++n;
    return error ? -1 : n;
}

} // namespace

int main(int argc, char** argv) {
    // The readers, as the application holds them.
    const TFileLayer layer;
    const std::string dis = argc > 1 ? argv[1] : std::string(COUNT_SOURCE_DIR) + "/Dis";
    const std::string picture = dis + "/main/2.jpg";
    const std::string theme = dis + "/avto/";
    if (!FileExists(picture)) {
        std::fprintf(stderr, "file-calls: no %s\n", picture.c_str());
        return 2;
    }
    const std::size_t bytes = ReadWholeFile(picture).size();

    struct Case {
        std::string label;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"FileExists", [&] { (void)FileExists(picture); }},
        {"ReadWholeFile (" + std::to_string(bytes / 1024) + " KiB)",
         [&] { (void)ReadWholeFile(picture); }},
        {"CountMatchingEntries (theme)", [&] { (void)CountMatchingEntries(theme, "*.jpg"); }},
    };

    int missed = 0;
    std::printf(
        "Wall time of a call, median; in brackets the processor time of the process a call.\n");
    std::printf("%-30s %15s %15s %15s %7s %7s\n", "call, us", "direct", "waited", "after quiet",
                "added", "budget");
    for (const Case& c : cases) {
        const Figures f = Measure(c.call);
        const double added = f.waited - f.direct;
        const bool ok = added <= AddedBudgetUs;
        missed += ok ? 0 : 1;
        std::printf("%-30s %6.1f (%6.1f) %6.1f (%6.1f) %6.1f (%6.1f) %7.1f %7.1f %s\n",
                    c.label.c_str(), f.direct, f.directCpu, f.waited, f.waitedCpu, f.afterQuiet,
                    f.afterQuietCpu, added, AddedBudgetUs, ok ? "ok" : "MISSED");
    }
    SetFolderWaitHook(NeverAskedToEnd);
    (void)FileExists(picture);
    std::printf("threads of the process after a call through the waits: %d\n", Threads());
    SetFolderWaitHook(nullptr);
    std::printf("threads once the waits have ended: %d\n", Threads());
    std::printf("%s\n", missed ? "file call budgets missed" : "every file call within its budget");
    return missed ? 1 : 0;
}
