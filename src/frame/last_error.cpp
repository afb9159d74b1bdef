#include "frame/last_error.h"

#include <exception>
#include <new>
#include <string_view>
#include <utility>

#include "frame/error_kinds.h"
#include "frame/thread_state.h"

namespace zevxmlul {

namespace {

// The record and its one-line text are kept together so that
// LastErrorMessage() hands out a pointer without building anything. Each
// starts with room for a usual failure, so that recording that memory ran out
// finds it there.
struct ThreadFailure {
    ThreadFailure() noexcept { makeRoom(); }

    // Made where it is not there yet (the record was first used when memory
    // had run out): while memory lasts, every record keeps the room.
    void makeRoom() noexcept {
        try {
            record.file.reserve(kRoom);
            record.message.reserve(kRoom);
            text.reserve(2 * kRoom);
        } catch (const std::bad_alloc&) {
            // Without it, a record of memory running out keeps less.
        }
    }

    static constexpr std::size_t kRoom = 512;
    ErrorRecord record;
    std::string text;
};

ThreadFailure& ThisThreadsFailure() noexcept {
    try {
        return frame::ThisThreads<ThreadFailure>();
    } catch (...) {
        // Where a thread's object is made on the heap and there is no memory
        // for it, the thread shares this one.
        static ThreadFailure shared;
        return shared;
    }
}

// Replaces text by value where that needs no allocation; false otherwise,
// text unchanged.
bool AssignInPlace(std::string& text, std::string_view value) noexcept {
    if (value.size() > text.capacity()) return false;
    text.assign(value.data(), value.size());
    return true;
}

// Puts value into slot without giving up the room slot has: copied where it
// fits, else moved in. Needs no allocation either way.
void Store(std::string& slot, std::string&& value) noexcept {
    if (value.size() <= slot.capacity()) {
        slot.assign(value.data(), value.size());
    } else {
        slot = std::move(value);
    }
}

}  // namespace

const ErrorRecord& LastError() noexcept { return ThisThreadsFailure().record; }

const char* LastErrorMessage() noexcept { return ThisThreadsFailure().text.c_str(); }

void ClearLastError() noexcept {
    // Cleared, not replaced: the strings keep their room.
    ThreadFailure& failure = ThisThreadsFailure();
    failure.record.kind = ErrorKind::None;
    failure.record.hr = S_OK;
    failure.record.result = 0;
    failure.record.file.clear();
    failure.record.line = 0;
    failure.record.column = 0;
    failure.record.message.clear();
    failure.text.clear();
    failure.makeRoom();
}

const char* ErrorKindName(ErrorKind kind) noexcept {
    // A switch, so that the compiler names a kind the list lacks.
#define ZEVXMLUL_KIND_NAME(kind, name, cValue) \
    case ErrorKind::kind: return name;
    switch (kind) { ZEVXMLUL_FOR_EACH_ERROR_KIND(ZEVXMLUL_KIND_NAME) }
#undef ZEVXMLUL_KIND_NAME
    return "unknown";
}

namespace frame {

std::string FailureText(const std::string& file, int line, int column, const std::string& message) {
    std::string text = file;
    if (!file.empty() && line > 0) {
        text += ':' + std::to_string(line);
        if (column > 0) text += ':' + std::to_string(column);
    } else if (line > 0) {
        // Text that is no file (a document given as a string) has no name to
        // hang the position on.
        text = "line " + std::to_string(line);
        if (column > 0) text += ", column " + std::to_string(column);
    }
    if (!text.empty()) text += ": ";
    return text + message;
}

void RecordFailure(ErrorKind kind, HRESULT hr, std::string file, std::string message, int line,
                   int column) {
    // The reason is one line, whatever its source wrote (libxml2 puts line
    // breaks into some of its messages).
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    while (!message.empty() && message.back() == ' ') message.pop_back();
    ThreadFailure& failure = ThisThreadsFailure();
    std::string text = FailureText(file, line, column, message);
    failure.makeRoom();
    Store(failure.text, std::move(text));
    failure.record.kind = kind;
    failure.record.hr = hr;
    failure.record.result = 0;
    Store(failure.record.file, std::move(file));
    failure.record.line = line;
    failure.record.column = column;
    Store(failure.record.message, std::move(message));
}

void RaiseFailure(ErrorKind kind, HRESULT hr, std::string file, std::string message, int line,
                  int column) {
    RecordFailure(kind, hr, std::move(file), std::move(message), line, column);
    throw _com_error(hr, ThisThreadsFailure().text);
}

void RecordOutOfMemory(std::string_view file, const char* reason) noexcept {
    try {
        RecordFailure(ErrorKind::OutOfMemory, E_OUTOFMEMORY, std::string(file), reason);
        return;
    } catch (...) {
        // No memory for copies: fill the room the record has.
    }
    ThreadFailure& failure = ThisThreadsFailure();
    ErrorRecord& record = failure.record;
    record.kind = ErrorKind::OutOfMemory;
    record.hr = E_OUTOFMEMORY;
    record.result = 0;
    record.line = 0;
    record.column = 0;
    // "out of memory" fits any string's own room.
    if (!AssignInPlace(record.message, reason)) record.message.assign("out of memory");
    if (!AssignInPlace(record.file, file)) record.file.clear();
    const std::string_view separator = record.file.empty() ? "" : ": ";
    if (record.file.size() + separator.size() + record.message.size() <= failure.text.capacity()) {
        failure.text.assign(record.file);
        failure.text.append(separator.data(), separator.size());
        failure.text.append(record.message);
    } else {
        failure.text.assign("out of memory");
    }
}

void RaiseOutOfMemory(std::string_view file) {
    RecordOutOfMemory(file);
    throw _com_error(E_OUTOFMEMORY, ThisThreadsFailure().text);
}

void RecordResult(int result) noexcept { ThisThreadsFailure().record.result = result; }

int RecordOutcome(int result, ErrorKind kind, std::string file, std::string message) {
    RecordFailure(kind, kind == ErrorKind::BadArgument ? E_INVALIDARG : E_FAIL, std::move(file),
                  std::move(message));
    RecordResult(result);
    return result;
}

bool RecordOutcome(bool result, ErrorKind kind, std::string file, std::string message) {
    RecordOutcome(result ? 1 : 0, kind, std::move(file), std::move(message));
    return result;
}

PreservedFailure::PreservedFailure()
    : m_saved(ThisThreadsFailure().record),
      m_savedText(ThisThreadsFailure().text),
      m_exceptions(std::uncaught_exceptions()) {}

PreservedFailure::~PreservedFailure() {
    // A failure that escapes the scope as an exception is the caller's to see.
    if (m_keep || std::uncaught_exceptions() > m_exceptions) return;
    ThreadFailure& failure = ThisThreadsFailure();
    try {
        // Copied into the room the record has, which then stays.
        failure.record = m_saved;
        failure.text = m_savedText;
    } catch (const std::bad_alloc&) {
        failure.record = std::move(m_saved);
        failure.text = std::move(m_savedText);
    }
}

}  // namespace frame

}  // namespace zevxmlul
