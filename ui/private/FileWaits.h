// Calls into folders that may stop answering (a network share gone, a disk stuck), made so that
// they never hang the program: each runs on a worker thread that the program waits for
// FolderAnswerMs at most. Where threads are not at hand (Windows, a browser without them) the
// calls run directly. Internal to the toolkit.
#pragma once

#include <functional>
#include <string>

// How long the program waits for a folder to answer one call.
inline constexpr unsigned FolderAnswerMs = 3000;

// What a call on a worker hands its results over with: Deliver runs step while the program still
// waits for the call, never after it has given up on it, and says whether step ran.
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
                        const std::function<void(TFolderWait&)>& call);

// Set by the platform once its event queue runs: called about every 50 ms while a call waits,
// it keeps the desktop answered and says whether the program is asked to end. Until it is set,
// and after it is set to null, calls run directly.
void SetFolderWaitHook(bool (*askedToEnd)());
