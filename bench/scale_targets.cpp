/*
 * Defines what the benchmark must reach and prints whether it did. Targets names two cells and a
 * limit for each demand, and WriteTargets finds their figures, divides them round by round and
 * passes the median and quartiles of the ratios to Verdict. The cell names are plain strings that
 * must match the recorded ones, as a name that matches nothing reads as "not measured".
 */
#include "scale_targets.h"

#include <algorithm>
#include <thread>

#include "quantiles.h"
#include "text_format.h"

namespace zevxmlul::bench::scale {

double ReaderScalingLimit() {
    // hardware_concurrency may return 0 when the count is unknown; that is treated as one core.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // 4 cores give 2.00, 16 give 8.00, and 32 still give 8.00 because the share is capped at 16.
    return 8.0 * std::min(16u, cores) / 16.0;
}

std::vector<Target> Targets(const std::vector<ProfileFiles>& readSets) {
    std::vector<Target> targets;
    const double readers = ReaderScalingLimit();
    for (const ProfileFiles& files : readSets) {
        const std::string table = ReadTable(files);
        const std::string what = " (" + files.label + ", " +
                                 Thousands(static_cast<double>(files.profiles)) + " profiles)";
        targets.push_back({"16 threads reading one file against 1 thread" + what,
                           table + ", threads, one file, 16", table + ", threads, one file, 1",
                           readers, true});
        targets.push_back({"16 threads on 16 files against 1 thread" + what,
                           table + ", threads, 16 files, 16", table + ", threads, 16 files, 1",
                           readers, true});
    }
    // A limit of 1.0 asks the library for at least as many calls per second as SQLite.
    targets.push_back({"16 threads editing one 10 kB profile file against SQLite from 16 threads",
                       std::string(kWriteTable) + ", library, threads, 16",
                       std::string(kWriteTable) + ", SQLite, threads, 16", 1.0, true});
    // Here a lower ratio is better, hence atLeast is false. Four times the profiles at a steady
    // cost each would give 4, so 5.0 leaves a quarter on top.
    targets.push_back({"one value from each of 20,000 profiles against 5,000, default settings",
                       "patterns, read-every-value, 20000", "patterns, read-every-value, 5000", 5.0,
                       false});
    targets.push_back({"full walk of 20,000 profiles against 5,000, default settings",
                       "patterns, full walk, 20000", "patterns, full walk, 5000", 5.0, false});
    return targets;
}

namespace {

// A ratio equal to the limit passes in either direction. With a limit of at least 8, a median of
// 8.3 and quartiles of 7.6 and 8.6, the lower quartile fails where the median passes, so the
// result is "PASS, unsettled".
std::string Verdict(const Target& target, double ratio, double lowest, double highest) {
    const auto holds = [&](double r) {
        return target.atLeast ? r >= target.limit : r <= target.limit;
    };
    const bool pass = holds(ratio);
    // Unsettled: the quartiles of the rounds' ratios lie on both sides of
    // the limit.
    const bool settled = holds(lowest) == pass && holds(highest) == pass;
    if (settled) return pass ? "PASS" : "**MISS**";
    return pass ? "PASS, unsettled" : "MISS, unsettled";
}

}  // namespace

// A target's ratio is taken within each round, where its two cells ran
// close together on the same machine, and the median of the rounds' ratios
// is the figure.
void WriteTargets(std::ostream& out, const std::vector<Target>& targets, const Figures& figures) {
    out << "| target | measured | quartiles | limit | verdict |\n"
           "|---|---:|---:|---:|---|\n";
    for (const Target& target : targets) {
        const std::string limit = (target.atLeast ? "≥ " : "≤ ") + Format("%.2f×", target.limit);
        out << "| " << target.text << " | ";
        const auto measured = figures.find(target.measured);
        const auto reference = figures.find(target.reference);
        if (measured == figures.end() || reference == figures.end()) {
            out << "— | — | " << limit << " | not measured |\n";
            continue;
        }
        std::vector<double> ratios;
        // Entry r of both cells must come from the same round. If one cell has fewer rounds, the
        // surplus of the other is ignored.
        for (std::size_t r = 0; r < measured->second.size() && r < reference->second.size(); ++r)
            ratios.push_back(measured->second[r] / reference->second[r]);
        // This can differ from the quotient of the medians: 10, 20, 30 against 10, 5, 20 gives
        // ratios 1, 4 and 1.5, so 1.5, while the medians 20 and 10 would give 2.
        const double ratio = patterns::MedianOf(ratios);
        const double lowest = patterns::QuantileOf(ratios, 0.25);
        const double highest = patterns::QuantileOf(ratios, 0.75);
        out << Format("%.2f×", ratio) << " | " << Format("%.2f", lowest) << "–"
            << Format("%.2f×", highest) << " | " << limit << " | "
            << Verdict(target, ratio, lowest, highest) << " |\n";
    }
}

}  // namespace zevxmlul::bench::scale
