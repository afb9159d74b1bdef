#pragma once

// Shared pieces of the fuzz targets: a scratch folder per process, the way a
// finding is reported, and a reader that turns fuzz bytes into choices and
// strings.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace zevxmlul::fuzz {

// Called with a description of what went wrong. The default prints it and
// aborts, which is what libFuzzer records as a crash; the replay test installs
// one that throws, so that one bad input fails one test.
using FindingHandler = void (*)(const std::string& what);
FindingHandler SetFindingHandler(FindingHandler handler);
[[noreturn]] void Finding(const std::string& what);

// True when the library documents `result` as one the export can give.
bool Documented(const char* exportName, int result);

// A folder of this process's own, made on first use under $TMPDIR (else
// /dev/shm, else /tmp) and removed when the process exits.
const std::string& ScratchFolder();
std::string ScratchFile(const std::string& name);

// Whole-file helpers that report failures as findings: the scratch folder is
// ours, so a failing read or write there is never the input's fault.
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool FileExists(const std::string& path);
void RemoveFile(const std::string& path);

// Hands out the bytes of a fuzz input one choice at a time; past the end every
// choice is 0, so any input is a valid program.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_position >= m_size; }
    std::uint8_t byte();
    std::size_t below(std::size_t bound);  // 0 .. bound-1 (bound > 0)
    std::string bytes(std::size_t count);  // up to count bytes, fewer at the end

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// Strings that live until the pool goes, so their c_str() can be passed on.
class StringPool {
public:
    const char* keep(std::string text) {
        m_strings.push_back(std::move(text));
        return m_strings.back().c_str();
    }

private:
    std::deque<std::string> m_strings;
};

// Splits an input at the first "\n%%\n": the part before and the part after
// (empty when there is no separator).
void SplitInput(const std::uint8_t* data, std::size_t size, std::string& head, std::string& tail);

// Element names, attribute names and values the library itself uses, plus a
// few that XML refuses; fuzz programs pick names from here as well as from
// the input.
extern const char* const kVocabulary[];
extern const std::size_t kVocabularySize;

// Texts that stress the layers below: not UTF-8, control characters, very
// long, markup characters.
std::string AwkwardText(std::size_t which);
constexpr std::size_t kAwkwardTextCount = 10;

// Collapses whitespace between '>' and the next '<', so that two serialisations
// that differ only in indentation (or in whitespace-only text among
// elements, which loading treats as indentation) compare equal.
std::string WithoutInterTagSpace(const std::string& xml);

}  // namespace zevxmlul::fuzz
