#include "frame/file_io.h"

#include <algorithm>
#include <cerrno>

namespace zevxmlul::frame {

HRESULT HResultFromErrno(int error) {
    switch (error) {
    case 0: return S_OK;
    case ENOENT: return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    case ENOTDIR: return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return E_ACCESSDENIED;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG: return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
    case ENAMETOOLONG: return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    case EIO: return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    case ENOMEM: return E_OUTOFMEMORY;
    case EILSEQ: return HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);
    case EBUSY: return HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
    default: return E_FAIL;
    }
}

bool ErrorMeansMissing(int error) { return error == ENOENT || error == ENOTDIR; }

namespace {

// Windows takes either slash in a path.
#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

}  // namespace

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of(kSeparators);
    if (slash == std::string::npos) return ".";
    if (slash == 0) return path.substr(0, 1);
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.find_last_of(kSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int FileReader::ReadRest(std::string& bytes) {
    // Read in place, into room for the whole file and a byte more, so that a
    // file that has not grown ends in one pass without a copy.
    std::string content(m_size + 1, '\0');
    std::size_t length = 0;
    for (;;) {
        if (length == content.size()) content.resize(content.size() * 2);
        errno = 0;
        const long got = Read(&content[length], content.size() - length);
        if (got < 0) return errno != 0 ? errno : EIO;
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    content.resize(length);
    bytes.swap(content);
    return 0;
}

int ReadWholeFile(const std::string& path, std::string& bytes) {
    FileReader file;
    if (const int error = file.Open(path); error != 0) return error;
    return file.ReadRest(bytes);
}

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// An upper bound on the step in which the file system keeps a time, read
// from the time itself: times kept in steps of d x 10^k nanoseconds (d below
// ten) end in at least k zero digits, so ten times the largest power of ten
// that divides the nanoseconds is more than the step. A time without
// nanoseconds may come from a file system that keeps whole seconds, or two
// of them (FAT).
std::int64_t StepBoundOf(std::int64_t nanoseconds) {
    if (nanoseconds == 0) return 2 * kNanosecondsPerSecond;
    std::int64_t power = 1;
    while (power < kNanosecondsPerSecond && nanoseconds % (power * 10) == 0) power *= 10;
    return power * 10;
}

}  // namespace

bool IsSettledAt(const FileStamp& stamp, std::int64_t nowSeconds, std::int64_t nowNanoseconds,
                 std::int64_t marginNanoseconds) {
    const auto nanosecondsOf = [](std::int64_t seconds, std::int64_t nanoseconds) {
        return seconds * kNanosecondsPerSecond + nanoseconds;
    };
    const std::int64_t now = nanosecondsOf(nowSeconds, nowNanoseconds);
    const std::int64_t latest =
        std::max(nanosecondsOf(stamp.modifiedSeconds, stamp.modifiedNanoseconds),
                 nanosecondsOf(stamp.changedSeconds, stamp.changedNanoseconds));
    const std::int64_t step =
        std::max(StepBoundOf(stamp.modifiedNanoseconds), StepBoundOf(stamp.changedNanoseconds));
    // A later change takes its times from a clock that reads at least now,
    // so once now lies a whole step past the latest time, that change falls
    // into a later step and gives other times.
    return now - latest >= step + marginNanoseconds;
}

namespace {

class StringSink final : public ContentSink {
public:
    explicit StringSink(std::string& text) : m_text(text) {}
    void Put(std::string_view piece) override { m_text.append(piece); }
    void Restart() override { m_text.clear(); }

private:
    std::string& m_text;
};

}  // namespace

std::string WholeContent(const ContentSource& source) {
    std::string text;
    StringSink sink(text);
    source(sink);
    return text;
}

}  // namespace zevxmlul::frame
