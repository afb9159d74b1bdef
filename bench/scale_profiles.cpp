/*
 * Makes the profile files of the benchmark and the workers that read or edit them. ProfilesOfAbout
 * sizes a document, WritePlain stores it, and Readers or Editors return a factory that builds a
 * worker from its index. The workers prepare their profile names when constructed, so Call holds
 * little beyond the library call and its check. A failed check throws through Require.
 */
#include "scale_profiles.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <utility>

#include <zevxmlul/zevxmlul.h>

namespace zevxmlul::bench::scale {

void WritePlain(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

Document ProfilesOfAbout(std::size_t bytes) {
    std::size_t profiles = 1;
    const std::size_t one = MakeProfiles(1, Layout::Indented).bytes.size();
    const std::size_t hundred = MakeProfiles(100, Layout::Indented).bytes.size();
    // The slope comes from the 99 profiles added to the first, which leaves the fixed part of the
    // document out. If one profile took 300 bytes and a hundred took 20,100, each would add 200,
    // and a request for 10,000 would give 1 + 48 = 49 profiles.
    const double perProfile = static_cast<double>(hundred - one) / 99.0;
    // A request below the size of one profile would wrap the unsigned subtraction; it gets a
    // single profile instead.
    if (bytes > one)
        profiles += static_cast<std::size_t>(static_cast<double>(bytes - one) / perProfile);
    return MakeProfiles(profiles, Layout::Indented);
}

ProfileFiles WriteProfileFiles(const std::filesystem::path& folder, const std::string& label,
                               std::size_t bytes) {
    const Document document = ProfilesOfAbout(bytes);
    ProfileFiles files{label, {}, document.records, document.bytes.size()};
    for (int i = 0; i < kManyFiles; ++i) {
        std::string stem = label;
        std::replace(stem.begin(), stem.end(), ' ', '-');
        files.paths.push_back((folder / (stem + "-" + std::to_string(i) + ".xml")).string());
        WritePlain(files.paths.back(), document.bytes);
    }
    return files;
}

void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + " failed");
}

namespace {

// Reads the Category of the profiles of its file in turn, each worker
// starting at a profile of its own.
class ProfileReader : public Worker {
public:
    ProfileReader(std::string path, std::size_t profiles, int index) : m_path(std::move(path)) {
        for (std::size_t i = 0; i < profiles; ++i) m_names.push_back(InternalName(i));
        // Starts lie 7 apart and wrap: with 50 profiles, workers 0, 1 and 8 begin at 0, 7 and 6.
        // The count must not be zero, and ProfilesOfAbout gives at least one.
        m_next = static_cast<std::size_t>(index) * 7 % profiles;
    }
    void Call() override {
        CString value;
        Require(
            SJP_GetValueFromFile(m_path, m_names[m_next], "Category", value) && value == "folder",
            "SJP_GetValueFromFile");
        m_next = (m_next + 1) % m_names.size();
    }

private:
    CString m_path;
    std::vector<CString> m_names;
    std::size_t m_next = 0;
};

// Sets the description of its own profile, to one text and back, so that
// every call changes the file and the file keeps its size.
class ProfileEditor : public Worker {
public:
    // The index picks the profile to edit, so the file must hold more than index profiles.
    ProfileEditor(std::string path, int index)
        : m_path(std::move(path)), m_name(InternalName(static_cast<std::size_t>(index))) {}
    void Call() override {
        m_flip = !m_flip;
        Require(SJP_ModifyXMLFile(m_path, m_name, "Description.all",
                                  m_flip ? "Copies jobs to folder A" : "Copies jobs to folder B") ==
                    SJP_RESULT_SUCCESS,
                "SJP_ModifyXMLFile");
    }

private:
    CString m_path;
    CString m_name;
    bool m_flip = false;
};

}  // namespace

// The factory and its copies refer to files, which must outlive them. With more workers than
// kManyFiles, the modulo makes them share files again.
MakeWorker Readers(const ProfileFiles& files, bool oneFile) {
    return [&files, oneFile](int index) -> std::unique_ptr<Worker> {
        const std::size_t file = oneFile ? 0 : static_cast<std::size_t>(index % kManyFiles);
        return std::make_unique<ProfileReader>(files.paths[file], files.profiles, index);
    };
}

MakeWorker Editors(const std::string& path) {
    return [path](int index) -> std::unique_ptr<Worker> {
        return std::make_unique<ProfileEditor>(path, index);
    };
}

}  // namespace zevxmlul::bench::scale
