#pragma once

// Record lists on the command line: one record a line,
// "sequence<TAB>type<TAB>fileName", so that the SB_ commands compose in pipes.

#include <iosfwd>
#include <string>

#include "export_table.h"
#include "zevxmlul/csblist.h"

namespace zevxmlul::tool {

// Reads records until the end of the stream; empty lines are skipped. A line
// that is not a record raises UsageError naming `source` and the line.
CsbFileList ParseRecords(std::istream& in, const std::string& source);

std::string FormatRecords(const CsbFileList& records);
Json RecordsAsJson(const CsbFileList& records);

}  // namespace zevxmlul::tool
