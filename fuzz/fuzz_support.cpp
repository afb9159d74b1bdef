/*
 * Gives the fuzz targets one route for reporting failures, a scratch folder made on demand with
 * whole-file reads and writes, a decoder from input bytes to choices, and a text normaliser for
 * comparing XML. I/O failures go through Finding to the installed handler, while failure to make
 * the folder aborts directly. The handler pointer and the folder name are process-wide state, so a
 * handler has to be installed before the calls whose findings it should receive. The Windows and
 * POSIX branches offer the same functions.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "zevxmlul/results.h"

namespace zevxmlul::fuzz {

namespace {

[[noreturn]] void AbortWithReport(const std::string& what) {
    std::fprintf(stderr, "==== fuzz finding: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// Never null, because SetFindingHandler turns null into the default; Finding therefore calls it
// without a check.
FindingHandler g_handler = &AbortWithReport;

#ifdef _WIN32
// The replay runs on Windows too: a fresh folder in the system's temporary
// folder, and files through the standard streams.
std::string MakeScratchFolder() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) AbortWithReport("no temporary folder: " + error.message());
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder =
            base / ("zevxmlul-fuzz-" + std::to_string(random()) + std::to_string(attempt));
        // The result is false for a name already taken as well as for an error, so either moves on
        // to another name and only a folder created by this very call is accepted.
        if (std::filesystem::create_directory(folder, error)) return folder.string();
    }
    AbortWithReport("cannot make a scratch folder under " + base.string());
}
#else
std::string MakeScratchFolder() {
    std::string base;
    // An empty TMPDIR counts as unset; otherwise the pattern below would start at the root
    // directory.
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
        base = tmp;
    } else if (::access("/dev/shm", W_OK) == 0) {
        base = "/dev/shm";  // every execution writes and syncs files; keep that off the disk
    } else {
        base = "/tmp";
    }
    std::string pattern = base + "/zevxmlul-fuzz-XXXXXX";
    // mkdtemp overwrites the six X's in place and needs a terminating zero, hence a writable copy,
    // which afterwards holds the real name.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        AbortWithReport("cannot make a scratch folder under " + base);
    return buffer.data();
}
#endif

// Declared ahead because the two functions need each other: Scratch registers this one, and this
// one asks Scratch for the name.
void RemoveScratchFolder();

// Never destroyed, so that the exit handler that removes the folder can
// still read its name.
const std::string& Scratch() {
    // The initialiser runs once, on first use. Registering the handler only after the folder
    // exists means a process that never asks for it creates nothing, and the handler never
    // triggers creation during exit.
    static const std::string* const folder = [] {
        auto* made = new std::string(MakeScratchFolder());
        std::atexit(&RemoveScratchFolder);
        return made;
    }();
    return *folder;
}

void RemoveScratchFolder() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing; an exception leaving an exit
    // handler would terminate the process.
    std::filesystem::remove_all(Scratch(), ignored);
}

}  // namespace

// The old handler is returned so that a caller can put it back; null selects the aborting default.
FindingHandler SetFindingHandler(FindingHandler handler) {
    FindingHandler previous = g_handler;
    g_handler = handler != nullptr ? handler : &AbortWithReport;
    return previous;
}

// A handler may leave by throwing, which skips the abort. One that returns ends the process, and
// that keeps the [[noreturn]] promise callers rely on when they carry on without an else branch.
void Finding(const std::string& what) {
    g_handler(what);
    std::abort();  // a handler must not return
}

bool Documented(const char* exportName, int result) {
    return ResultText(exportName, result) != nullptr;
}

const std::string& ScratchFolder() { return Scratch(); }

std::string ScratchFile(const std::string& name) { return Scratch() + "/" + name; }

#ifdef _WIN32
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) Finding("cannot create " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out errors of buffered writes, such as a full disk, which the
    // destructor would swallow.
    if (!out.flush()) Finding("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Finding("cannot open " + path);
    // The extra parentheses around the first argument stop this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) Finding("cannot read " + path);
    return bytes;
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    // Looks at the link itself, so a dangling symbolic link exists, as with lstat in the POSIX
    // branch.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

void RemoveFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

#else
void WriteBytes(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Finding("cannot create " + path + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered: if 4 of 10 are accepted, the next round offers
        // the remaining 6. Empty input skips the loop and leaves an empty file.
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            Finding("cannot write " + path + ": " + std::strerror(errno));
        }
        done += static_cast<std::size_t>(written);
    }
    ::close(fd);
}

std::string ReadBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Finding("cannot open " + path + ": " + std::strerror(errno));
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            Finding("cannot read " + path + ": " + std::strerror(errno));
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The result is dropped, so removing a file that is not there is no finding.
void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

#endif

std::uint8_t ByteReader::byte() { return m_position < m_size ? m_data[m_position++] : 0; }

// Takes one byte for bounds up to 256 and two, high byte first, above that: bytes 1 and 2 with
// bound 300 give 258. Moving a bound across 256 shifts every later choice of a stored input.
std::size_t ByteReader::below(std::size_t bound) {
    std::size_t value = byte();
    if (bound > 256) value = (value << 8) | byte();
    return value % bound;
}

// A request beyond the end is cut short: asking for 10 with 3 left returns 3 and leaves the reader
// empty.
std::string ByteReader::bytes(std::size_t count) {
    const std::size_t left = m_position < m_size ? m_size - m_position : 0;
    const std::size_t taken = count < left ? count : left;
    std::string result(reinterpret_cast<const char*>(m_data) + m_position, taken);
    m_position += taken;
    return result;
}

// Only the first separator splits; later ones stay in the tail, so "a\n%%\nb\n%%\nc" gives "a" and
// "b\n%%\nc". Zero bytes survive because the length is passed explicitly.
void SplitInput(const std::uint8_t* data, std::size_t size, std::string& head, std::string& tail) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    static const std::string separator = "\n%%\n";
    const auto at = all.find(separator);
    if (at == std::string::npos) {
        head = all;
        tail.clear();
    } else {
        head = all.substr(0, at);
        tail = all.substr(at + separator.size());
    }
}

// A pick by index depends on order and count, so inserting an entry changes what stored inputs
// mean.
const char* const kVocabulary[] = {
    "DEVICES",
    "DEVICE",
    "DEVICEID",
    "NAME",
    "deviceType",
    "deviceStatus",
    "STATUS",
    "ACTION",
    "SERVICELIST",
    "SERVICE",
    "SERVICEID",
    "SETTINGSLIST",
    "SETTINGS",
    "SETTINGSID",
    "SUBMENU",
    "VERSION",
    "NUMBER",
    "printlist",
    "parameters",
    "parameter",
    "flag",
    "files",
    "file",
    "sequence",
    "type",
    "name",
    "MASTER.DESTINATION.XML.FILE",
    "InternalName",
    "Description.all",
    "ProfileVersion",
    "PathRegistryKey",
    "AccessMethod",
    "Category",
    "SupportFileTypes",
    "xml:space",
    "preserve",
    "default",
    "xmlns",
    "xmlns:a",
    "a:b",
    "xml:lang",
    "A",
    "B",
    "id",
    "#text",
    " ",
    "a b",
    "1a",
    "-x",
    "<",
    "&amp;",
    "]]>",
    "\t",
    "D1",
    "S1",
    "G1",
    "7",
    "-3",
    "7x",
};
// The header declares the array without a bound, so its length can be computed only after the
// initialiser.
const std::size_t kVocabularySize = sizeof kVocabulary / sizeof kVocabulary[0];

// Any number is accepted: 23 wraps to case 3. The default stands for 9, so a new case also needs a
// larger kAwkwardTextCount.
std::string AwkwardText(std::size_t which) {
    switch (which % kAwkwardTextCount) {
    case 0: return "\xff\xfe";      // not UTF-8
    case 1: return "ab\xc3";        // truncated sequence
    case 2: return "\xed\xa0\x80";  // encoded surrogate
    case 3:
        // The literal is split because a hex escape would swallow the b and yield the single
        // character 0x1b.
        return "a\x01"
               "b";                             // C0 control
    case 4: return "\xef\xbf\xbe";              // U+FFFE
    case 5: return std::string(40000, 'x');     // long, yet within the parser's name limit
    case 6: return "a\r\nb\rc";                 // line ends
    case 7: return "<![CDATA[x]]>&lt;&#0;";     // markup as data
    case 8: return "\xf0\x9f\x98\x80\xc3\xa9";  // astral and Latin-1 range
    default: return "  ";                       // whitespace only
    }
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// "<A x='1'></A>" -> "<A x='1'/>": an empty text child and no child at all are
// the same XML.
std::string WithSelfClosedEmptyElements(const std::string& xml) {
    std::string out;
    out.reserve(xml.size());
    for (std::size_t i = 0; i < xml.size(); ++i) {
        // Candidates are a '>' directly followed by an end tag; this '>' is not yet in out, so out
        // ends inside the possible start tag.
        if (xml[i] == '>' && xml.compare(i + 1, 2, "</") == 0) {
            const std::size_t open = out.rfind('<');
            const std::size_t closeEnd = xml.find('>', i + 3);
            // Rules out end tags, comments, declarations, processing instructions and tags already
            // self-closed, as in "<a><b/></a>".
            if (open != std::string::npos && closeEnd != std::string::npos &&
                open + 1 < out.size() && out[open + 1] != '/' && out[open + 1] != '!' &&
                out[open + 1] != '?' && out.back() != '/') {
                std::size_t nameEnd = open + 1;
                while (nameEnd < out.size() && !IsSpace(out[nameEnd])) ++nameEnd;
                const std::string openName = out.substr(open + 1, nameEnd - open - 1);
                const std::string closeName = xml.substr(i + 3, closeEnd - i - 3);
                // Comparing names also screens out a '>' in text: "<a>x></a>" yields the open name
                // "a>x", which differs from "a", and is copied unchanged.
                if (openName == closeName) {
                    out += "/>";
                    i = closeEnd;
                    continue;
                }
            }
        }
        out += xml[i];
    }
    return out;
}

}  // namespace

std::string WithoutInterTagSpace(const std::string& xml) {
    std::string out;
    out.reserve(xml.size());
    for (std::size_t i = 0; i < xml.size(); ++i) {
        out += xml[i];
        if (xml[i] != '>') continue;
        std::size_t j = i + 1;
        while (j < xml.size() && IsSpace(xml[j])) ++j;
        // Whitespace goes only when a '<' follows; before text or at the end of the string it
        // stays. Stopping at j - 1 lets the loop's increment land on the '<'.
        if (j < xml.size() && xml[j] == '<') i = j - 1;
    }
    // This must come second: "<A>  </A>" first becomes "<A></A>", and only then can it be
    // recognised as empty and turned into "<A/>".
    return WithSelfClosedEmptyElements(out);
}

}  // namespace zevxmlul::fuzz
