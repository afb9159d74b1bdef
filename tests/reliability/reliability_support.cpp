#include "reliability_support.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::test {

std::string outcome(const std::function<std::string()>& call) {
    try {
        return call();
    } catch (const _com_error& error) {
        return raisedText(error.Error());
    } catch (const std::exception& error) {
        return std::string("threw: ") + error.what();
    }
}

namespace {

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

}  // namespace

std::string inChildProcess(const std::function<std::string()>& call, long fileSizeLimit) {
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(channel[0]);
        if (fileSizeLimit >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        writeAll(channel[1], outcome(call));
        ::close(channel[1]);
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string text = readAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return "child died: signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child died: exit " + std::to_string(status);
    return text;
}

std::string fixture(const std::string& name) { return std::string(ZEVXMLUL_FIXTURES) + "/" + name; }

bool loads(const std::string& path) {
    CXmlCursor cursor;
    return cursor.ReadFromFile(path.c_str());
}

std::string deviceIds(const std::string& path) {
    CXmlCursor cursor;
    if (!cursor.ReadFromFile(path.c_str()) || !cursor.SeekElement("DEVICES")) return "";
    std::string ids;
    if (!cursor.DescendIntoChild()) return ids;
    do {
        if (cursor.ElementName() != "DEVICE") continue;
        cursor.SeekChildElement("DEVICEID");
        ids += cursor.ChildElementText() + " ";
    } while (cursor.SeekElement(nullptr));
    return ids;
}

int deviceCount(const std::string& path) {
    const std::string ids = deviceIds(path);
    int count = 0;
    for (char c : ids) count += c == ' ';
    return count;
}

bool isTemporaryFileName(const std::string& name) {
    return !name.empty() && name[0] == '.' && name.find(".tmp-") != std::string::npos;
}

int strayTemporaryFiles(const std::string& folder) {
    int count = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        count += isTemporaryFileName(entry.path().filename().string()) ? 1 : 0;
    return count;
}

}  // namespace zevxmlul::test
