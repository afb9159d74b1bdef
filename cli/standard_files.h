#pragma once

// "-" in place of a file: the exports take paths, so standard input is
// copied into a file of a private temporary folder before the call, and a
// file the call wrote is copied to standard output after it. The folder and
// everything in it (the lock file too) go when the object goes.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace zevxmlul::tool {

struct FailureReport;

// What a command does with the file of its file argument.
enum class FileUse {
    Read,   // reads it
    Write,  // makes it anew, without reading it
    Edit,   // reads it and writes it back
};

class StandardFile {
public:
    // Does nothing unless `path` is "-"; then `path` becomes the temporary
    // file's, filled from `input` when the command reads it.
    StandardFile(std::string& path, FileUse use, std::istream& input);
    ~StandardFile();
    StandardFile(const StandardFile&) = delete;
    StandardFile& operator=(const StandardFile&) = delete;

    // Whether the file is standard output after the call.
    bool writesOutput() const { return m_active && m_use != FileUse::Read; }
    // Copies the file the call left to `output`; false when it could not be
    // read.
    bool copyTo(std::ostream& output) const;
    // The name messages give the file: "<stdin>" or "<stdout>" for the
    // temporary file, `path` for any other.
    std::string nameFor(const std::string& path) const;

private:
    bool m_active = false;
    FileUse m_use;
    std::filesystem::path m_folder;
    std::string m_path;
};

// The files of one command given as "-", and the names messages give them.
class StandardFiles {
public:
    // Puts a StandardFile in place of `path` when it is "-"; raises
    // UsageError when standard input would stand for a second file read.
    void add(std::string& path, FileUse use);
    // Whether some file is standard output after the call.
    bool writeOutput() const;
    // Copies every file written to "-" to standard output; raises
    // std::runtime_error when one cannot be copied.
    void copyOut() const;
    // The name messages give `path`.
    std::string nameFor(const std::string& path) const;
    // Gives the report's file the name messages give it.
    void rename(FailureReport& report) const;

private:
    std::vector<std::unique_ptr<StandardFile>> m_files;
    bool m_readsInput = false;
};

}  // namespace zevxmlul::tool
