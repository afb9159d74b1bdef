#pragma once

// The baseline: the same jobs as the library calls, written by hand directly
// against libxml2 the way a host program would without this library. Each
// job has libxml2 read and parse the file (xmlReadFile, dropping blanks); an
// editing job then makes its one edit, serialises the document as indented
// UTF-8 and replaces the file with the same atomic replacement the library
// uses.

#include <cstdint>
#include <string>
#include <vector>

namespace zevxmlul::bench::bare {

// Parses once so that later timings do not include libxml2's set-up.
void Initialise();

// Directory documents. Each returns false when the document or the device is
// not there.
bool CreateDevice(const std::string& path, const char* type, const char* id, const char* name);
bool CreateService(const std::string& path, const char* deviceId, const char* serviceId,
                   const char* action);
bool RemoveDevice(const std::string& path, const char* deviceId);

// Print lists.
bool AddFile(const std::string& path, const char* name, const char* sequence, const char* type);

struct FileRecord {
    std::string fileName;
    std::int32_t sequenceNum = 0;
    std::string fileType;
};
// Appends the file records and sorts them by sequence number (std::sort).
bool ReadSortedFiles(const std::string& path, std::vector<FileRecord>& records);

// Destination profiles, found by the text of their InternalName element.
bool GetValue(const std::string& path, const char* internalName, const char* key,
              std::string& value);
bool ModifyValue(const std::string& path, const char* internalName, const char* key,
                 const char* newValue);
// Every profile's InternalName text, in document order.
bool ListProfiles(const std::string& path, std::vector<std::string>& names);
// The profile after currentName, or the first one when currentName is null.
bool NextProfile(const std::string& path, const char* currentName, std::string& nextName);

}  // namespace zevxmlul::bench::bare
