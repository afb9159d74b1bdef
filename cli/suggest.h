#pragma once

// "Did you mean" for mistyped commands and options.

#include <string>
#include <vector>

namespace zevxmlul::tool {

// Edits (insert, delete, replace, swap two neighbours) that turn `from` into
// `to`, letter case ignored.
std::size_t EditDistance(const std::string& from, const std::string& to);

// The candidates nearest to `word`: those differing only in letter case, else
// those within a few edits of it (more for longer words), else those it is a
// prefix of. In the candidates' order; empty when none is near.
std::vector<std::string> NearestOf(const std::string& word,
                                   const std::vector<std::string>& candidates);

// "A", "A or B", "A, B or C".
std::string Alternatives(const std::vector<std::string>& words);

}  // namespace zevxmlul::tool
