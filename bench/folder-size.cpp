// What a reward and a theme count cost as a theme folder grows: themes of 12 pictures, of
// 20,000 pictures, and of 12 pictures among 99,988 other files (100,000 entries). A reward
// looks up its picture's exact name and must cost the same in all three; the count reads every
// entry and must grow in step with the folder, stay small per entry, and hold no list of the
// names (its peak memory grows by less than a fixed bound). Prints each figure beside its
// budget and exits with 1 when one is missed.
//
// Usage: folder-size [scratch folder]   (default: the system's temporary folder)
#include "GameState.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A reward in the largest folder may take this many times its cost in the smallest, plus the
// allowance below for a timer's grain on a busy machine.
constexpr double RewardFlatBudget = 2.0;
constexpr double RewardAllowanceUs = 10.0;
// The count's cost per entry, and how far its cost per entry at 100,000 entries may stray
// from that at 20,000 while still linear.
constexpr double CountPerEntryBudgetUs = 0.5;
constexpr double CountLinearBudget = 1.5;
// How much the count at 100,000 entries may raise the peak resident memory.
constexpr double CountMemoryBudgetKib = 1024;

struct Theme {
    const char* label;
    const char* folder;
    int pictures;
    int others;
};
constexpr Theme Themes[] = {
    {"12 pictures", "t12", 12, 0},
    {"20,000 pictures", "t20k", 20000, 0},
    {"12 pictures, 100,000 entries", "t100k", 12, 100000 - 12},
};

void Touch(const fs::path& path) {
    std::ofstream out(path);
}

void MakeTheme(const fs::path& dis, const Theme& theme) {
    const fs::path folder = dis / theme.folder;
    fs::create_directories(folder);
    for (int i = 1; i <= theme.pictures; ++i)
        Touch(folder / (std::to_string(i) + ".jpg"));
    for (int i = 1; i <= theme.others; ++i)
        Touch(folder / ("note" + std::to_string(i) + ".txt"));
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class F> double MedianUs(int runs, F&& work) {
    std::vector<double> us;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    return Median(us);
}

long PeakResidentKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool Check(const char* figure, double value, double budget, const char* unit) {
    const bool ok = value <= budget;
    std::printf("%-44s %12.2f %12.2f %-4s %s\n", figure, value, budget, unit, ok ? "ok" : "MISSED");
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path scratch = (argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) /
                             ("count-folder-size-" + std::to_string(std::random_device{}()));
    const fs::path dis = scratch / "Dis";
    for (const Theme& theme : Themes)
        MakeTheme(dis, theme);

    GameState game;
    game.SetBaseDir(scratch.string() + "/");
    std::vector<double> rewardUs, countUs;
    double countMemoryKib = 0;
    for (const Theme& theme : Themes) {
        game.theme = theme.folder;
        // The last theme is the largest: the peak before and after its first count tells what
        // the count itself holds.
        const long peakBefore = PeakResidentKib();
        game.CountThemePictures();
        countMemoryKib = static_cast<double>(PeakResidentKib() - peakBefore);
        if (game.piccount != theme.pictures) {
            std::fprintf(stderr, "folder-size: %s counted %d\n", theme.label, game.piccount);
            fs::remove_all(scratch);
            return 2;
        }
        countUs.push_back(MedianUs(15, [&] { game.CountThemePictures(); }));
        game.picnumber = 7;
        std::size_t sink = 0;
        rewardUs.push_back(MedianUs(201, [&] { sink += game.RewardPicturePath().size(); }));
        if (sink == 0)
            return 2;
    }
    fs::remove_all(scratch);

    std::printf("theme folders of 12, 20,000 and 100,000 entries (median)\n");
    std::printf("%-44s %12s %12s\n", "figure", "measured", "budget");
    bool ok = true;
    for (std::size_t i = 0; i < std::size(Themes); ++i) {
        const std::string figure = std::string("reward look-up us, ") + Themes[i].label;
        ok &=
            Check(figure.c_str(), rewardUs[i],
                  i == 0 ? rewardUs[0] : RewardFlatBudget * rewardUs[0] + RewardAllowanceUs, "us");
    }
    const double entries[] = {12, 20000, 100000};
    for (std::size_t i = 0; i < std::size(Themes); ++i) {
        const std::string figure = std::string("count ms, ") + Themes[i].label;
        std::printf("%-44s %12.3f\n", figure.c_str(), countUs[i] / 1000);
    }
    const double perEntry20k = countUs[1] / entries[1], perEntry100k = countUs[2] / entries[2];
    ok &= Check("count us per entry, 100,000 entries", perEntry100k, CountPerEntryBudgetUs, "us");
    ok &= Check("count per entry, 100,000 over 20,000", perEntry100k / perEntry20k,
                CountLinearBudget, "x");
    ok &= Check("count peak memory growth, 100,000 entries", countMemoryKib, CountMemoryBudgetKib,
                "KiB");
    std::printf(ok ? "every folder-size figure within its budget\n"
                   : "folder-size budgets missed\n");
    return ok ? 0 : 1;
}
