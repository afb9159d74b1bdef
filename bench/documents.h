#pragma once

// Generated documents for the benchmarks: device directories, print lists and
// destination profile files of a chosen size, written compact (no whitespace
// between elements) or indented by two spaces (as the library writes them).

#include <cstddef>
#include <string>

namespace zevxmlul::bench {

enum class Layout { Compact, Indented };

const char* LayoutName(Layout layout);

struct Document {
    std::string bytes;
    std::size_t records = 0;  // devices, files or profiles
};

// Identifiers of record i (0-based), as the generated documents hold them.
std::string DeviceId(std::size_t i);
std::string InternalName(std::size_t i);

// Sequence numbers of the print list files are a fixed permutation of
// 1..files, so that reading them sorted has real work to do.
Document MakeDirectory(std::size_t devices, Layout layout);
// A directory of devices with a type, an identifier and a name only, as a
// host's DIR_createDevice calls build it.
Document MakeDeviceList(std::size_t devices, Layout layout);
Document MakePrintList(std::size_t files, Layout layout);
Document MakeProfiles(std::size_t profiles, Layout layout);

// The document with as many records as keep its compact form within
// targetBytes (at least one record), in the given layout.
using Maker = Document (*)(std::size_t, Layout);
Document MakeOfSize(Maker maker, std::size_t targetBytes, Layout layout);

}  // namespace zevxmlul::bench
