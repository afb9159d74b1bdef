/*
 * Checks a fixed list of performance targets, each a limit on how many times as long one call
 * pattern may take as another. MeasureTargets picks targets by a filter on their text and times
 * the two sides of each in alternating pairs until a time budget or a pair limit is reached.
 * WriteTargets then turns the results into a Markdown table with a verdict for each row. Results
 * point back into the static target list instead of copying it, so a target's wording and bound
 * are read from there when the table is written.
 */
#include "pattern_targets.h"

#include <chrono>
#include <iostream>
#include <string>

#include "call_patterns.h"
#include "quantiles.h"
#include "text_format.h"

namespace zevxmlul::bench::patterns {

namespace {

// Each bound is the highest allowed ratio of the measured side's time to the reference side's.
constexpr double kMaxWalkToListing = 5.0;
// Four times the profiles would take 4 times as long if the cost were linear and 16 times if it
// were quadratic, so a bound of 6 leaves room for noise but still catches quadratic growth.
constexpr double kMaxWalkGrowthFor4x = 6.0;
constexpr double kMaxValuesToListing = 10.0;
// A bound below 1 requires the library to be faster than bare libxml2: a build that takes libxml2
// 1 s may take the library 0.75 s at most.
constexpr double kMaxBuildToBare = 0.75;
// 20,000 profiles make a file whose tree is larger than the cache's smallest
// bound: four times the profiles may cost no more than five times as much.
constexpr double kMaxGrowthFor4xAtLargeFiles = 5.0;

}  // namespace

// One side of a target: one variant of a pattern at one count.
struct Side {
    // Both names are looked up as text through PatternNamed and VariantNamed, so they must match
    // the registered names exactly, including endings such as ", settled file".
    const char* pattern;
    const char* variant;
    std::size_t count;
};

// TargetResult keeps a pointer to this type, through which WriteTargets reads the text, limit and
// bound.
struct Target {
    const char* text;
    // Only printed. The verdict compares with bound, so the two must be changed together.
    const char* limit;
    double bound;
    Side measured;
    Side reference;
};

namespace {

const std::vector<Target>& Targets() {
    // Built once and kept until the program ends, so pointers to its elements stay valid in the
    // results.
    static const std::vector<Target> targets = {
        {"full walk of 1,000 profiles against one listing call",
         "≤ 5×",
         kMaxWalkToListing,
         {"full walk", "library", 1000},
         {"listing", "library", 1000}},
        {"full walk of 4,000 profiles against that of 1,000",
         "≤ 6×",
         kMaxWalkGrowthFor4x,
         {"full walk", "library", 4000},
         {"full walk", "library", 1000}},
        {"one value from each of 1,000 profiles against one listing call",
         "≤ 10×",
         kMaxValuesToListing,
         {"read-every-value", "library", 1000},
         {"listing", "library", 1000}},
        {"full walk of 1,000 profiles of a settled file against one listing call",
         "≤ 5×",
         kMaxWalkToListing,
         {"full walk, settled file", "library", 1000},
         {"listing", "library", 1000}},
        {"one value from each of 1,000 profiles of a settled file against one listing call",
         "≤ 10×",
         kMaxValuesToListing,
         {"read-every-value, settled file", "library", 1000},
         {"listing", "library", 1000}},
        {"building 1,000 devices with 1,000 calls against bare libxml2",
         "≤ 0.75×",
         kMaxBuildToBare,
         {"build-up", "library", 1000},
         {"build-up", "libxml2", 1000}},
        {"one value from each of 20,000 profiles against the same of 5,000, default settings",
         "≤ 5×",
         kMaxGrowthFor4xAtLargeFiles,
         {"read-every-value", "library", 20000},
         {"read-every-value", "library", 5000}},
        {"full walk of 20,000 profiles against that of 5,000, default settings",
         "≤ 5×",
         kMaxGrowthFor4xAtLargeFiles,
         {"full walk", "library", 20000},
         {"full walk", "library", 5000}},
    };
    return targets;
}

double TimeOneRun(const Side& side, const std::string& path) {
    const Pattern& pattern = PatternNamed(side.pattern);
    const Variant& variant = VariantNamed(pattern, side.variant);
    // Preparing the file comes before the clock starts, so its cost is in neither the ratio nor
    // the budget.
    pattern.prepare(path, side.count);
    const auto start = std::chrono::steady_clock::now();
    variant.run(path, side.count);
    return Seconds(std::chrono::steady_clock::now() - start);
}

// The two sides of a target run in pairs, one right after the other, so
// that both see the machine as it is at that moment: measured minutes
// apart, as the tables' cells are, a drift in the machine's speed would go
// into the ratio. Which side runs first alternates, and each side has a
// file of its own, so that neither run frees or finds the other's tree.
TargetResult MeasureTarget(const Target& target, const std::filesystem::path& folder,
                           double budget) {
    constexpr int kMinPairs = 9;
    constexpr int kMaxPairs = 41;
    const std::string measuredPath = (folder / "measured.xml").string();
    const std::string referencePath = (folder / "reference.xml").string();
    std::vector<double> measured, reference, ratios;
    double spent = 0;
    // At least 9 pairs run even when the budget is spent, and at most 41 even when it is not. With
    // a budget of 10 s, pairs of 2 s stop after 9 pairs (18 s), and pairs of 0.1 s stop after 41
    // (4.1 s).
    while (static_cast<int>(ratios.size()) < kMaxPairs &&
           (static_cast<int>(ratios.size()) < kMinPairs || spent < budget)) {
        double a = 0, b = 0;
        // The measured side goes first in even-numbered pairs, counting from 0. Whatever the
        // order, a belongs to the measured side and b to the reference.
        if (ratios.size() % 2 == 0) {
            a = TimeOneRun(target.measured, measuredPath);
            b = TimeOneRun(target.reference, referencePath);
        } else {
            b = TimeOneRun(target.reference, referencePath);
            a = TimeOneRun(target.measured, measuredPath);
        }
        measured.push_back(a);
        reference.push_back(b);
        ratios.push_back(a / b);
        spent += a + b;
    }
    TargetResult result;
    // The target must be an element of the static list, not a local copy, because this pointer
    // outlives the call.
    result.target = &target;
    result.measured = MedianOf(measured);
    result.reference = MedianOf(reference);
    // The quartiles come from the ratios within each pair, so they show the spread between pairs,
    // while the two medians above are taken over each side separately.
    result.lowerQuartile = QuantileOf(ratios, 0.25);
    result.upperQuartile = QuantileOf(ratios, 0.75);
    result.pairs = static_cast<int>(ratios.size());
    return result;
}

std::string Verdict(bool pass) { return pass ? "PASS" : "**MISS**"; }

}  // namespace

TargetResults MeasureTargets(const std::filesystem::path& folder, double budget,
                             const std::string& filter) {
    TargetResults results;
    for (const Target& target : Targets()) {
        // An empty filter is found in every text and so selects all targets.
        if (std::string(target.text).find(filter) == std::string::npos) continue;
        // Progress goes to the error stream and is flushed before the long measurement, so the
        // name of the running target shows at once.
        std::cerr << "target: " << target.text << " ..." << std::flush;
        results.push_back(MeasureTarget(target, folder, budget));
        const TargetResult& result = results.back();
        std::cerr << " " << FormatSeconds(result.measured) << " against "
                  << FormatSeconds(result.reference) << ", " << Format("%.2f×", result.ratio())
                  << "\n";
    }
    return results;
}

void WriteTargets(std::ostream& out, const TargetResults& results) {
    out << "### Targets for the call patterns\n\n"
           "Each target's two sides run in pairs, one right after the other (which goes first "
           "alternates), each on a file of its own; the ratio is that of the two sides' medians, "
           "beside the middle half of the pairs' own ratios. These runs are apart from those "
           "of the tables below, whose cells are measured minutes apart.\n\n"
           "| target | limit | measured | pairs: middle half | pairs | result |\n"
           "|---|---|---|---|---|---|\n";
    // The verdict rests on the ratio of the medians alone, and a ratio equal to the bound passes:
    // medians of 4 s and 1 s give 4.00×, a PASS under a bound of 5. The quartiles are shown but do
    // not affect it.
    for (const TargetResult& result : results) {
        const Target& target = *result.target;
        out << "| " << target.text << " | " << target.limit << " | "
            << Format("%.2f×", result.ratio()) << " (" << FormatSeconds(result.measured)
            << " against " << FormatSeconds(result.reference) << ") | "
            << Format("%.2f×", result.lowerQuartile) << " to "
            << Format("%.2f×", result.upperQuartile) << " | " << result.pairs << " | "
            << Verdict(result.ratio() <= target.bound) << " |\n";
    }
}

}  // namespace zevxmlul::bench::patterns
