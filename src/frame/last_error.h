#pragma once

#include <string>
#include <string_view>

#include "zevxmlul/last_error.h"

namespace zevxmlul::frame {

// Records a failure as the calling thread's last one.
void RecordFailure(ErrorKind kind, HRESULT hr, std::string file, std::string message, int line = 0,
                   int column = 0);

// Records the failure, then raises _com_error(hr) whose message carries the
// same file, position and reason.
[[noreturn]] void RaiseFailure(ErrorKind kind, HRESULT hr, std::string file, std::string message,
                               int line = 0, int column = 0);

// Records that memory ran out during a call about file. Needs no memory of
// its own: when there is none to copy the texts, the record keeps the kind,
// E_OUTOFMEMORY and as much of file and reason as fits the room it holds
// already (the file left out rather than cut).
void RecordOutOfMemory(std::string_view file, const char* reason = "out of memory") noexcept;

// Records as RecordOutOfMemory, then raises _com_error(E_OUTOFMEMORY). What
// every export does with a std::bad_alloc, so that none leaves the library.
[[noreturn]] void RaiseOutOfMemory(std::string_view file);

// Sets the result code of the failure just recorded (an export that returns
// a failure result after a cursor operation or a raise recorded why).
void RecordResult(int result) noexcept;

// Records a failure that a call reports through its result alone, where no
// step of it recorded why, and returns that result:
//   return RecordOutcome(SB_RESULT_EMPTY_LIST, ErrorKind::Empty, path, "...");
// The HRESULT is E_INVALIDARG for a refused argument, else E_FAIL; file is
// the path the caller gave (empty when the call has none).
int RecordOutcome(int result, ErrorKind kind, std::string file, std::string message);
bool RecordOutcome(bool result, ErrorKind kind, std::string file, std::string message);

// "file:line:column: reason" with the unknown parts left out; without a file,
// "line L, column C: reason".
std::string FailureText(const std::string& file, int line, int column, const std::string& message);

// Keeps the calling thread's record across steps whose failure the caller
// handles itself (a file that is not there yet is started anew): what those
// steps record is undone when the scope ends, unless Keep() was called.
class PreservedFailure {
public:
    PreservedFailure();
    ~PreservedFailure();
    PreservedFailure(const PreservedFailure&) = delete;
    PreservedFailure& operator=(const PreservedFailure&) = delete;

    void Keep() noexcept { m_keep = true; }

private:
    ErrorRecord m_saved;
    std::string m_savedText;
    int m_exceptions;
    bool m_keep = false;
};

}  // namespace zevxmlul::frame
