#include "FileWaits.h"

#include "SysUtils.h"

#if defined(_WIN32) || (defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__))
#define COUNT_FOLDER_WAITS_DIRECT 1
#else
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <set>
#include <system_error>
#include <thread>
#endif

namespace {

bool (*hook)() = nullptr;

// Delivers at once: the call runs on the caller's own thread.
class DirectWait : public TFolderWait {
public:
    bool Deliver(const std::function<void()>& step) override {
        step();
        return true;
    }
};

#ifndef COUNT_FOLDER_WAITS_DIRECT

// What the waiting program and the worker share.
struct Shared {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false, givenUp = false;
    // When the call last handed something over: a long listing that goes on is no silence.
    std::chrono::steady_clock::time_point lastAnswer = std::chrono::steady_clock::now();
    std::exception_ptr error;
    std::string folder;
};

class WorkerWait : public TFolderWait {
public:
    explicit WorkerWait(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    bool Deliver(const std::function<void()>& step) override {
        const std::lock_guard held(shared_->lock);
        if (shared_->givenUp)
            return false;
        step();
        shared_->lastAnswer = std::chrono::steady_clock::now();
        return true;
    }

private:
    std::shared_ptr<Shared> shared_;
};

// The folders with a call given up on that is not done yet, once for each such call. Each
// worker holds it too: one given up on may finish after the program has begun to end.
struct Silent {
    std::mutex lock;
    std::multiset<std::string> folders;
};
const std::shared_ptr<Silent> silent = std::make_shared<Silent>();

#endif

} // namespace

void SetFolderWaitHook(bool (*askedToEnd)()) {
    hook = askedToEnd;
}

void WithinFolderAnswer(const std::string& folder, const std::string& message,
                        const std::function<void(TFolderWait&)>& call) {
    DirectWait direct;
#ifdef COUNT_FOLDER_WAITS_DIRECT
    call(direct);
    (void)folder;
    (void)message;
#else
    if (!hook) {
        call(direct);
        return;
    }
    {
        const std::lock_guard held(silent->lock);
        if (silent->folders.count(folder) > 0)
            throw EFOpenError(message);
    }
    auto shared = std::make_shared<Shared>();
    shared->folder = folder;
    // The worker takes no signal: one that came to it while it hangs in a read of the silent
    // folder would wait there with it, and SIGTERM would not end the program.
    sigset_t all{}, before{};
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
        std::thread([shared, call, registry = silent] {
            WorkerWait wait(shared);
            std::exception_ptr error;
            try {
                call(wait);
            } catch (...) {
                error = std::current_exception();
            }
            bool givenUp = false;
            {
                const std::lock_guard held(shared->lock);
                shared->error = error;
                shared->done = true;
                givenUp = shared->givenUp;
            }
            shared->finished.notify_all();
            if (givenUp) {
                const std::lock_guard held(registry->lock);
                registry->folders.erase(registry->folders.find(shared->folder));
            }
        }).detach();
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        call(direct); // no thread to be had: as where there are none
        return;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    std::unique_lock held(shared->lock);
    while (!shared->done) {
        shared->finished.wait_for(held, std::chrono::milliseconds(50));
        if (shared->done)
            break;
        const auto deadline = shared->lastAnswer + std::chrono::milliseconds(FolderAnswerMs);
        held.unlock();
        const bool giveUp = std::chrono::steady_clock::now() >= deadline || hook();
        if (giveUp) {
            // Under the folders' lock first, so that the worker, once done, finds its folder
            // listed to take off.
            const std::lock_guard folders(silent->lock);
            held.lock();
            if (shared->done)
                break;
            shared->givenUp = true;
            silent->folders.insert(folder);
            throw EFOpenError(message);
        }
        held.lock();
    }
    if (shared->error)
        std::rethrow_exception(shared->error);
#endif
}
