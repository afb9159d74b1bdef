#pragma once

// Group commit of the writers of one file within a process. Each writing
// call hands its step (load, edit, write-back by its rule) to the file's
// queue. The first call that finds no group at work takes the file's writer
// lock and leads a group: the calls waiting behind it, up to
// kMostCallsInGroup, run their steps in arrival order, each on its own
// thread (so its failure record and what it raises stay its own) and each on
// the document the one before it left; then the document is written and
// synced once. Every call returns only after the write that holds its edit
// is durable, and when that write fails every call whose edit it held, or
// that saw one it held, raises that failure.
//
// The results are those of the same calls made one after another: a step
// that ends without asking for a write, or raises, after it took the group's
// document leaves nothing in it, since the group then reads the file again
// and runs the steps whose edits wait to be written once more (their result
// is the same: a step depends only on the document and its arguments).
// Should one of them end otherwise that time (memory ran out), the group
// writes nothing and those calls run again, each in a group of its own, from
// the file.
//
// Between processes the writer lock stays as it is: a group holds it from
// before its first load until after its write, and lets go between groups,
// so a group's bound is also how long writers elsewhere wait at most for one
// turn. A call waiting for its group keeps the lock wait's rules: it gives up
// after LockTimeout() (ERROR_SHARING_VIOLATION) and when the host cancels
// lock waits (E_ABORT), leaving the file as it was.

#include <optional>
#include <type_traits>
#include <utility>

#include "calls/locked_edit.h"
#include "zevxmlul/types.h"

namespace zevxmlul::calls {

// The most calls one group runs before it writes.
constexpr int kMostCallsInGroup = 32;

// A call's step, as the queue runs it: called on the caller's own thread,
// possibly more than once (see above).
class EditStep {
public:
    template <class Step>
    explicit EditStep(Step& step)
        : m_step(&step), m_run([](void* s, LockedEdit& edit) { (*static_cast<Step*>(s))(edit); }) {}

    void operator()(LockedEdit& edit) const { m_run(m_step, edit); }

private:
    void* m_step;
    void (*m_run)(void*, LockedEdit&);
};

// Runs step in the queue of the file at path and waits until what it wrote
// is durable (see above). Returns normally when the step returned and its
// write, if it asked for one, succeeded; raises what the step raised, the
// write's failure, or, when the wait for the lock runs out or is cancelled,
// FileInUse (the file left as it was).
void RunInTurn(const CString& path, const EditStep& step);

// The body of a writing export: runs step(LockedEdit&) in the file's queue
// and returns its result, once its write is durable.
template <class Step>
auto EditInTurn(const CString& path, Step step) -> std::invoke_result_t<Step&, LockedEdit&> {
    using Result = std::invoke_result_t<Step&, LockedEdit&>;
    std::optional<Result> result;
    auto keepResult = [&](LockedEdit& edit) { result = step(edit); };
    RunInTurn(path, EditStep(keepResult));
    return *result;
}

}  // namespace zevxmlul::calls
