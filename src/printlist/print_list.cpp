#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "cursor/call_cursor.h"
#include "frame/edited_file.h"
#include "frame/file_io.h"
#include "frame/last_error.h"
#include "frame/string_arguments.h"
#include "frame/wrong_document.h"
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
    if (error == ENOENT) return std::nullopt;
    if (error != 0)
        frame::RaiseFailure(
            ErrorKind::NotReadable, frame::HResultFromErrno(error), path,
            std::string("cannot read it to keep a copy of it: ") + std::strerror(error));
    return bytes;
}

// A file that does not load is no failure of an update, which starts a new
// list then: the thread's last failure stays as it was.
UpdateSource LoadForUpdate(frame::EditedFile& file) {
    UpdateSource source;
    const frame::PreservedFailure startingAnew;
    if (file.Load()) return source;
    source.isNew = true;
    source.unloadableBytes = ReadUnloadableFile(file.path());
    return source;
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

// The copy of a file that did not load is in place before the file is
// replaced, so a failing write leaves at worst an extra copy.
bool WritePrintList(frame::EditedFile& file, const UpdateSource& source) {
    if (source.unloadableBytes)
        frame::ReplaceFileAtomically(file.path() + printlist::kUnreadableSuffix,
                                     *source.unloadableBytes);
    file.WriteBack();
    return true;
}

// False, having recorded why: the document is no print list at all, or
// lacks the element the call needs (what, as "<files> after <parameters>").
bool RefuseWrongDocument(CXmlCursor& cursor, const CString& path, const char* what) {
    if (frame::RecordIfWrongRoot(cursor, path, "printlist", "print list")) return false;
    return frame::RecordOutcome(false, ErrorKind::WrongDocument, path,
                                std::string("the print list has no ") + what);
}

bool IsEmpty(const CpmParameter& parameter) {
    return parameter.name.empty() && parameter.flags.empty() && parameter.value.empty();
}

}  // namespace

extern "C" {

bool PM_AddParameter(CString xmlFilePath, const CpmParameter& parameter) {
    frame::RefuseZeroBytes(xmlFilePath, parameter.name, parameter.value, parameter.flags);
    if (IsEmpty(parameter))
        return frame::RecordOutcome(false, ErrorKind::BadArgument, xmlFilePath,
                                    "the parameter has no name, value or flag");

    frame::EditedFile edited(xmlFilePath);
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
}

bool PM_AddFiles(CString xmlFilePath, const CpmFile& file) {
    frame::RefuseZeroBytes(xmlFilePath, file.fileName, file.sequence, file.fileType);
    if (file.fileName.empty())
        return frame::RecordOutcome(false, ErrorKind::BadArgument, xmlFilePath,
                                    "the file name is empty");

    frame::EditedFile edited(xmlFilePath);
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
}

bool PM_GetFileList(CString xmlFilePath, CStringList& fileNames) {
    frame::RefuseZeroBytes(xmlFilePath);
    fileNames.clear();

    CXmlCursor cursor;
    if (!CursorCalls::Load(cursor, xmlFilePath)) return false;
    if (!cursor.SeekElement("printlist") || !cursor.SeekChildElement("files") ||
        !cursor.DescendIntoChild())
        return RefuseWrongDocument(cursor, xmlFilePath, "<files>");

    while (cursor.SeekChildElement("file")) fileNames.push_back(cursor.ChildElementText());
    return true;
}

}  // extern "C"

}  // namespace zevxmlul
