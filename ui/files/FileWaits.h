// Calls into folders that may stop answering (a network share gone, a disk stuck), made so that
// they never hang the program: each runs on a reader thread that the program waits for
// FolderAnswerMs at most. One reader takes the calls one after another; a reader left in a call
// given up on ends once that call returns, and a fresh one takes the calls after it. Calls made
// ahead of their need (reading pictures ahead) have readers of their own, which the program
// never waits for. Where threads are not at hand (a browser without them) the calls run directly.
// Internal to the toolkit.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class TFileCalls;

// How long the program waits for a folder to answer one call.
inline constexpr unsigned FolderAnswerMs = 3000;

// What a call on a reader hands its results over with: Deliver runs step on the thread that
// made the call, while the reader waits, and only while the program still waits for the call;
// it says whether step ran. So the program's own code never runs on a reader.
class TFolderWait {
public:
    virtual ~TFolderWait() = default;
    virtual bool Deliver(const std::function<void()>& step) = 0;
};

// Runs call for a file or listing in folder and returns when it is done, rethrowing what it
// throws. When it is not done, and has handed nothing over, for FolderAnswerMs, when the program is
// asked to end meanwhile, or at once while an earlier call in folder that was given up on is still
// not done, throws EFOpenError with message; the call then finishes on its own and delivers
// nothing. So call must own (capture by value) everything it uses outside Deliver.
void WithinFolderAnswer(const std::string& folder, const std::string& message,
                        std::function<void(TFolderWait&)> call);

// Set once the platform's event queue runs: called about every 50 ms while a call waits, on the
// thread that waits, it keeps the desktop answered and says whether the program is asked to end.
// Until it is set, and after it is set to null, calls run directly; setting it to null ends the
// idle readers and leaves one still in a call to end on its own.
void SetFolderWaitHook(bool (*askedToEnd)());

// A call made ahead of its need, on the readers of calls ahead: the program never waits for it,
// and takes what it left once it has returned.
class TCallAhead {
public:
    virtual ~TCallAhead() = default;
    // Whether the call has returned, so that what it left is there to take; never waits. A call
    // that has not answered for FolderAnswerMs is given up on and never returns here.
    virtual bool Returned() const = 0;
};

// Starts call for a file in folder on the readers of calls ahead and returns at once. A call in a
// folder whose call ahead was given up on is not made until that one has returned (it never
// returns then). Without the waits' hook, the call runs at once on the calling thread. call must
// own (capture by value) everything it uses.
std::shared_ptr<const TCallAhead> CallAhead(const std::string& folder, std::function<void()> call);

// The file layer's part of the toolkit's state, owned by the application: the readers of the
// program's calls and of the calls ahead, the folders that do not answer, the waits' hook and,
// for tests, the calls made in place of the system's. While none lives, calls run directly.
// Destroying it ends the idle readers; one still in a call is left to end on its own, holding
// what it uses.
class TFileLayer {
public:
    TFileLayer();
    ~TFileLayer();
    TFileLayer(const TFileLayer&) = delete;
    TFileLayer& operator=(const TFileLayer&) = delete;

    // The file layer that lives now; null while none does.
    static TFileLayer* Live();

    // The readers of one kind of calls, and the folders of theirs that do not answer.
    struct Lane;
    const std::shared_ptr<Lane> program, ahead;
    std::atomic<bool (*)()> hook{nullptr};
    // The calls made in place of the system's (FileCalls.h); null for the system's.
    std::atomic<TFileCalls*> calls{nullptr};
};
