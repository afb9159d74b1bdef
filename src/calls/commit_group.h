#pragma once

// What the commit queue and the groups it runs share: one writing call in its
// file's queue, the queue, and the step of a group that runs those calls.

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "calls/commit_queue.h"
#include "frame/file_lock.h"
#include "frame/last_error.h"

namespace zevxmlul::calls::commit {

// How the group's write failed, for each call whose result rests on it. Each
// raises a failure of its own, made from this, so that no exception object
// is shared between threads.
struct WriteFailure {
    HRESULT hr = E_FAIL;
    bool outOfMemory = false;
    std::shared_ptr<const ErrorRecord> record;  // none without memory for it
};

// One writing call in its file's queue; it lives on its caller's stack.
struct Call {
    // Waiting: in the queue's line. Leading: to take the lock and lead a
    // group. InGroup: taken into a group, not running. Running: to run its
    // step now. Ran: its step has ended. Done: its outcome is final.
    enum class Phase { Waiting, Leading, InGroup, Running, Ran, Done };

    Call(const CString& p, const EditStep& s) : path(p), step(s) {}

    const CString& path;
    const EditStep& step;
    std::condition_variable wakes;
    Phase phase = Phase::Waiting;
    Call* next = nullptr;  // the next in the line while Waiting
    // Taken into a group once, the call counts as holding the lock: it no
    // longer gives up waiting.
    bool taken = false;
    // Put back into the line by a group that wrote nothing: it then leads a
    // group of its own, so that every group finishes at least one call.
    bool putBack = false;
    GroupDocument* document = nullptr;

    // The caller's failure record as it was when the call came, put back
    // before a step runs again; kept when the outcome is final.
    std::optional<frame::PreservedFailure> recordBefore;
    bool ranBefore = false;
    // What the last run of the step did.
    std::exception_ptr raised;
    bool tookGroupDocument = false;
    bool askedForWrite = false;
    // The failure of the group's write, when the call's result rests on it.
    bool writeFailed = false;
    WriteFailure writeFailure;
};

// The calls of this process that wait to edit one file, and whether one
// leads a group of them. The line is linked through the calls themselves, so
// that putting a call back into it needs no memory.
struct FileQueue {
    std::mutex mutex;
    std::condition_variable leaderWakes;  // a step of the group ended
    Call* first = nullptr;
    Call* last = nullptr;
    bool led = false;

    void Append(Call& call) {
        call.next = nullptr;
        (last != nullptr ? last->next : first) = &call;
        last = &call;
    }

    void PutFirst(Call& call) {
        call.next = first;
        first = &call;
        if (last == nullptr) last = &call;
    }

    Call* TakeFirst() {
        Call* call = first;
        if (call == nullptr) return nullptr;
        first = call->next;
        if (first == nullptr) last = nullptr;
        call->next = nullptr;
        return call;
    }

    void Remove(Call& call) {
        Call* before = nullptr;
        for (Call* c = first; c != nullptr; before = c, c = c->next) {
            if (c != &call) continue;
            (before != nullptr ? before->next : first) = call.next;
            if (last == &call) last = before;
            call.next = nullptr;
            return;
        }
    }
};

// Runs the call's step once, on the caller's thread, on the group's
// document; the failure record is the one the call came with.
void RunStep(Call& call);

// Runs one group led by leader under the file's writer lock: every call it
// takes, one write, and each call's outcome. calls and pending have room for
// kMostCallsInGroup already.
void RunGroup(FileQueue& queue, Call& leader, const frame::FileLock& lock,
              std::vector<Call*>& calls, std::vector<Call*>& pending);

}  // namespace zevxmlul::calls::commit
