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
    default: return E_FAIL;
    }
}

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
    std::string content;
    content.reserve(m_size);
    char buffer[65536];
    for (;;) {
        errno = 0;
        const long got = Read(buffer, sizeof buffer);
        if (got < 0) return errno != 0 ? errno : EIO;
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    bytes.swap(content);
    return 0;
}

int ReadWholeFile(const std::string& path, std::string& bytes) {
    FileReader file;
    if (const int error = file.Open(path); error != 0) return error;
    return file.ReadRest(bytes);
}

bool IsSettledAt(const FileStamp& stamp, std::int64_t nowSeconds, std::int64_t nowNanoseconds) {
    // Well above the coarsest tick of a local file system's clock (10 ms).
    constexpr std::int64_t kMarginNanoseconds = 100'000'000;
    const auto nanosecondsOf = [](std::int64_t seconds, std::int64_t nanoseconds) {
        return seconds * 1'000'000'000 + nanoseconds;
    };
    const std::int64_t now = nanosecondsOf(nowSeconds, nowNanoseconds);
    const std::int64_t latest =
        std::max(nanosecondsOf(stamp.modifiedSeconds, stamp.modifiedNanoseconds),
                 nanosecondsOf(stamp.changedSeconds, stamp.changedNanoseconds));
    return now - latest > kMarginNanoseconds;
}

}  // namespace zevxmlul::frame
