#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "calls/locked_edit.h"
#include "calls/string_arguments.h"
#include "calls/wrong_document.h"
#include "cursor/cursor_calls.h"
#include "frame/file_io.h"
#include "frame/last_error.h"
#include "printlist/print_list_text.h"
#include "zevxmlul/printlist.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul {

namespace {

// What an update found at its path before changing anything.
struct UpdateSource {
    // The path held no print list that loads: the update starts a new one.
    bool isNew = false;
    // The bytes of a file that is there but did not load, copied aside
    // before the new print list replaces it.
    std::optional<std::string> unloadableBytes;
};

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

// A missing file, or one that is not well-formed XML, is no failure of an
// update, which starts a new list then: the thread's last failure stays as
// it was. Any other reason the file did not load (it cannot be read, a limit
// of the library; memory running out raises from the load itself) says
// nothing of what it holds: the update fails with that reason and the file
// stays.
UpdateSource LoadForUpdate(calls::LockedEdit& file) {
    UpdateSource source;
    frame::PreservedFailure startingAnew;
    if (file.Load()) return source;
    switch (LastError().kind) {
    case ErrorKind::FileMissing: source.isNew = true; return source;
    case ErrorKind::NotWellFormed:
        if (HasOtherNames(file.path())) RefuseListWithOtherNames(file.path(), startingAnew);
        source.isNew = true;
        source.unloadableBytes = ReadUnloadableFile(file.path());
        return source;
    default: startingAnew.Keep(); throw _com_error(LastError().hr, LastErrorMessage());
    }
}

bool NameIsTaken(const std::string& name) {
    frame::FileReader probe;
    return !frame::ErrorMeansMissing(probe.Open(name));
}

// The first of NAME.unreadable, NAME.unreadable.1, NAME.unreadable.2, ...
// that names no file, so that every copy kept is kept for good. Called with
// the print list's writer lock held, so no other update takes it meanwhile.
std::string FreeUnreadableName(const std::string& path) {
    const std::string first = path + printlist::kUnreadableSuffix;
    std::string name = first;
    for (unsigned long number = 1; NameIsTaken(name); ++number)
        name = first + '.' + std::to_string(number);
    return name;
}

// Leaves the main position on the root of a fresh, empty print list.
bool StartNewPrintList(CXmlCursor& cursor) {
    return cursor.ReadFromText(printlist::kEmptyPrintListText) && cursor.SeekElement("printlist");
}

// Main position on `parameters`, no child position.
bool EnterParameters(CXmlCursor& cursor, const UpdateSource& source) {
    if (source.isNew)
        return StartNewPrintList(cursor) && cursor.InsertChildElementAfter("parameters", nullptr) &&
               cursor.DescendIntoChild();
    return cursor.SeekElement("printlist") && cursor.SeekChildElement("parameters") &&
           cursor.DescendIntoChild();
}

// Main position on `files`, no child position. In a loaded list only a
// `files` that follows `parameters` counts.
bool EnterFiles(CXmlCursor& cursor, const UpdateSource& source) {
    if (source.isNew)
        return StartNewPrintList(cursor) && cursor.InsertChildElementAfter("parameters", nullptr) &&
               cursor.InsertChildElementAfter("files", nullptr) && cursor.DescendIntoChild();
    return cursor.SeekElement("printlist") && cursor.SeekChildElement("parameters") &&
           cursor.SeekChildElement("files") && cursor.DescendIntoChild();
}

// The copy of a file that is not well-formed is in place before the file is
// replaced; a write that fails then takes the copy away again, as the file
// still holds those bytes.
bool WritePrintList(calls::LockedEdit& file, const UpdateSource& source) {
    if (!source.unloadableBytes) {
        file.WriteBack();
        return true;
    }
    const std::string copy = FreeUnreadableName(file.path());
    frame::ReplaceFileAtomically(copy, *source.unloadableBytes);
    try {
        file.WriteBack();
    } catch (...) {
        frame::RemoveFile(copy);
        throw;
    }
    return true;
}

// False, having recorded why: the document is no print list at all, or
// lacks the element the call needs (what, as "<files> after <parameters>").
bool RefuseWrongDocument(CXmlCursor& cursor, const CString& path, const char* what) {
    if (calls::RecordIfWrongRoot(cursor, path, "printlist", "print list")) return false;
    return frame::RecordOutcome(false, ErrorKind::WrongDocument, path,
                                std::string("the print list has no ") + what);
}

bool IsEmpty(const CpmParameter& parameter) {
    return parameter.name.empty() && parameter.flags.empty() && parameter.value.empty();
}

}  // namespace

extern "C" {

bool PM_AddParameter(CString xmlFilePath, const CpmParameter& parameter) try {
    calls::RefuseZeroBytes(xmlFilePath, parameter.name, parameter.value, parameter.flags);
    if (IsEmpty(parameter))
        return frame::RecordOutcome(false, ErrorKind::BadArgument, xmlFilePath,
                                    "the parameter has no name, value or flag");

    calls::LockedEdit edited(xmlFilePath);
    CXmlCursor& cursor = edited.cursor();
    const UpdateSource source = LoadForUpdate(edited);
    if (!EnterParameters(cursor, source))
        return RefuseWrongDocument(cursor, edited.path(), "<parameters>");

    if (!cursor.InsertChildElementAfter("parameter", parameter.value.c_str())) return false;
    if (!parameter.name.empty() && !cursor.AssignChildAttribute("name", parameter.name.c_str()))
        return false;

    const bool hasFlags = !parameter.flags.empty();
    if (hasFlags) {
        if (!cursor.DescendIntoChild()) return false;
        for (const CString& flag : parameter.flags)
            if (!cursor.InsertChildElementAfter("flag", flag.c_str())) return false;
    }

    // A new list gets its empty `files` right after `parameters`.
    if (source.isNew) {
        if (hasFlags && !cursor.AscendToParent()) return false;
        if (!cursor.InsertElementAfter("files", nullptr)) return false;
    }

    return WritePrintList(edited, source);
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

bool PM_AddFiles(CString xmlFilePath, const CpmFile& file) try {
    calls::RefuseZeroBytes(xmlFilePath, file.fileName, file.sequence, file.fileType);
    if (file.fileName.empty())
        return frame::RecordOutcome(false, ErrorKind::BadArgument, xmlFilePath,
                                    "the file name is empty");

    calls::LockedEdit edited(xmlFilePath);
    CXmlCursor& cursor = edited.cursor();
    const UpdateSource source = LoadForUpdate(edited);
    if (!EnterFiles(cursor, source))
        return RefuseWrongDocument(cursor, edited.path(), "<files> after <parameters>");

    if (!cursor.InsertChildElementAfter("file", file.fileName.c_str())) return false;
    if (!file.sequence.empty() && !cursor.AssignChildAttribute("sequence", file.sequence.c_str()))
        return false;
    if (!file.fileType.empty() && !cursor.AssignChildAttribute("type", file.fileType.c_str()))
        return false;

    return WritePrintList(edited, source);
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

bool PM_GetFileList(CString xmlFilePath, CStringList& fileNames) try {
    calls::RefuseZeroBytes(xmlFilePath);
    fileNames.clear();

    CXmlCursor cursor;
    if (!CursorCalls::Load(cursor, xmlFilePath)) return false;
    if (!cursor.SeekElement("printlist") || !cursor.SeekChildElement("files") ||
        !cursor.DescendIntoChild())
        return RefuseWrongDocument(cursor, xmlFilePath, "<files>");

    while (cursor.SeekChildElement("file")) fileNames.push_back(cursor.ChildElementText());
    return true;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

}  // extern "C"

}  // namespace zevxmlul
