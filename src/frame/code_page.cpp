/*
 * Converts text between the process code page and UTF-8, and from UTF-16 to UTF-8. One
 * process-wide record holds the current name and a generation number, with a UTF-8 flag beside it;
 * SetCodePage() changes them under a mutex, while the flag and the name pointer are read without
 * it. ToUtf8() and FromUtf8() first ask CodePageIsUtf8(): if it holds, the caller's text is handed
 * back, otherwise the calling thread's own converter does the work, reopened once the generation
 * has moved. A per-thread count of Utf8Scope objects overrides the process setting for that
 * thread.
 */
#include "frame/code_page.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>

#include "frame/last_error.h"
#include "frame/thread_state.h"
#include "frame/utf8.h"
#include "zevxmlul/code_page.h"

namespace zevxmlul {

namespace frame {

namespace {

// The process code page. Names are kept for the life of the process so that
// CodePage() can hand out a pointer that never dangles; each change bumps the
// generation, which tells threads to open a converter for the new one.
bool NamesUtf8(const std::string& name);

// Whether the process code page is UTF-8: 1 or 0, -1 until the code page
// below is made. Read on every name and text a call passes, without the
// guard of that function-local object.
std::atomic<int> g_processUtf8{-1};

struct ProcessCodePage {
    // The set must be declared before the pointer, since members are initialised in declaration
    // order and the pointer takes the set's first element. Construction also replaces the -1 in
    // g_processUtf8.
    ProcessCodePage() : names{DefaultCodePageName()}, name(&*names.begin()) {
        nameText.store(name->c_str());
        g_processUtf8.store(NamesUtf8(*name) ? 1 : 0);
    }

    std::mutex mutex;
    // Only ever inserted into: the elements of a set stay in place when others are added, so
    // pointers to earlier names remain valid.
    std::set<std::string> names;
    const std::string* name;
    std::atomic<const char*> nameText{nullptr};
    std::atomic<unsigned> generation{0};
};

ProcessCodePage& TheProcessCodePage() {
    static ProcessCodePage page;
    return page;
}

bool ProcessCodePageIsUtf8() {
    int utf8 = g_processUtf8.load(std::memory_order_relaxed);
    if (utf8 < 0) {
        // Called for its side effect: constructing the page sets the flag to 0 or 1, so the second
        // load cannot see -1.
        TheProcessCodePage();
        utf8 = g_processUtf8.load();
    }
    return utf8 == 1;
}

// A count rather than a flag, so that the end of a nested scope leaves the outer one in force.
thread_local int t_utf8Scopes = 0;

// This thread's converter for the process code page.
struct ThreadConverter {
    unsigned generation = ~0u;
    std::unique_ptr<CodePageConverter> converter;
};

CodePageConverter& ThisThreadsConverter() {
    ThreadConverter& current = ThisThreads<ThreadConverter>();
    ProcessCodePage& page = TheProcessCodePage();
    // Loaded before the name: if SetCodePage() comes in between, the new name is kept with the old
    // generation and the next call merely reopens it. Loaded after the name, an old name could
    // pass for the new generation and stay in use.
    const unsigned generation = page.generation.load();
    if (current.generation != generation || !current.converter) {
        std::string name;
        {
            // The lock covers only the copy, so opening a converter does not hold up other
            // threads.
            std::lock_guard<std::mutex> lock(page.mutex);
            name = *page.name;
        }
        current.converter = CodePageConverter::Open(name);
        current.generation = generation;
        // A failed open leaves a null converter, so this thread's next call tries again although
        // the generation matches.
        if (!current.converter)
            RaiseFailure(ErrorKind::Internal, E_FAIL, std::string(),
                         "the code page " + name + " cannot be opened");
    }
    return *current.converter;
}

// "UTF-8", "utf8", "UTF_8" all name UTF-8, which needs no converter.
bool NamesUtf8(const std::string& name) {
    std::string folded;
    for (const char c : name)
        if (c != '-' && c != '_')
            folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded == "utf8" || folded == "cp65001";
}

// Expects a code point up to 0x10FFFF that is no surrogate, which Utf16ToUtf8() ensures. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

ConvertedText ConvertedText::Borrowed(std::string_view text) {
    ConvertedText converted;
    converted.m_view = text;
    return converted;
}

ConvertedText ConvertedText::Owned(std::string text) {
    ConvertedText converted;
    converted.m_owned = std::move(text);
    // From here view() is built from m_owned at each call, so it stays right when the object is
    // moved.
    converted.m_borrowed = false;
    return converted;
}

ConvertedText ConvertedText::Failed(std::size_t invalidAt) {
    // The view stays empty, and only the offset marks the failure; callers test ok() before using
    // the text.
    ConvertedText converted;
    converted.m_invalidAt = invalidAt;
    return converted;
}

ConvertedText Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    const auto unitAt = [&](std::size_t i) -> std::uint32_t {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (first << 8u) | second : (second << 8u) | first;
    };
    std::string utf8;
    utf8.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // With an odd length the last step finds one byte alone: 5 bytes fail at offset 4.
        if (i + 1 >= bytes.size()) return ConvertedText::Failed(i);
        std::uint32_t c = unitAt(i);
        // A low surrogate may only be met as the second half of a pair, which the branch below
        // consumes.
        if (c >= 0xDC00 && c <= 0xDFFF) return ConvertedText::Failed(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 3 >= bytes.size()) return ConvertedText::Failed(i);
            const std::uint32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return ConvertedText::Failed(i);
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(utf8, c);
    }
    return ConvertedText::Owned(std::move(utf8));
}

bool CodePageIsUtf8() {
    // The process setting first: UTF-8 by default, which makes the scopes
    // moot, and a thread-local costs a call in a shared library.
    return ProcessCodePageIsUtf8() || t_utf8Scopes > 0;
}

const char* CodePageName() {
    return t_utf8Scopes > 0 ? "UTF-8" : TheProcessCodePage().nameText.load();
}

Utf8Scope::Utf8Scope() { ++t_utf8Scopes; }
Utf8Scope::~Utf8Scope() { --t_utf8Scopes; }

ConvertedText ToUtf8(std::string_view bytes) {
    if (CodePageIsUtf8()) {
        const std::size_t invalid = FirstInvalidUtf8(bytes);
        return invalid == std::string_view::npos ? ConvertedText::Borrowed(bytes)
                                                 : ConvertedText::Failed(invalid);
    }
    std::string utf8;
    std::size_t invalidAt = 0;
    if (!ThisThreadsConverter().ToUtf8(bytes, utf8, invalidAt))
        return ConvertedText::Failed(invalidAt);
    return ConvertedText::Owned(std::move(utf8));
}

ConvertedText FromUtf8(std::string_view utf8) {
    if (CodePageIsUtf8()) return ConvertedText::Borrowed(utf8);
    std::string bytes;
    std::size_t invalidAt = 0;
    if (!ThisThreadsConverter().FromUtf8(utf8, bytes, invalidAt))
        return ConvertedText::Failed(invalidAt);
    return ConvertedText::Owned(std::move(bytes));
}

std::string TakeFromUtf8(std::string&& utf8) {
    if (CodePageIsUtf8()) return std::move(utf8);
    // Should another thread switch to UTF-8 since the check above, this borrows from utf8, which
    // is still alive, and take() copies it.
    ConvertedText converted = FromUtf8(utf8);
    if (!converted.ok())
        RaiseFailure(ErrorKind::BadArgument, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION),
                     std::string(),
                     "the text holds a character that code page " + std::string(CodePageName()) +
                         " cannot represent, at byte " + std::to_string(converted.invalidAt() + 1));
    return std::move(converted).take();
}

}  // namespace frame

bool SetCodePage(const char* name) {
    if (name == nullptr || *name == '\0') {
        frame::RecordFailure(ErrorKind::BadArgument, E_INVALIDARG, std::string(),
                             "no code page named");
        return false;
    }
    const std::string wanted = name;
    const bool utf8 = frame::NamesUtf8(wanted);
    // Tried before anything is changed, so an unknown name leaves the current code page in force.
    // UTF-8 skips the trial, as it needs no converter.
    if (!utf8 && !frame::CodePageConverter::Open(wanted)) {
        frame::RecordFailure(ErrorKind::BadArgument, E_INVALIDARG, std::string(),
                             "unknown code page \"" + wanted + "\"");
        return false;
    }
    frame::ProcessCodePage& page = frame::TheProcessCodePage();
    std::lock_guard<std::mutex> lock(page.mutex);
    // A name used before yields its existing element, so CodePage() returns the same pointer for
    // it again.
    page.name = &*page.names.insert(wanted).first;
    page.nameText.store(page.name->c_str());
    frame::g_processUtf8.store(utf8 ? 1 : 0);
    // Bumped after the name is in place, so a thread that sees the new generation also finds the
    // new name, or a later one.
    page.generation.fetch_add(1);
    return true;
}

const char* CodePage() { return frame::TheProcessCodePage().nameText.load(); }

}  // namespace zevxmlul
