#pragma once

// The targets of the patterns benchmark: each a bound on the ratio of one
// pattern's time to another's, measured in alternating pairs.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace zevxmlul::bench::patterns {

struct Target;

struct TargetResult {
    const Target* target = nullptr;
    double measured = 0;       // median, seconds
    double reference = 0;      // median, seconds
    double lowerQuartile = 0;  // of the ratios of the pairs
    double upperQuartile = 0;
    int pairs = 0;

    double ratio() const { return measured / reference; }
};

using TargetResults = std::vector<TargetResult>;

// Measures every target whose text holds `filter`, each side on a file of its
// own in `folder`, pairs running until `budget` seconds are spent; tells the
// progress on stderr.
TargetResults MeasureTargets(const std::filesystem::path& folder, double budget,
                             const std::string& filter);

// The Markdown table of the targets' results.
void WriteTargets(std::ostream& out, const TargetResults& results);

}  // namespace zevxmlul::bench::patterns
