#include "calls/commit_group.h"

#include <array>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "cursor/cursor_calls.h"
#include "frame/file_lock.h"
#include "frame/last_error.h"

namespace zevxmlul::calls::commit {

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

namespace {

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

}  // namespace

void RunGroup(FileQueue& queue, Call& leader, const frame::FileLock& lock,
              std::vector<Call*>& calls, std::vector<Call*>& pending) {
    Group group(queue, leader, lock, calls, pending);
    group.Run();
}

}  // namespace zevxmlul::calls::commit
