// Calls into a folder that stops answering: the program gives up on them after 3 s,
// or at once when asked to end, with its message, and goes on; later calls into that folder
// fail at once until the call given up on is done; other folders answer as before, on a fresh
// reader. The folder is a test double: calls that block until the test lets them go, first as
// calls handed to the waits, then as the file layer's own calls (FileCalls.h), which every
// platform's file functions make through the same waits.
#include "files/FileCalls.h"
#include "files/FileWaits.h"
#include "files/SysUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A call into a folder that keeps silent is given up on after 3 s: the time a parent waits for
// the box when a school's share has gone.
constexpr double GiveUpSeconds = 3.0;
// How much later than that the waiting caller may be woken on a busy machine.
constexpr double WakeSlackSeconds = 1.0;

// Expects a call given up on after the seconds measured: not before the 3 s, and not long after.
void ExpectGivenUpAfter(double seconds) {
    EXPECT_GE(seconds, GiveUpSeconds - 0.01) << "given up on before its time";
    EXPECT_LT(seconds, GiveUpSeconds + WakeSlackSeconds) << "waited for longer than 3 s";
}

std::atomic<bool> asked = false;
bool AskedToEnd() {
    return asked;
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

// Waits up to 2 s for the process to have n threads; says whether it came to that.
bool ComesToThreads(int n) {
    for (int i = 0; i < 200 && Threads() != n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Threads() == n;
}

class FolderWaits : public ::testing::Test {
protected:
    void SetUp() override {
        asked = false;
        SetFolderWaitHook(AskedToEnd);
    }
    void TearDown() override {
        if (!released)
            release.set_value();
        for (const std::string& folder : stuckFolders)
            WaitUntilTheStuckFolderAnswers(folder);
        SetFolderWaitHook(nullptr);
    }

    // The readers and the folders that do not answer, as the application holds them.
    TFileLayer layer;

    // The calls given up on finish once let go; waits until their folder answers again.
    static void WaitUntilTheStuckFolderAnswers(const std::string& folder = "stuck/") {
        for (int i = 0; i < 200; ++i) {
            try {
                WithinFolderAnswer(folder, "still stuck", [](TFolderWait&) {});
                return;
            } catch (const EFOpenError&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        ADD_FAILURE() << "the stuck folder does not answer once let go";
    }

    // A call into the stuck folder: it answers only once the test lets it go.
    std::function<void(TFolderWait&)> Stuck(std::shared_ptr<std::atomic<int>> ran = {}) {
        return [gate = gate_, ran](TFolderWait& wait) {
            if (ran)
                ++*ran;
            gate.wait();
            wait.Deliver([] { ADD_FAILURE() << "delivered after the program gave up"; });
        };
    }

    std::promise<void> release;
    bool released = false;
    // The folders whose calls block until let go.
    std::vector<std::string> stuckFolders{"stuck/"};
    std::shared_future<void> gate_ = release.get_future().share();
    const std::thread::id caller = std::this_thread::get_id();
};

} // namespace

TEST_F(FolderWaits, ACallThatDoesNotAnswerIsGivenUpOnAndTheFolderFailsAtOnceUntilItAnswers) {
    const auto start = Clock::now();
    try {
        WithinFolderAnswer("stuck/", "The folder stuck/ does not answer.", Stuck());
        FAIL() << "the call was waited for";
    } catch (const EFOpenError& e) {
        EXPECT_STREQ(e.what(), "The folder stuck/ does not answer.");
    }
    ExpectGivenUpAfter(SecondsSince(start));

    // The folder is silent: the next call is not even made.
    const auto ran = std::make_shared<std::atomic<int>>(0);
    const auto again = Clock::now();
    EXPECT_THROW(WithinFolderAnswer("stuck/", "again", Stuck(ran)), EFOpenError);
    EXPECT_LT(SecondsSince(again), 1.0);
    EXPECT_EQ(*ran, 0);

    // Another folder answers, and what its call delivers arrives.
    int delivered = 0;
    WithinFolderAnswer("other/", "no",
                       [&delivered](TFolderWait& wait) { wait.Deliver([&] { delivered = 7; }); });
    EXPECT_EQ(delivered, 7);

    // Once the call given up on is done, the folder is asked again (see TearDown).
}

TEST_F(FolderWaits, ARequestToEndEndsTheWaitAtOnce) {
    asked = true;
    const auto start = Clock::now();
    EXPECT_THROW(WithinFolderAnswer("stuck/", "ended", Stuck()), EFOpenError);
    EXPECT_LT(SecondsSince(start), 1.0);
}

TEST_F(FolderWaits, WhatACallThrowsReachesTheCallerAndALongCallThatGoesOnIsWaitedFor) {
    EXPECT_THROW(WithinFolderAnswer("other/", "no",
                                    [](TFolderWait&) { throw EFOpenError("Cannot open file x."); }),
                 EFOpenError);
    // A listing that hands over a name every 100 ms for 4 s, longer than a call may keep silent.
    int names = 0;
    constexpr int steps = 40;
    WithinFolderAnswer("slow/", "no", [&names](TFolderWait& wait) {
        for (int i = 0; i < steps; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            wait.Deliver([&] { ++names; });
        }
    });
    EXPECT_EQ(names, steps);
}

// Waits up to 10 s for a call ahead to return; the seconds it took, or a large number.
double SecondsUntilReturned(const TCallAhead& call) {
    const auto start = Clock::now();
    while (!call.Returned() && SecondsSince(start) < 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return call.Returned() ? SecondsSince(start) : 1e9;
}

TEST_F(FolderWaits, ACallAheadNeverHoldsTheProgramAndOneThatDoesNotAnswerIsLeftAfter3s) {
    const auto ran = std::make_shared<std::atomic<int>>(0);
    const auto start = Clock::now();
    const auto stuck = CallAhead("stuck/", [gate = gate_, ran] {
        ++*ran;
        gate.wait();
    });
    EXPECT_LT(SecondsSince(start), 1.0) << "the call ahead was waited for";
    EXPECT_FALSE(stuck->Returned());
    // The program's own calls, into that folder too, do not wait behind it.
    int answered = 0;
    WithinFolderAnswer("stuck/", "no",
                       [&answered](TFolderWait& wait) { wait.Deliver([&] { answered = 1; }); });
    EXPECT_EQ(answered, 1);
    // A call ahead into another folder waits behind the stuck one until that has kept silent for
    // 3 s; then a fresh reader takes it.
    const auto other = CallAhead("other/", [] {});
    ASSERT_LT(SecondsUntilReturned(*other), 1e9) << "the call behind the stuck one never ran";
    ExpectGivenUpAfter(SecondsSince(start));
    EXPECT_FALSE(stuck->Returned()) << "a call given up on never returns";
    // Its folder is asked nothing more until it has returned.
    const auto again = CallAhead("stuck/", [ran] { ++*ran; });
    EXPECT_FALSE(again->Returned());
    EXPECT_EQ(*ran, 1);
    release.set_value();
    released = true;
    WaitUntilTheStuckFolderAnswers();
    bool askedAgain = false;
    for (int i = 0; i < 200 && !askedAgain; ++i) {
        const auto later = CallAhead("stuck/", [ran] { ++*ran; });
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        askedAgain = later->Returned();
    }
    EXPECT_TRUE(askedAgain) << "asked again once the call given up on has returned";
    EXPECT_EQ(*ran, 2);
}

TEST(FolderWaitsWithoutHook, CallsRunDirectlyOnTheCallersThread) {
    const TFileLayer layer;
    SetFolderWaitHook(nullptr);
    std::thread::id ranOn;
    WithinFolderAnswer("any/", "no", [&ranOn](TFolderWait& wait) {
        const auto id = std::this_thread::get_id();
        wait.Deliver([&] { ranOn = id; });
    });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(FolderWaits, OneReaderTakesTheCallsAndTheStepsRunOnTheCallersThread) {
    std::set<std::thread::id> readers, steps;
    for (int i = 0; i < 20; ++i) {
        WithinFolderAnswer("other/", "no", [&readers, &steps](TFolderWait& wait) {
            const auto reader = std::this_thread::get_id();
            wait.Deliver([&] {
                readers.insert(reader);
                steps.insert(std::this_thread::get_id());
            });
        });
    }
    ASSERT_EQ(readers.size(), 1u);
    EXPECT_NE(*readers.begin(), std::this_thread::get_id());
    EXPECT_EQ(steps, std::set{std::this_thread::get_id()});
}

TEST_F(FolderWaits, AReaderLeftInAStuckCallIsReplacedAndEndsOnceTheCallReturns) {
    const int before = Threads();
    std::thread::id first, fresh;
    const auto readerId = [](std::thread::id& id) {
        return [&id](TFolderWait& wait) {
            const auto reader = std::this_thread::get_id();
            wait.Deliver([&] { id = reader; });
        };
    };
    WithinFolderAnswer("other/", "no", readerId(first));
    asked = true;
    EXPECT_THROW(WithinFolderAnswer("stuck/", "ended", Stuck()), EFOpenError);
    asked = false;
    // The stuck call keeps its reader; the next call, into another folder, does not wait for it.
    const auto start = Clock::now();
    WithinFolderAnswer("other/", "no", readerId(fresh));
    EXPECT_LT(SecondsSince(start), 1.0);
    EXPECT_NE(fresh, first);
    if (before < 0)
        GTEST_SKIP() << "no count of this process's threads here (/proc/self/task)";
    EXPECT_TRUE(ComesToThreads(before + 2)) << Threads() << " threads";
    // Once the stuck call returns, its reader ends; once the waits end, so does the idle one.
    release.set_value();
    released = true;
    WaitUntilTheStuckFolderAnswers();
    EXPECT_TRUE(ComesToThreads(before + 1)) << Threads() << " threads";
    SetFolderWaitHook(nullptr);
    // A thread joined may stay listed a moment after its end.
    EXPECT_TRUE(ComesToThreads(before)) << Threads() << " threads";
}

// ---- The file layer's calls, with a file system held in memory ----------------------------

namespace {

// A few files in memory: pics/ answers at once, every call into stuck/ blocks until the test
// lets it go. No call may come on the test's own thread, where it would hang the program.
class MemoryFiles : public TFileCalls {
public:
    explicit MemoryFiles(std::shared_future<void> gate) : gate_(std::move(gate)) {}

    std::map<std::string, std::vector<std::uint8_t>> files;

    bool FileExists(const std::string& path) override {
        return Enter(path) && files.count(path) > 0;
    }
    bool FolderExists(const std::string& path) override {
        return Enter(path) && (path == "pics" || path == "pics/");
    }
    void ForEachEntry(const std::string& folder,
                      const std::function<bool(std::string_view)>& visit) override {
        if (!Enter(folder))
            return;
        for (const auto& [path, bytes] : files) {
            if (ExtractFilePath(path) == folder && !visit(path.substr(folder.size())))
                return;
        }
    }
    std::optional<TFileStamp> Stamp(const std::string& path) override {
        const auto file = files.find(path);
        if (!Enter(path) || file == files.end())
            return std::nullopt;
        return TFileStamp{file->second.size(), 0};
    }
    std::string EntryNamed(const std::string& folder, const std::string& name) override {
        return Enter(folder + name) && files.count(folder + name) > 0 ? name : std::string();
    }
    std::size_t ReadFile(const std::string& path,
                         const std::function<std::uint8_t*(std::uint64_t)>& into) override {
        const auto file = files.find(path);
        if (!Enter(path) || file == files.end())
            throw EFOpenError("Cannot open file " + path + ".");
        const std::vector<std::uint8_t>& bytes = file->second;
        std::uint8_t* place = into(bytes.size());
        if (!bytes.empty())
            std::memcpy(place, bytes.data(), bytes.size());
        return bytes.size();
    }

private:
    // False when the call came on the caller's thread.
    bool Enter(const std::string& path) {
        if (std::this_thread::get_id() == caller_) {
            ADD_FAILURE() << "the call for " << path << " was made on the caller's thread";
            return false;
        }
        if (path.starts_with("stuck"))
            gate_.wait();
        return true;
    }

    std::shared_future<void> gate_;
    const std::thread::id caller_ = std::this_thread::get_id();
};

std::string NoAnswer(const std::string& path) {
    return "The folder of " + path +
           " does not answer; check that the disk or network share it lies on is there.";
}

} // namespace

class FileLayerWaits : public FolderWaits {
protected:
    void SetUp() override {
        FolderWaits::SetUp();
        for (int i = 1; i <= 3; ++i)
            files_.files["pics/" + std::to_string(i) + ".jpg"] = {std::uint8_t(i), 0xd8, 0xff};
        // More names than a reader hands over at once.
        for (int i = 0; i < 1000; ++i)
            files_.files["pics/a-long-name-of-a-note-" + std::to_string(i) + ".txt"] = {};
        UseFileCalls(&files_);
    }
    void TearDown() override {
        FolderWaits::TearDown();
        UseFileCalls(nullptr);
    }

    MemoryFiles files_{gate_};
};

TEST_F(FileLayerWaits, EachFileFunctionGivesUpOnTheStuckFolderWithItsMessage) {
    // A request to end gives up at once; a function that called the system directly would
    // fail the double's check of the thread. Each call has a stuck folder of its own, so that
    // each reaches a reader.
    asked = true;
    const struct {
        const char* what;
        std::string path;
        std::function<void()> call;
    } cases[] = {
        {"FileExists", "stuck1/1.jpg", [] { FileExists("stuck1/1.jpg"); }},
        {"FolderExists", "stuck2", [] { FolderExists("stuck2"); }},
        {"ForEachFolderEntry", "stuck3/", [] { ForEachFolderEntry("stuck3/", [](auto) {}); }},
        {"EntryNamed", "stuck4/1.jpg", [] { EntryNamed("stuck4/", "1.jpg"); }},
        {"ReadWholeFile", "stuck5/1.jpg", [] { ReadWholeFile("stuck5/1.jpg"); }},
        {"FileStampOf", "stuck6/1.ogg", [] { FileStampOf("stuck6/1.ogg"); }},
        {"FileStampsOf", "stuck7/1.ogg",
         [] {
             FileStampsOf({"stuck7/1.ogg", "stuck7/2.ogg"});
         }},
    };
    stuckFolders = {"stuck1/", "stuck2/", "stuck3/", "stuck4/", "stuck5/", "stuck6/", "stuck7/"};
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << " waited for the stuck folder";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.what(), NoAnswer(c.path)) << c.what;
        }
    }
}

TEST_F(FileLayerWaits, AStuckReadIsGivenUpOnItsFolderFailsAtOnceAndOtherFoldersAnswer) {
    const auto start = Clock::now();
    try {
        ReadWholeFile("stuck/1.jpg");
        FAIL() << "the read was waited for";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.what(), NoAnswer("stuck/1.jpg"));
    }
    ExpectGivenUpAfter(SecondsSince(start));

    // The folder, however its name ends, fails at once while the read still hangs.
    const auto again = Clock::now();
    EXPECT_THROW(FileExists("stuck/2.jpg"), EFOpenError);
    EXPECT_THROW(FolderExists("stuck"), EFOpenError);
    EXPECT_LT(SecondsSince(again), 1.0);

    // Another folder answers whole, on a fresh reader.
    EXPECT_EQ(ReadWholeFile("pics/2.jpg"), (std::vector<std::uint8_t>{2, 0xd8, 0xff}));
}

TEST_F(FileLayerWaits, WhatTheCallsFindReachesTheCallerWhole) {
    EXPECT_TRUE(FileExists("pics/1.jpg"));
    EXPECT_FALSE(FileExists("pics/9.jpg"));
    EXPECT_TRUE(FolderExists("pics"));
    EXPECT_EQ(EntryNamed("pics/", "3.jpg"), "3.jpg");
    EXPECT_EQ(EntryNamed("pics/", "9.jpg"), "");
    EXPECT_EQ(FileStampOf("pics/2.jpg"), (TFileStamp{3, 0}));
    EXPECT_EQ(FileStampOf("pics/9.jpg"), std::nullopt);
    // Each stamp in the order asked, an empty file's too.
    EXPECT_EQ(
        FileStampsOf({"pics/2.jpg", "pics/9.jpg", "pics/a-long-name-of-a-note-7.txt"}),
        (std::vector<std::optional<TFileStamp>>{TFileStamp{3, 0}, std::nullopt, TFileStamp{0, 0}}));
    EXPECT_EQ(ReadWholeFile("pics/3.jpg"), (std::vector<std::uint8_t>{3, 0xd8, 0xff}));
    EXPECT_TRUE(ReadWholeFile("pics/a-long-name-of-a-note-7.txt").empty());
    try {
        ReadWholeFile("pics/1.jpg", 2);
        ADD_FAILURE() << "a file over the size given was read";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "The file pics/1.jpg is too large to be a picture.");
    }
    try {
        ReadWholeFile("pics/9.jpg");
        ADD_FAILURE() << "a missing file was read";
    } catch (const EFOpenError& e) {
        EXPECT_STREQ(e.what(), "Cannot open file pics/9.jpg.");
    }

    // Every name, in the folder's order, each once, on the caller's thread.
    std::vector<std::string> names;
    ForEachFolderEntry("pics/", [&names, this](std::string_view name) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        names.emplace_back(name);
    });
    std::vector<std::string> expected;
    for (const auto& [path, bytes] : files_.files)
        expected.push_back(path.substr(5));
    EXPECT_EQ(names, expected);
    EXPECT_EQ(CountMatchingEntries("pics/", "*.jpg"), 3);

    // What the caller's own code throws while names come ends the listing, and the next call
    // is answered.
    int seen = 0;
    EXPECT_THROW(ForEachFolderEntry("pics/",
                                    [&seen](std::string_view) {
                                        if (++seen == 5)
                                            throw Exception("enough");
                                    }),
                 Exception);
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(FindEntryIgnoringCase("pics/", "2.JPG"), "2.jpg");
}
