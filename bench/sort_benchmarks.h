#pragma once

namespace zevxmlul::bench {

// Registers the two record-list sorts of the library and std::sort of the
// same records by sequence number, for every record count and type count.
void RegisterSortBenchmarks();

}  // namespace zevxmlul::bench
