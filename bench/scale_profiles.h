#pragma once

// The profile files the scale benchmark's callers read and edit, and the
// workers that make those calls.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "documents.h"
#include "scale_workers.h"

namespace zevxmlul::bench::scale {

constexpr int kManyFiles = 16;

// Writes bytes to path as they stand; throws std::runtime_error when it
// cannot.
void WritePlain(const std::string& path, const std::string& bytes);

// A profile file as the library writes it (indented), of about `bytes`.
Document ProfilesOfAbout(std::size_t bytes);

struct ProfileFiles {
    std::string label;               // "small file" or "large file"
    std::vector<std::string> paths;  // kManyFiles copies
    std::size_t profiles = 0;
    std::size_t bytes = 0;  // of one file
};

// kManyFiles copies of a profile file of about `bytes` in folder, named
// after label.
ProfileFiles WriteProfileFiles(const std::filesystem::path& folder, const std::string& label,
                               std::size_t bytes);

// Throws std::runtime_error naming what failed unless ok.
void Require(bool ok, const char* what);

// Readers of the Category of the profiles of files: all on the first file,
// or worker i on file i.
MakeWorker Readers(const ProfileFiles& files, bool oneFile);

// Editors of the file at path, each setting the description of a profile
// of its own.
MakeWorker Editors(const std::string& path);

}  // namespace zevxmlul::bench::scale
