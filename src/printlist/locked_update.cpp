#include "printlist/locked_update.h"

#include <cstring>

#include "frame/file_io.h"
#include "frame/last_error.h"
#include "printlist/print_list_text.h"

namespace zevxmlul::printlist {

namespace {

// The bytes of a file that did not load, or nothing when there is no file.
// A file that is there but cannot be read raises: it is never replaced
// without a copy.
std::optional<std::string> ReadUnloadableFile(const CString& path) {
    std::string bytes;
    const int error = frame::ReadWholeFile(path, bytes);
    if (frame::ErrorMeansMissing(error)) return std::nullopt;
    if (error != 0)
        frame::RaiseFailure(
            ErrorKind::NotReadable, frame::HResultFromErrno(error), path,
            std::string("cannot read it to keep a copy of it: ") + std::strerror(error));
    return bytes;
}

bool HasOtherNames(const std::string& path) {
    frame::FileReader file;
    return file.Open(path) == 0 && file.Links() > 1;
}

// A list with other names may be torn by a write through one of them that was
// cut off: its journal stands beside that name, where this call cannot see
// it. Such a list is not replaced; the next write through that name puts it
// back.
[[noreturn]] void RefuseListWithOtherNames(const std::string& path,
                                           frame::PreservedFailure& startingAnew) {
    const ErrorRecord why = LastError();
    startingAnew.Keep();
    frame::RaiseFailure(ErrorKind::NotWellFormed, why.hr, path,
                        "not started anew, since the list has other names (a write through one "
                        "of them may have been cut off): " +
                            why.message,
                        why.line, why.column);
}

bool NameIsTaken(const std::string& name) {
    frame::FileReader probe;
    return !frame::ErrorMeansMissing(probe.Open(name));
}

// The first of NAME.unreadable, NAME.unreadable.1, NAME.unreadable.2, ...
// that names no file, so that every copy kept is kept for good. Called with
// the print list's writer lock held, so no other update takes it meanwhile.
std::string FreeUnreadableName(const std::string& path) {
    const std::string first = path + kUnreadableSuffix;
    std::string name = first;
    for (unsigned long number = 1; NameIsTaken(name); ++number)
        name = first + '.' + std::to_string(number);
    return name;
}

}  // namespace

void LockedUpdate::Load() {
    frame::PreservedFailure startingAnew;
    if (m_edit.Load()) return;
    switch (LastError().kind) {
    case ErrorKind::FileMissing: m_startsNew = true; return;
    case ErrorKind::NotWellFormed:
        if (HasOtherNames(path())) RefuseListWithOtherNames(path(), startingAnew);
        m_startsNew = true;
        m_unloadableBytes = ReadUnloadableFile(path());
        return;
    default: startingAnew.Keep(); throw _com_error(LastError().hr, LastErrorMessage());
    }
}

void LockedUpdate::WriteBack() {
    if (!m_unloadableBytes) {
        m_edit.WriteBack();
        return;
    }
    const std::string copy = FreeUnreadableName(path());
    frame::ReplaceFileAtomically(copy, *m_unloadableBytes);
    try {
        m_edit.WriteBackNow();
    } catch (...) {
        frame::RemoveFile(copy);
        throw;
    }
}

}  // namespace zevxmlul::printlist
