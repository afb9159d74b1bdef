#pragma once

namespace zevxmlul::calls {

// The write-back rule of the profile and print list edits: only a completed
// edit is written. When result is success, edit (a LockedEdit, or a family's
// edit that writes through one) is written back; any other result leaves the
// file as it was, the edit step having recorded why. Returns result
// unchanged; a write that fails raises and leaves the old file. (The
// directory edits write back whatever their result: WriteBackAnyResult.)
template <class Edit, class Result>
Result WriteBackOnSuccess(Edit& edit, Result result, Result success) {
    if (result == success) edit.WriteBack();
    return result;
}

// The rule for an edit step that tells only whether it completed.
template <class Edit>
bool WriteBackOnSuccess(Edit& edit, bool completed) {
    return WriteBackOnSuccess(edit, completed, true);
}

}  // namespace zevxmlul::calls
