/*
 * Lets commands that work on paths take part in pipes. StandardFiles::add replaces each "-" with a
 * file in a private folder, filled from std::cin unless the command makes the file anew. After the
 * call, copyOut sends the written files to std::cout, and nameFor turns temporary paths back into
 * stream names for messages. The StandardFiles object has to outlive the call and copyOut, since
 * its destruction removes the folders.
 */
#include "standard_files.h"

#include <fstream>
#include <iostream>
#include <istream>
#include <ostream>
#include <random>
#include <system_error>

#include "errors.h"
#include "failure_report.h"

namespace zevxmlul::tool {

namespace {

constexpr const char* kStandardStream = "-";

// A folder of our own in the temporary folder: created, never reused.
std::filesystem::path MakePrivateFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder = base / ("zevxmlul-" + std::to_string(random()));
        std::error_code error;
        // create_directory returns false for a folder that already exists, so a name in use leads
        // to another try, up to 100.
        if (std::filesystem::create_directory(folder, error)) {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, error);
            return folder;
        }
    }
    throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

}  // namespace

StandardFile::StandardFile(std::string& path, FileUse use, std::istream& input) : m_use(use) {
    if (path != kStandardStream) return;
    m_folder = MakePrivateFolder();
    m_active = true;
    m_path = (m_folder / (use == FileUse::Read ? "stdin.xml" : "stdout.xml")).string();
    // For FileUse::Write just the path is prepared; the command creates the file.
    if (use != FileUse::Write) {
        std::ofstream copy(m_path, std::ios::binary | std::ios::trunc);
        // Inserting an empty rdbuf sets failbit, which would make empty input look like a failed
        // copy.
        if (input.peek() != std::istream::traits_type::eof()) copy << input.rdbuf();
        // Closing flushes the buffer, so the check below sees late write errors too.
        copy.close();
        if (!copy) throw std::runtime_error("cannot copy standard input into " + m_path);
    }
    path = m_path;
}

StandardFile::~StandardFile() {
    if (!m_active) return;
    // The error_code form keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

bool StandardFile::copyTo(std::ostream& output) const {
    std::ifstream file(m_path, std::ios::binary);
    if (!file) return false;
    if (file.peek() != std::ifstream::traits_type::eof()) output << file.rdbuf();
    return static_cast<bool>(output);
}

std::string StandardFile::nameFor(const std::string& path) const {
    if (!m_active || path != m_path) return path;
    return m_use == FileUse::Write ? "<stdout>" : "<stdin>";
}

void StandardFiles::add(std::string& path, FileUse use) {
    if (path != "-") return;
    // The first reader uses standard input up. Files that are just written do not count, so "-"
    // may name an input and an output together.
    if (use != FileUse::Write && m_readsInput)
        throw UsageError("standard input can stand for one file only");
    m_readsInput = m_readsInput || use != FileUse::Write;
    // Held by pointer because a StandardFile can be neither copied nor moved.
    m_files.push_back(std::make_unique<StandardFile>(path, use, std::cin));
}

bool StandardFiles::writeOutput() const {
    for (const auto& file : m_files)
        if (file->writesOutput()) return true;
    return false;
}

void StandardFiles::copyOut() const {
    for (const auto& file : m_files)
        if (file->writesOutput() && !file->copyTo(std::cout))
            throw std::runtime_error("cannot copy the file written to - to standard output");
}

std::string StandardFiles::nameFor(const std::string& path) const {
    std::string name = path;
    // Each file changes its own temporary path and passes other names through, so the order does
    // not matter.
    for (const auto& file : m_files) name = file->nameFor(name);
    return name;
}

void StandardFiles::rename(FailureReport& report) const { report.file = nameFor(report.file); }

}  // namespace zevxmlul::tool
