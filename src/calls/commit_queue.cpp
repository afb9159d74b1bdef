#include "calls/commit_queue.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cursor/cursor_calls.h"
#include "frame/file_lock.h"
#include "frame/last_error.h"
#include "zevxmlul/locking.h"

namespace zevxmlul::calls {

namespace {

using Clock = std::chrono::steady_clock;

// How often a call waiting for its group asks whether the host cancelled.
constexpr std::chrono::milliseconds kCancelCheckEvery{20};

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

// The queue of a file, by the path its calls name. Calls that name one file
// by different paths form different groups, and take turns by the writer
// lock as before.
std::shared_ptr<FileQueue> QueueOf(const std::string& path) {
    static std::mutex queuesMutex;
    static std::map<std::string, std::weak_ptr<FileQueue>> queues;
    const std::lock_guard<std::mutex> hold(queuesMutex);
    if (queues.size() > 64) {
        for (auto it = queues.begin(); it != queues.end();)
            it = it->second.expired() ? queues.erase(it) : std::next(it);
    }
    std::weak_ptr<FileQueue>& known = queues[path];
    std::shared_ptr<FileQueue> queue = known.lock();
    if (!queue) {
        queue = std::make_shared<FileQueue>();
        known = queue;
    }
    return queue;
}

// Runs the call's step once, on the caller's thread, on the group's
// document; the failure record is the one the call came with.
void RunStep(Call& call) {
    call.raised = nullptr;
    call.tookGroupDocument = false;
    call.askedForWrite = false;
    std::optional<LockedEdit> edit;
    try {
        if (call.ranBefore) call.recordBefore.reset();
        call.ranBefore = true;
        call.recordBefore.emplace();
        edit.emplace(call.path, *call.document);
        call.step(*edit);
    } catch (...) {
        call.raised = std::current_exception();
    }
    if (edit) {
        call.tookGroupDocument = edit->TookGroupDocument();
        call.askedForWrite = edit->AskedForWrite();
    }
    // The edit's cursor lets go of the group's document before the next
    // call's step takes it.
    edit.reset();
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

// One group, run by its leader's thread under the file's writer lock.
class Group {
public:
    // calls and pending have room for kMostCallsInGroup already.
    Group(FileQueue& queue, Call& leader, const frame::FileLock& lock, std::vector<Call*>& calls,
          std::vector<Call*>& pending)
        : m_queue(queue),
          m_leader(leader),
          m_lock(lock),
          m_document(lock),
          m_calls(calls),
          m_pending(pending) {}

    // Runs every call the group takes, writes once and gives each call its
    // outcome. Allocates nothing itself (what the steps and the write
    // allocate they handle), so that no call is left waiting.
    void Run() {
        m_calls.push_back(&m_leader);
        m_leader.taken = true;
        m_leader.document = &m_document;
        const bool alone = m_leader.putBack;
        for (std::size_t i = 0; i < m_calls.size() || (!alone && TakeWaiting()); ++i) {
            Call& call = *m_calls[i];
            RunOne(call);
            if (call.askedForWrite) {
                if (m_pending.empty()) m_firstDependent = i;
                m_pending.push_back(&call);
                continue;
            }
            if (call.tookGroupDocument) {
                if (!TakeBackEdit()) {
                    PutBackFrom(m_firstDependent);
                    return;
                }
                // It saw the edits waiting to be written: its outcome waits
                // for the write.
                if (!m_pending.empty()) continue;
            }
            Finish(i, nullptr);
        }
        if (m_pending.empty()) return;
        const bool written = Write();
        // The calls from the first edit written on that saw what the write
        // held.
        for (std::size_t i = m_firstDependent; i < m_calls.size(); ++i)
            if (!m_finished[i]) Finish(i, written ? nullptr : &m_writeFailure);
    }

private:
    // Takes calls from the line into the group while it has room; false
    // when it took none.
    bool TakeWaiting() {
        const std::lock_guard<std::mutex> hold(m_queue.mutex);
        const std::size_t before = m_calls.size();
        while (m_calls.size() < static_cast<std::size_t>(kMostCallsInGroup)) {
            Call* call = m_queue.TakeFirst();
            if (call == nullptr) break;
            call->phase = Call::Phase::InGroup;
            call->taken = true;
            call->document = &m_document;
            m_calls.push_back(call);
        }
        return m_calls.size() > before;
    }

    // Runs the call's step on its own thread and waits until it ended.
    void RunOne(Call& call) {
        if (&call == &m_leader) {
            RunStep(call);
            return;
        }
        std::unique_lock<std::mutex> hold(m_queue.mutex);
        call.phase = Call::Phase::Running;
        call.wakes.notify_one();
        m_queue.leaderWakes.wait(hold, [&] { return call.phase == Call::Phase::Ran; });
    }

    // A step that took the group's document ended without asking for a
    // write: what it did to the document goes. The edits waiting to be
    // written are made again on the file read anew; false when one of them
    // did not end as it did the first time.
    bool TakeBackEdit() {
        m_document.tree.reset();
        m_document.pending = false;
        for (Call* call : m_pending) {
            RunOne(*call);
            if (!call->askedForWrite) {
                m_document.tree.reset();
                m_document.pending = false;
                return false;
            }
        }
        return true;
    }

    // Puts the calls from index on back at the head of the line, in their
    // order, to run again in the next group from the file; nothing of the
    // group is written.
    void PutBackFrom(std::size_t index) {
        m_pending.clear();
        m_document.tree.reset();
        m_document.pending = false;
        const std::lock_guard<std::mutex> hold(m_queue.mutex);
        for (std::size_t i = m_calls.size(); i > index; --i) {
            if (m_finished[i - 1]) continue;
            Call& call = *m_calls[i - 1];
            call.phase = Call::Phase::Waiting;
            call.putBack = true;
            m_queue.PutFirst(call);
        }
    }

    // Writes the group's document once; false when that failed, with how in
    // m_writeFailure. The failure is the leader's own only when its result
    // rests on the write.
    bool Write() {
        const frame::PreservedFailure leadersRecord;
        try {
            CursorCalls::WriteThroughCache(*m_document.tree, m_leader.path, m_lock);
            return true;
        } catch (const std::bad_alloc&) {
            m_writeFailure.outOfMemory = true;
        } catch (const _com_error& error) {
            m_writeFailure.hr = error.Error();
            try {
                m_writeFailure.record = std::make_shared<const ErrorRecord>(LastError());
            } catch (...) {
                // Without memory for the record each call raises the HRESULT
                // alone.
            }
        } catch (...) {
            m_writeFailure.record.reset();
        }
        return false;
    }

    // The outcome of the group's call at index is final; the call may go at
    // once, and is not looked at again (the write's failure is copied, so
    // that it outlives the group).
    void Finish(std::size_t index, const WriteFailure* writeFailure) {
        m_finished[index] = true;
        Call& call = *m_calls[index];
        const std::lock_guard<std::mutex> hold(m_queue.mutex);
        call.writeFailed = writeFailure != nullptr;
        if (writeFailure != nullptr) call.writeFailure = *writeFailure;
        call.phase = Call::Phase::Done;
        call.wakes.notify_one();
    }

    FileQueue& m_queue;
    Call& m_leader;
    const frame::FileLock& m_lock;
    GroupDocument m_document;
    std::vector<Call*>& m_calls;
    // The calls whose edits wait to be written, from m_firstDependent on.
    std::vector<Call*>& m_pending;
    std::size_t m_firstDependent = static_cast<std::size_t>(-1);
    std::array<bool, kMostCallsInGroup> m_finished{};
    WriteFailure m_writeFailure;
};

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
    {
        Group group(queue, leader, *lock, calls, pending);
        group.Run();
    }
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
            RunStep(call);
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
