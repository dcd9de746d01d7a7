// Calls into a folder that stops answering: the program gives up on them after FolderAnswerMs,
// or at once when asked to end, with its message, and goes on; later calls into that folder
// fail at once until the call given up on is done; other folders answer as before. The folder
// is a test double: calls that block until the test lets them go.
#include "FileWaits.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool asked = false;
bool AskedToEnd() {
    return asked;
}

class FolderWaits : public ::testing::Test {
protected:
    void SetUp() override {
        asked = false;
        SetFolderWaitHook(AskedToEnd);
    }
    void TearDown() override {
        release.set_value();
        // The calls given up on finish now; wait until their folder answers again.
        for (int i = 0; i < 200; ++i) {
            try {
                WithinFolderAnswer("stuck/", "still stuck", [](TFolderWait&) {});
                break;
            } catch (const EFOpenError&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        SetFolderWaitHook(nullptr);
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
    std::shared_future<void> gate_ = release.get_future().share();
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
    EXPECT_GE(SecondsSince(start), FolderAnswerMs / 1000.0 - 0.01);

    // The folder is silent: the next call is not even made.
    const auto ran = std::make_shared<std::atomic<int>>(0);
    const auto again = Clock::now();
    EXPECT_THROW(WithinFolderAnswer("stuck/", "again", Stuck(ran)), EFOpenError);
    EXPECT_LT(SecondsSince(again), FolderAnswerMs / 1000.0);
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
    EXPECT_LT(SecondsSince(start), FolderAnswerMs / 1000.0 / 2);
}

TEST_F(FolderWaits, WhatACallThrowsReachesTheCallerAndALongCallThatGoesOnIsWaitedFor) {
    EXPECT_THROW(WithinFolderAnswer("other/", "no",
                                    [](TFolderWait&) { throw EFOpenError("Cannot open file x."); }),
                 EFOpenError);
    // A listing that hands over a name every 100 ms for longer than FolderAnswerMs.
    int names = 0;
    const int steps = static_cast<int>(FolderAnswerMs / 100) + 10;
    WithinFolderAnswer("slow/", "no", [&names, steps](TFolderWait& wait) {
        for (int i = 0; i < steps; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            wait.Deliver([&] { ++names; });
        }
    });
    EXPECT_EQ(names, steps);
}

TEST(FolderWaitsWithoutHook, CallsRunDirectlyOnTheCallersThread) {
    SetFolderWaitHook(nullptr);
    std::thread::id ranOn;
    WithinFolderAnswer("any/", "no", [&ranOn](TFolderWait& wait) {
        const auto id = std::this_thread::get_id();
        wait.Deliver([&] { ranOn = id; });
    });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}
