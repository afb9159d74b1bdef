#pragma once

namespace zevxmlul::csblist {

// Result codes of the SB_ exports.
inline constexpr int kDone = 1;
inline constexpr int kNotLoaded = -5;
inline constexpr int kEmptyList = -6;
inline constexpr int kNoFileName = -7;

}  // namespace zevxmlul::csblist
