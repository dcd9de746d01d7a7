#include "files/FileWaits.h"

#include "files/SysUtils.h"

#include <atomic>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define COUNT_FOLDER_WAITS_DIRECT 1
#else
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#ifndef _WIN32
#include <csignal>
#include <pthread.h>
#endif
#endif

namespace {

TFileLayer* live = nullptr;

// Delivers at once: the call runs on the caller's own thread.
class DirectWait : public TFolderWait {
public:
    bool Deliver(const std::function<void()>& step) override {
        step();
        return true;
    }
};

#ifndef COUNT_FOLDER_WAITS_DIRECT

using Clock = std::chrono::steady_clock;

struct Job;

// A reader thread as the program sees it.
struct Reader {
    // Set once the reader is to take no further call: it ends when its call, if any, returns.
    bool leaving = false;
    bool busy = false;
    // The call it is in, while busy.
    std::shared_ptr<Job> job;
};

// One call handed to the readers, and what the thread waiting for it and its reader share.
struct Job {
    Job(std::function<void(TFolderWait&)> c, std::string f)
        : call(std::move(c)), folder(std::move(f)) {}
    std::function<void(TFolderWait&)> call;
    std::string folder;
    // The reader running the call; none while it waits its turn.
    std::shared_ptr<Reader> reader;
    bool done = false, givenUp = false;
    // The folder is listed as silent until this call is done.
    bool silenced = false;
    // A step the reader waits to have run on the calling thread.
    const std::function<void()>* step = nullptr;
    // When the call began or last handed something over: a long listing that goes on is no
    // silence.
    Clock::time_point lastAnswer;
    std::exception_ptr error;
    std::condition_variable toCaller, toReader;
};

} // namespace

// The readers' queue and the folders that do not answer. Each reader holds it too: one left in
// a call given up on may return after the program has begun to end.
struct TFileLayer::Lane {
    std::mutex lock;
    std::condition_variable work;
    std::deque<std::shared_ptr<Job>> queue;
    // The reader that takes new calls, and its thread; none until the first call.
    std::shared_ptr<Reader> serving;
    std::thread thread;
    // The folders with a call given up on that is not done yet, once for each such call.
    std::multiset<std::string> silent;
    // Counts every change above, so that a thread that waits briefly can watch it unlocked.
    std::atomic<unsigned> changes{0};

    Lane() = default;
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;
    ~Lane() {
        if (thread.joinable())
            thread.detach();
    }
};

namespace {

using Readers = TFileLayer::Lane;

// How long a thread watches for the other before it sleeps. Waking a thread that sleeps costs
// tens of microseconds: a reader watches for the next call of a paint, which comes right after
// the one before, and the caller for an answer, which most often comes within microseconds. Both
// are short: on a busy machine the thread woken is often queued on the processor of the one
// that wakes it, so a thread that kept watching long would make it wait, by milliseconds. With a
// single processor the other thread runs only once this one sleeps. Measured side by side in
// bench/file-calls, a call right after another adds 1.4-3.6 us to the same call made directly
// with the watching, 30-51 us without (its budget is 30 us); a click or a key of bench/reaction
// takes no longer either way.
const bool spinning = std::thread::hardware_concurrency() > 1;
constexpr auto ReaderSpin = std::chrono::microseconds(50);
constexpr auto CallerSpin = std::chrono::microseconds(20);

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

constexpr Clock::time_point Never = Clock::time_point::max();

// Tells the thread waiting on cv that the readers' state changed. Under the lock.
void Tell(Readers& r, std::condition_variable& cv) {
    r.changes.fetch_add(1, std::memory_order_release);
    cv.notify_one();
}

// Waits under held until ready() holds or until deadline: first watching for a change for at
// most spin with the lock let go, then asleep on cv. Says whether ready() holds.
template <class Ready>
bool Await(Readers& r, std::unique_lock<std::mutex>& held, std::condition_variable& cv,
           Clock::duration spin, Clock::time_point deadline, Ready ready) {
    if (ready())
        return true;
    if (spinning && spin.count() > 0) {
        const Clock::time_point until = std::min(Clock::now() + spin, deadline);
        unsigned seen = r.changes.load(std::memory_order_relaxed);
        held.unlock();
        for (unsigned turn = 0;; ++turn) {
            const unsigned now = r.changes.load(std::memory_order_acquire);
            if (now != seen) {
                held.lock();
                if (ready())
                    return true;
                seen = r.changes.load(std::memory_order_relaxed);
                held.unlock();
            }
            if (turn % 64 == 63 && Clock::now() >= until)
                break;
            CpuRelax();
        }
        held.lock();
    }
    if (deadline == Never) {
        cv.wait(held, ready);
        return true;
    }
    return cv.wait_until(held, deadline, ready);
}

// What a call on a reader hands its steps over with.
class ReaderWait : public TFolderWait {
public:
    ReaderWait(Readers& shared, Job& job) : readers_(shared), job_(job) {}
    bool Deliver(const std::function<void()>& step) override {
        std::unique_lock held(readers_.lock);
        if (job_.givenUp)
            return false;
        job_.step = &step;
        Tell(readers_, job_.toCaller);
        Await(readers_, held, job_.toReader, ReaderSpin, Never,
              [this] { return !job_.step || job_.givenUp; });
        const bool ran = !job_.step;
        job_.step = nullptr;
        return ran;
    }

private:
    Readers& readers_;
    Job& job_;
};

// A reader's life: the calls of the queue one after another, until it is told to leave.
void Serve(const std::shared_ptr<Readers> shared, const std::shared_ptr<Reader> self) {
    Readers& r = *shared;
    std::unique_lock held(r.lock);
    for (;;) {
        Await(r, held, r.work, ReaderSpin, Never,
              [&] { return self->leaving || !r.queue.empty(); });
        if (self->leaving)
            return;
        if (r.queue.empty())
            continue;
        const std::shared_ptr<Job> job = std::move(r.queue.front());
        r.queue.pop_front();
        if (job->givenUp)
            continue;
        job->reader = self;
        job->lastAnswer = Clock::now();
        self->busy = true;
        self->job = job;
        held.unlock();
        std::exception_ptr error;
        {
            ReaderWait wait(r, *job);
            try {
                job->call(wait);
            } catch (...) {
                error = std::current_exception();
            }
        }
        held.lock();
        self->busy = false;
        self->job.reset();
        job->error = std::move(error);
        job->done = true;
        Tell(r, job->toCaller);
        if (job->silenced)
            r.silent.erase(r.silent.find(job->folder));
    }
}

// Starts a reader to take new calls; false when no thread is to be had. Under the lock.
bool StartReader(const std::shared_ptr<Readers>& shared) {
    Readers& r = *shared;
    auto self = std::make_shared<Reader>();
#ifndef _WIN32
    // The reader takes no signal: one that came to it while it hangs in a read of a silent
    // folder would wait there with it, and SIGTERM would not end the program.
    sigset_t all{}, before{};
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
#endif
    bool started = true;
    try {
        std::thread thread(Serve, shared, self);
        if (r.thread.joinable())
            r.thread.detach();
        r.thread = std::move(thread);
        r.serving = std::move(self);
    } catch (const std::system_error&) {
        started = false;
    }
#ifndef _WIN32
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
    return started;
}

// Leaves reader to the call it is in: it takes no further call, and a fresh reader takes the
// calls after it. Under the lock.
void Abandon(Readers& r, const std::shared_ptr<Reader>& reader) {
    reader->leaving = true;
    if (r.serving == reader) {
        r.serving.reset();
        if (r.thread.joinable())
            r.thread.detach();
    }
}

// The folder as the list of silent folders names it: without the separator it may end in.
std::string FolderKey(const std::string& folder) {
    std::string key = folder;
    while (key.size() > 1 && (key.back() == '/' || key.back() == PathDelim))
        key.pop_back();
    return key;
}

#endif

} // namespace

#ifdef COUNT_FOLDER_WAITS_DIRECT
// Without threads there are no readers.
struct TFileLayer::Lane {};
#else
namespace {
// Ends the lane's idle reader and waits for it; one still in a call is left to it.
void EndIdleReader(Readers& r) {
    std::thread idle;
    {
        const std::lock_guard held(r.lock);
        if (r.serving) {
            r.serving->leaving = true;
            if (!r.serving->busy)
                idle = std::move(r.thread);
            else if (r.thread.joinable())
                r.thread.detach();
            r.serving.reset();
        }
        r.changes.fetch_add(1, std::memory_order_release);
        r.work.notify_all();
    }
    if (idle.joinable())
        idle.join();
}
} // namespace
#endif

TFileLayer::TFileLayer() : program(std::make_shared<Lane>()), ahead(std::make_shared<Lane>()) {
    live = this;
}

TFileLayer::~TFileLayer() {
#ifndef COUNT_FOLDER_WAITS_DIRECT
    EndIdleReader(*program);
    EndIdleReader(*ahead);
#endif
    if (live == this)
        live = nullptr;
}

TFileLayer* TFileLayer::Live() {
    return live;
}

void SetFolderWaitHook(bool (*askedToEnd)()) {
    if (!live)
        return;
    live->hook = askedToEnd;
#ifndef COUNT_FOLDER_WAITS_DIRECT
    if (askedToEnd)
        return;
    EndIdleReader(*live->program);
    EndIdleReader(*live->ahead);
#endif
}

void WithinFolderAnswer(const std::string& folder, const std::string& message,
                        std::function<void(TFolderWait&)> call) {
    DirectWait direct;
#ifdef COUNT_FOLDER_WAITS_DIRECT
    call(direct);
    (void)folder;
    (void)message;
#else
    TFileLayer* const layer = live;
    if (!layer || !layer->hook.load()) {
        call(direct);
        return;
    }
    const std::shared_ptr<Readers> shared = layer->program;
    Readers& r = *shared;
    const std::string key = FolderKey(folder);
    std::unique_lock held(r.lock);
    if (r.silent.count(key) > 0)
        throw EFOpenError(message);
    held.unlock();
    const auto job = std::make_shared<Job>(std::move(call), key);
    held.lock();
    r.queue.push_back(job);
    Tell(r, r.work);
    for (;;) {
        // The first call starts the reader; one abandoned meanwhile leaves the queue to a fresh
        // one.
        if (!job->reader && !r.serving) {
            if (!StartReader(shared)) {
                // No thread to be had: as where there are none.
                r.queue.erase(std::find(r.queue.begin(), r.queue.end(), job));
                held.unlock();
                job->call(direct);
                return;
            }
            Tell(r, r.work);
        }
        Await(r, held, job->toCaller, CallerSpin, Clock::now() + std::chrono::milliseconds(50),
              [&] { return job->done || job->step; });
        if (job->step) {
            const std::function<void()>& step = *job->step;
            held.unlock();
            try {
                step();
            } catch (...) {
                // What the program's own step throws ends the wait: the call goes on alone.
                held.lock();
                job->givenUp = true;
                Tell(r, job->toReader);
                throw;
            }
            held.lock();
            job->step = nullptr;
            job->lastAnswer = Clock::now();
            Tell(r, job->toReader);
            continue;
        }
        if (job->done)
            break;
        held.unlock();
        bool (*askedToEnd)() = layer->hook.load();
        const bool asked = !askedToEnd || askedToEnd();
        held.lock();
        if (job->done || job->step)
            continue;
        const bool late =
            job->reader &&
            Clock::now() >= job->lastAnswer + std::chrono::milliseconds(FolderAnswerMs);
        if (asked || late) {
            job->givenUp = true;
            if (job->reader) {
                r.silent.insert(key);
                job->silenced = true;
                Abandon(r, job->reader);
            }
            throw EFOpenError(message);
        }
    }
    if (job->error)
        std::rethrow_exception(job->error);
#endif
}

namespace {

// A call ahead that ran at once on the calling thread.
class RanAtOnce final : public TCallAhead {
public:
    bool Returned() const override { return true; }
};

#ifndef COUNT_FOLDER_WAITS_DIRECT
// Gives up on the call ahead that the lane's reader is in when it has not answered for
// FolderAnswerMs: its folder is silent until it returns, and a fresh reader takes the calls
// after it. Under the lock.
void GiveUpLateCall(const std::shared_ptr<Readers>& shared) {
    Readers& r = *shared;
    if (!r.serving || !r.serving->busy || !r.serving->job)
        return;
    Job& job = *r.serving->job;
    if (job.done || job.givenUp ||
        Clock::now() < job.lastAnswer + std::chrono::milliseconds(FolderAnswerMs))
        return;
    job.givenUp = true;
    r.silent.insert(job.folder);
    job.silenced = true;
    Abandon(r, r.serving);
    if (!r.queue.empty() && StartReader(shared))
        Tell(r, r.work);
}

class MadeAhead final : public TCallAhead {
public:
    MadeAhead(std::shared_ptr<Readers> lane, std::shared_ptr<Job> job)
        : lane_(std::move(lane)), job_(std::move(job)) {}
    bool Returned() const override {
        const std::lock_guard held(lane_->lock);
        GiveUpLateCall(lane_);
        return job_->done && !job_->givenUp;
    }

private:
    const std::shared_ptr<Readers> lane_;
    const std::shared_ptr<Job> job_;
};
#endif

} // namespace

std::shared_ptr<const TCallAhead> CallAhead(const std::string& folder, std::function<void()> call) {
    TFileLayer* const layer = live;
#ifndef COUNT_FOLDER_WAITS_DIRECT
    if (layer && layer->hook.load()) {
        const std::shared_ptr<Readers> shared = layer->ahead;
        Readers& r = *shared;
        const std::string key = FolderKey(folder);
        auto job = std::make_shared<Job>([call = std::move(call)](TFolderWait&) { call(); }, key);
        const std::lock_guard held(r.lock);
        GiveUpLateCall(shared);
        // A folder whose call ahead did not answer is asked nothing more until it has.
        if (r.silent.count(key) > 0) {
            job->givenUp = true;
        } else {
            r.queue.push_back(job);
            if (!r.serving && !StartReader(shared)) {
                // No thread to be had: nothing is read ahead.
                r.queue.pop_back();
                job->givenUp = true;
            }
            Tell(r, r.work);
        }
        return std::make_shared<MadeAhead>(shared, std::move(job));
    }
#endif
    (void)layer;
    (void)folder;
    call();
    return std::make_shared<RanAtOnce>();
}
