#pragma once

#include <cstdint>

namespace zevxmlul::frame {

// The machine's physical memory in bytes, as the system reports it; 0 when
// it does not say.
std::uint64_t PhysicalMemoryBytes() noexcept;

}  // namespace zevxmlul::frame
