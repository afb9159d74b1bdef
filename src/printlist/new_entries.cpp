// The two updates of a print list: a new parameter entry, a new file entry.
// A path that holds no list that loads gets a new list; the file is written
// back only when the entry is complete (calls::WriteBackOnSuccess).

#include <new>

#include "calls/commit_queue.h"
#include "calls/string_arguments.h"
#include "calls/write_back_on_success.h"
#include "frame/last_error.h"
#include "printlist/locked_update.h"
#include "printlist/print_list_text.h"
#include "printlist/wrong_print_list.h"
#include "zevxmlul/printlist.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul {

using printlist::LockedUpdate;

namespace {

// Leaves the main position on the root of a fresh, empty print list.
bool StartNewPrintList(CXmlCursor& cursor) {
    return cursor.ReadFromText(printlist::kEmptyPrintListText) && cursor.SeekElement("printlist");
}

// Main position on `parameters`, no child position.
bool EnterParameters(CXmlCursor& cursor, bool startsNew) {
    if (startsNew)
        return StartNewPrintList(cursor) && cursor.InsertChildElementAfter("parameters", nullptr) &&
               cursor.DescendIntoChild();
    return cursor.SeekElement("printlist") && cursor.SeekChildElement("parameters") &&
           cursor.DescendIntoChild();
}

// Main position on `files`, no child position. In a loaded list only a
// `files` that follows `parameters` counts.
bool EnterFiles(CXmlCursor& cursor, bool startsNew) {
    if (startsNew)
        return StartNewPrintList(cursor) && cursor.InsertChildElementAfter("parameters", nullptr) &&
               cursor.InsertChildElementAfter("files", nullptr) && cursor.DescendIntoChild();
    return cursor.SeekElement("printlist") && cursor.SeekChildElement("parameters") &&
           cursor.SeekChildElement("files") && cursor.DescendIntoChild();
}

bool IsEmpty(const CpmParameter& parameter) {
    return parameter.name.empty() && parameter.flags.empty() && parameter.value.empty();
}

// Appends a `parameter` with its name and flags to `parameters`. False when
// the list has no `parameters` (why recorded) or a step fails.
bool AddParameterEntry(LockedUpdate& update, const CpmParameter& parameter) {
    CXmlCursor& cursor = update.cursor();
    if (!EnterParameters(cursor, update.StartsNew()))
        return printlist::RefuseWrongPrintList(cursor, update.path(), "<parameters>");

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
    if (update.StartsNew()) {
        if (hasFlags && !cursor.AscendToParent()) return false;
        if (!cursor.InsertElementAfter("files", nullptr)) return false;
    }
    return true;
}

// Appends a `file` with its sequence and type to `files`. False when the
// list has no `files` after `parameters` (why recorded) or a step fails.
bool AddFileEntry(LockedUpdate& update, const CpmFile& file) {
    CXmlCursor& cursor = update.cursor();
    if (!EnterFiles(cursor, update.StartsNew()))
        return printlist::RefuseWrongPrintList(cursor, update.path(), "<files> after <parameters>");

    if (!cursor.InsertChildElementAfter("file", file.fileName.c_str())) return false;
    if (!file.sequence.empty() && !cursor.AssignChildAttribute("sequence", file.sequence.c_str()))
        return false;
    if (!file.fileType.empty() && !cursor.AssignChildAttribute("type", file.fileType.c_str()))
        return false;
    return true;
}

}  // namespace

extern "C" {

bool PM_AddParameter(CString xmlFilePath, const CpmParameter& parameter) try {
    calls::RefuseZeroBytes(xmlFilePath, parameter.name, parameter.value, parameter.flags);
    if (IsEmpty(parameter))
        return frame::RecordOutcome(false, ErrorKind::BadArgument, xmlFilePath,
                                    "the parameter has no name, value or flag");

    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& edit) {
        LockedUpdate update(edit);
        update.Load();
        return calls::WriteBackOnSuccess(update, AddParameterEntry(update, parameter));
    });
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

bool PM_AddFiles(CString xmlFilePath, const CpmFile& file) try {
    calls::RefuseZeroBytes(xmlFilePath, file.fileName, file.sequence, file.fileType);
    if (file.fileName.empty())
        return frame::RecordOutcome(false, ErrorKind::BadArgument, xmlFilePath,
                                    "the file name is empty");

    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& edit) {
        LockedUpdate update(edit);
        update.Load();
        return calls::WriteBackOnSuccess(update, AddFileEntry(update, file));
    });
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

}  // extern "C"

}  // namespace zevxmlul
