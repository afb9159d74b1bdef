// The tool started with CreateProcessW: its command line is built by the
// quoting rules that the C runtime's argument parser undoes, and its three
// streams are files. Its text streams end lines with CR LF, as Windows
// programs do; they are read back with LF alone, as the tests expect them. The test's strings are
// UTF-8; the command line is UTF-16, which the tool's runtime hands to it in the ANSI code page,
// the tool's default.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_runner.h"

#include <windows.h>

namespace zevxmlul::test {

namespace {

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
    return wide;
}

// One argument as the runtime's parser reads it back: quoted when it holds
// a space, a tab or a quote (or is empty), backslashes doubled only before a
// quote.
std::wstring Quoted(const std::wstring& word) {
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::string WithLineFeeds(std::string text) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    return lines;
}

HANDLE Inheritable(const std::string& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(FromUtf8(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ToolRun Tool::start(const std::vector<std::string>& launcher,
                    const std::vector<std::string>& arguments, const std::string& input) const {
    const std::string inPath = m_streams.file("stdin");
    const std::string outPath = m_streams.file("stdout");
    const std::string errPath = m_streams.file("stderr");
    writeFile(inPath, input);

    std::vector<std::string> words = launcher;
    words.emplace_back(ZEVXMLUL_TOOL);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::wstring commandLine;
    for (const std::string& word : words)
        commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(FromUtf8(word));

    ToolRun result;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Inheritable(inPath, GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = Inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = Inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process{};
    // wine now and then fails to start a program on a busy machine with
    // ERROR_INTERNAL_ERROR; that is wine's, not the tool's: try again.
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   nullptr, &startup, &process);
        if (!started && ::GetLastError() != ERROR_INTERNAL_ERROR) break;
        if (!started) ::Sleep(100);
    }
    for (HANDLE stream : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        if (stream != INVALID_HANDLE_VALUE) ::CloseHandle(stream);
    if (!started) {
        ADD_FAILURE() << "cannot start " << ZEVXMLUL_TOOL << ": error " << ::GetLastError();
        return result;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    result.status = static_cast<int>(status);
    result.out = WithLineFeeds(readFile(outPath));
    result.err = WithLineFeeds(readFile(errPath));
    return result;
}

}  // namespace zevxmlul::test
