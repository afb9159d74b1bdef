#pragma once

// The checks of the family fuzz target that stand apart from its session:
// reading the file (CheckFile and the schema walk), and what the file record
// exports promise about the records they read, sort and select.

#include <cstdint>
#include <string>
#include <vector>

#include "zevxmlul/csblist.h"

namespace zevxmlul::fuzz {

// CheckFile reads any file without changing it, tells a file that loads from
// one that does not as a cursor does, and places every finding; a file the
// schema walk vouches for is one the schema validator accepts.
void CheckTheFile(const std::string& file);

// Element texts and attribute values, as they stand between the markup.
std::vector<std::string> TextsOf(const std::string& xml);

// Whether a cursor loads the file.
bool Loads(const std::string& path);

// A result the library documents for the export, or a raised _com_error.
bool Expected(const char* exportName, const std::string& outcome);

// The DEVICEID text of the last DEVICE directly under a root DEVICES.
std::string LastDeviceId(const std::string& path);

// The two reads of a print list's records into `list`: a failed one leaves
// the list as it was, a sorted one is in order.
void CheckRecordReads(const std::string& file, CsbFileList& list);
// The sort by sequence number keeps the records and orders them.
void CheckSequenceSort(const CsbFileList& list);
// The selection by type (plain and sorted) picks exactly that type's records.
void CheckTypeSelection(CsbFileList& list, const CString& type);
// The sort by type and sequence keeps the records and orders them.
void CheckGroupedSort(const CsbFileList& list);
// The look-ups by sequence number and by type give what they promise.
void CheckLookups(CsbFileList& list, std::int32_t sequence, const CString& type);

}  // namespace zevxmlul::fuzz
