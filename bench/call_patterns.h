#pragma once

// The call patterns of the patterns benchmark: each a job as a host program
// does it with many calls on one file, in variants (the library, libxml2
// directly, pugixml), with the file a run starts from.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zevxmlul::bench::patterns {

// One run of a pattern over count records; throws when a call fails.
using Run = std::function<void(const std::string& path, std::size_t count)>;

struct Variant {
    const char* name;  // library, libxml2, pugixml
    Run run;
};

struct Pattern {
    const char* name;
    const char* description;
    // Writes the file a run starts from (outside the timed region).
    std::function<void(const std::string& path, std::size_t count)> prepare;
    std::vector<Variant> variants;
};

// Every pattern, in the order the tables show them.
const std::vector<Pattern>& Patterns();

// The pattern or variant of that name; raises std::logic_error when there is
// none.
const Pattern& PatternNamed(const char* name);
const Variant& VariantNamed(const Pattern& pattern, const char* name);

}  // namespace zevxmlul::bench::patterns
