#include "calls/commit_queue.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "calls/commit_group.h"
#include "frame/file_lock.h"
#include "frame/last_error.h"
#include "frame/shared_by_path.h"
#include "zevxmlul/locking.h"

namespace zevxmlul::calls {

namespace {

using commit::Call;
using commit::FileQueue;
using commit::WriteFailure;
using Clock = std::chrono::steady_clock;

// How often a call waiting for its group asks whether the host cancelled.
constexpr std::chrono::milliseconds kCancelCheckEvery{20};

// The queue of a file, by the path its calls name. Calls that name one file
// by different paths form different groups, and take turns by the writer
// lock as before.
std::shared_ptr<FileQueue> QueueOf(const std::string& path) {
    static frame::SharedByPath<FileQueue> queues;
    return queues.of(path);
}

// Lets the first call in the line lead the next group, or marks the file as
// led by no one.
void HandOver(FileQueue& queue) {
    const std::lock_guard<std::mutex> hold(queue.mutex);
    Call* next = queue.TakeFirst();
    queue.led = next != nullptr;
    if (next == nullptr) return;
    next->phase = Call::Phase::Leading;
    next->wakes.notify_one();
}

// What is left of a call's lock wait (timeout from its start, at deadline)
// once it has waited in the line: the whole of it for a call that a group
// took before, which had its turn.
int WaitLeft(const Call& call, int timeout, Clock::time_point deadline) {
    if (timeout < 0 || call.taken) return timeout;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<decltype(left)>(left, 0));
}

// Takes the file's writer lock, within what is left of the leader's lock
// wait, and runs a group led by leader; leader is then Done, or back in the
// line when its edit has to run again.
void Lead(FileQueue& queue, Call& leader, int timeout, Clock::time_point deadline) {
    std::vector<Call*> calls;
    std::vector<Call*> pending;
    std::optional<frame::FileLock> lock;
    try {
        calls.reserve(kMostCallsInGroup);
        pending.reserve(kMostCallsInGroup);
        lock.emplace(leader.path, WaitLeft(leader, timeout, deadline));
    } catch (...) {
        HandOver(queue);
        throw;
    }
    commit::RunGroup(queue, leader, *lock, calls, pending);
    // The next leader waits in the writer lock's own line until this one
    // lets go.
    HandOver(queue);
}

// Waits until the call's phase changes. A call in the line gives up when
// the lock wait's limit (timeout, from deadline) runs out or the host
// cancels, and raises; one taken into a group counts as holding the lock.
// Called with the queue's mutex held.
void AwaitTurn(FileQueue& queue, Call& call, std::unique_lock<std::mutex>& hold, int timeout,
               Clock::time_point deadline) {
    if (call.phase != Call::Phase::Waiting || call.taken) {
        call.wakes.wait(hold);
        return;
    }
    const bool limited = timeout >= 0;
    const Clock::time_point now = Clock::now();
    if (limited && now >= deadline) {
        queue.Remove(call);
        hold.unlock();
        frame::RaiseFileInUse(call.path, timeout);
    }
    // The host's check runs without the queue's mutex: it may take locks of
    // its own (an interpreter's).
    hold.unlock();
    const bool cancelled = frame::LockWaitCancelled();
    hold.lock();
    if (call.phase != Call::Phase::Waiting) return;
    if (cancelled) {
        queue.Remove(call);
        hold.unlock();
        frame::RaiseWaitCancelled(call.path);
    }
    // In slices, so that a cancel is seen within one.
    Clock::time_point until = now + kCancelCheckEvery;
    if (limited) until = std::min(until, deadline);
    call.wakes.wait_until(hold, until);
}

// The call's outcome on its own thread: the record of its last run stays,
// and it raises what it raised, or the group's write failure (recorded as
// the write recorded it).
void Conclude(Call& call) {
    if (call.recordBefore) call.recordBefore->Keep();
    call.recordBefore.reset();
    if (call.writeFailed) {
        const WriteFailure& failure = call.writeFailure;
        if (failure.outOfMemory) throw std::bad_alloc();
        if (failure.record) {
            const ErrorRecord& why = *failure.record;
            frame::RaiseFailure(why.kind, why.hr, why.file, why.message, why.line, why.column);
        }
        throw _com_error(failure.hr);
    }
    if (call.raised) std::rethrow_exception(call.raised);
}

}  // namespace

void RunInTurn(const CString& path, const EditStep& step) {
    const std::shared_ptr<FileQueue> queue = QueueOf(path);
    Call call(path, step);
    const int timeout = LockTimeout();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout);

    std::unique_lock<std::mutex> hold(queue->mutex);
    if (queue->led) {
        queue->Append(call);
    } else {
        queue->led = true;
        call.phase = Call::Phase::Leading;
    }
    for (;;) {
        switch (call.phase) {
        case Call::Phase::Leading:
            hold.unlock();
            Lead(*queue, call, timeout, deadline);
            hold.lock();
            continue;
        case Call::Phase::Running:
            hold.unlock();
            commit::RunStep(call);
            hold.lock();
            call.phase = Call::Phase::Ran;
            queue->leaderWakes.notify_one();
            continue;
        case Call::Phase::Done:
            hold.unlock();
            Conclude(call);
            return;
        case Call::Phase::Waiting:
        case Call::Phase::InGroup:
        case Call::Phase::Ran: AwaitTurn(*queue, call, hold, timeout, deadline); continue;
        }
    }
}

}  // namespace zevxmlul::calls
