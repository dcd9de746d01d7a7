// Calls into folders that may stop answering (a network share gone, a disk stuck), made so that
// they never hang the program: each runs on a reader thread that the program waits for
// FolderAnswerMs at most. One reader takes the calls one after another; a reader left in a call
// given up on ends once that call returns, and a fresh one takes the calls after it. Where
// threads are not at hand (a browser without them) the calls run directly. Internal to the
// toolkit.
#pragma once

#include <functional>
#include <string>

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

// Set by the platform once its event queue runs: called about every 50 ms while a call waits,
// it keeps the desktop answered and says whether the program is asked to end. Until it is set,
// and after it is set to null, calls run directly; setting it to null ends an idle reader and
// leaves one still in a call to end on its own.
void SetFolderWaitHook(bool (*askedToEnd)());
