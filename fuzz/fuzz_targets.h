#pragma once

// The fuzz targets' logic as ordinary functions: each fuzzer's
// LLVMFuzzerTestOneInput calls one, and the replay test calls them on the
// stored corpus and regression inputs.

#include <cstddef>
#include <cstdint>

namespace zevxmlul::fuzz {

int FuzzCursor(const std::uint8_t* data, std::size_t size);
int FuzzProfiles(const std::uint8_t* data, std::size_t size);
int FuzzFamilies(const std::uint8_t* data, std::size_t size);
int FuzzWriter(const std::uint8_t* data, std::size_t size);

}  // namespace zevxmlul::fuzz
