/*
 * Turns raw benchmark times into a Markdown report and gnuplot data. CollectingReporter gathers
 * one time per repetition while the benchmarks run; Summary reduces them to quartiles once, in its
 * constructor, so it must be built after the runs have finished. The tables find their cells by
 * rebuilding benchmark names with FileBenchmarkName and SortBenchmarkName, which must match the
 * names the runs reported. A name without times shows a placeholder instead of stopping the
 * report. Ratios and worst cases come from medians, while the verdict of a cell also weighs the
 * quartiles of both sides.
 */
#include "summary.h"
#include "text_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "catalogue.h"

namespace zevxmlul::bench {

namespace {

// Compared with unrounded values. The two ratio limits are inclusive, the sort bound is strict, so
// a sort of exactly 1 s misses. The same figures stand as text in the target rows and table
// headings and must be changed together with these.
constexpr double kMaxRatioToBare = 1.15;
constexpr double kMaxGrowth = 25.0;
constexpr double kMaxSortSeconds = 1.0;

// Units are decimal and chosen before rounding: 1500000 bytes give "1.50 MB", while 999999 still
// give "1000.0 kB".
std::string FormatBytes(std::size_t bytes) {
    const double b = static_cast<double>(bytes);
    if (b < 1e6) return Format("%.1f kB", b / 1e3);
    return Format("%.2f MB", b / 1e6);
}

// Rounds for display only: 1.154 prints as "1.15×" although it is over a limit of 1.15.
std::string FormatRatio(double ratio) { return Format("%.2f×", ratio); }

std::string VerdictWord(bool pass) { return pass ? "PASS" : "**MISS**"; }

// Only a settled miss is set in bold; one that rests on the medians alone is worded more weakly.
// Unmeasured leaves the switch and gets the dash.
std::string VerdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass: return "PASS";
    case Verdict::Miss: return "**MISS**";
    case Verdict::UnsettledPass: return "PASS, unsettled";
    case Verdict::UnsettledMiss: return "MISS, unsettled";
    case Verdict::Unmeasured: break;
    }
    return "—";
}

// The value a fraction of the way through sorted values, between the two
// nearest where it falls between them.
double QuantileOf(const std::vector<double>& sorted, double fraction) {
    // Position counted in gaps between values, so sorted must not be empty. For {1, 2, 3, 4} and
    // 0.25, at is 0.75 and the result is 1 + 0.75 × (2 - 1) = 1.75.
    const double at = fraction * static_cast<double>(sorted.size() - 1);
    const std::size_t below = static_cast<std::size_t>(at);
    // Held at the last index, so a single value is its own neighbour and all three quartiles equal
    // it.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (at - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

// Takes a copy because it sorts, which leaves the reporter's times in run order. Needs at least
// one value; the Summary constructor skips empty lists.
Quartiles QuartilesOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {QuantileOf(values, 0.25), QuantileOf(values, 0.5), QuantileOf(values, 0.75)};
}

std::string FormatSpread(const Quartiles* quartiles) {
    return quartiles ? Format("%.0f %%", 100.0 * quartiles->spread()) : "—";
}

// Counts trailing zeros, so the label is exact only for powers of ten: 1000 gives "10^3", but 2000
// would give the same.
std::string Power(std::size_t count) {
    int exponent = 0;
    for (std::size_t c = count; c >= 10 && c % 10 == 0; c /= 10) ++exponent;
    return "10^" + std::to_string(exponent);
}

// The worst case seen against one target.
struct Worst {
    // Below any ratio or time that can be offered, so a negative value after the loops means that
    // nothing was measured. On a tie the place offered first stays.
    double value = -1.0;
    std::string where;
    void offer(double candidate, const std::string& place) {
        if (candidate > value) {
            value = candidate;
            where = place;
        }
    }
};

// One row of the targets table; a target not measured shows no verdict.
void TargetRow(std::ostream& out, const std::string& target, const std::string& limit,
               const Worst& worst, const std::string& shown, bool pass) {
    // Callers compute shown and pass even when nothing was offered, and then hold text such as
    // "-1.00×" and a pass. The tests on worst.value keep both out of the table.
    out << "| " << target << " | " << limit << " | " << (worst.value < 0 ? "—" : shown) << " | "
        << (worst.value < 0 ? "not measured" : worst.where) << " | "
        << (worst.value < 0 ? "—" : VerdictWord(pass)) << " |\n";
}

std::string Place(const Call& call, Layout layout, const std::string& size) {
    return std::string(call.library) + ", " + LayoutName(layout) + " " + size;
}

}  // namespace

// Files runs under the function name alone, without suffixes such as the repetition count, so the
// repetitions of one benchmark collect in one list.
void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        const std::string name = run.run_name.function_name;
        if (run.error_occurred) {
            // A later error of the same benchmark replaces the earlier one, so one message per
            // name is reported.
            m_errors[name] = run.error_message;
        } else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
            // The accumulated time covers all iterations of a repetition: 2 s over 100 iterations
            // is stored as 0.02 s. Aggregate runs such as the mean are passed over, since they
            // would count as extra repetitions and distort the quartiles.
            m_times[name].push_back(run.real_accumulated_time /
                                    static_cast<double>(run.iterations));
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

// Errors are copied but the files are held by reference, so the vector must outlive the Summary.
// One error drops a benchmark altogether, even if other repetitions were timed, so its cells read
// "error" and it enters no ratio.
Summary::Summary(const CollectingReporter& reporter, const std::vector<PreparedFile>& files)
    : m_errors(reporter.errors()), m_files(files) {
    for (const auto& [name, times] : reporter.times())
        if (!times.empty() && m_errors.count(name) == 0) m_quartiles[name] = QuartilesOf(times);
}

// The pointer leads into m_quartiles, which is not changed after construction, so it stays valid
// as long as the Summary does. Null means no usable times.
const Quartiles* Summary::quartiles(const std::string& name) const {
    const auto found = m_quartiles.find(name);
    return found != m_quartiles.end() ? &found->second : nullptr;
}

const double* Summary::median(const std::string& name) const {
    const Quartiles* found = quartiles(name);
    return found ? &found->median : nullptr;
}

Verdict Summary::verdictOf(const std::string& numerator, const std::string& denominator,
                           double limit) const {
    const Quartiles* top = quartiles(numerator);
    const Quartiles* bottom = quartiles(denominator);
    // The quartiles are in rising order, so a positive lower one also rules out a zero divisor in
    // the two divisions by upper and median below.
    if (!top || !bottom || bottom->lower <= 0) return Verdict::Unmeasured;
    // The least favourable pairing: slowest quartile above, fastest below. If even that is within
    // the limit, scatter cannot turn the pass into a miss. The next line tests the most favourable
    // pairing in the same way.
    if (top->upper / bottom->lower <= limit) return Verdict::Pass;
    if (top->lower / bottom->upper > limit) return Verdict::Miss;
    // Reached when the quartiles disagree. With 1.0, 1.1, 1.3 over 0.9, 1.0, 1.1 and a limit of
    // 1.15, the extremes are 1.44 and 0.91, and the median ratio of 1.10 makes it an unsettled
    // pass.
    return top->median / bottom->median <= limit ? Verdict::UnsettledPass : Verdict::UnsettledMiss;
}

std::string Summary::timeText(const std::string& name) const {
    if (const double* seconds = median(name)) return FormatSeconds(*seconds);
    return m_errors.count(name) != 0 ? "error" : "—";
}

// Returns the size of the first file that matches all three keys, or 0 when none does, which the
// tables show as "0.0 kB".
std::size_t Summary::bytesOf(const std::string& family, int layout, const std::string& size) const {
    for (const PreparedFile& file : m_files)
        if (file.family == family && static_cast<int>(file.layout) == layout && file.size == size)
            return file.original.size();
    return 0;
}

void Summary::WriteMarkdown(std::ostream& out) const {
    writeTargets(out);
    writeFamilies(out);
    writeGrowth(out);
    writeWalk(out);
    writeSorts(out);
    if (!m_errors.empty()) {
        out << "\n### Benchmarks that failed\n\n";
        for (const auto& [name, error] : m_errors) out << "- `" << name << "`: " << error << "\n";
    }
}

// Walks every family, call, layout and size once, keeping the worst ratio, the worst growth and a
// count of verdicts. The target rows are judged on the worst median ratio; the counts below them
// show how firm the single cells are.
void Summary::writeTargets(std::ostream& out) const {
    Worst ratio;
    Worst growth;
    std::map<Verdict, int> verdicts;
    for (const Family& family : Families()) {
        for (const Call& call : family.calls) {
            for (Layout layout : Layouts()) {
                for (const SizeClass& size : SizeClasses()) {
                    const std::string libraryName =
                        FileBenchmarkName(family.name, layout, size.label, call.library);
                    const std::string bareName =
                        FileBenchmarkName(family.name, layout, size.label, call.bare);
                    const double* library = median(libraryName);
                    const double* bare = median(bareName);
                    if (library && bare) {
                        ratio.offer(*library / *bare, Place(call, layout, size.label));
                        // Counted only where both medians exist, so cells that failed or did not
                        // run are left out of the totals.
                        ++verdicts[verdictOf(libraryName, bareName, kMaxRatioToBare)];
                    }
                }
                // The two labels must be spelled as in SizeClasses(); another spelling finds no
                // median, and growth would read as not measured.
                const double* small =
                    median(FileBenchmarkName(family.name, layout, "1MB", call.library));
                const double* large =
                    median(FileBenchmarkName(family.name, layout, "20MB", call.library));
                if (small && large)
                    growth.offer(*large / *small, Place(call, layout, "1MB → 20MB"));
            }
        }
    }
    // The profile walk competes for the worst ratio too, but it is not added to the verdict
    // counts.
    for (Layout layout : Layouts()) {
        const Call& call = WalkCall();
        const double* library =
            median(FileBenchmarkName(kWalkFamily, layout, kWalkSize, call.library));
        const double* bare = median(FileBenchmarkName(kWalkFamily, layout, kWalkSize, call.bare));
        if (library && bare) ratio.offer(*library / *bare, Place(call, layout, kWalkSize));
    }

    out << "### Targets\n\n| target | limit | worst measured | where | result "
           "|\n|---|---|---|---|---|\n";
    TargetRow(out, "library call against the same job in bare libxml2", "≤ 1.15×", ratio,
              FormatRatio(ratio.value), ratio.value <= kMaxRatioToBare);
    TargetRow(out, "growth of a library call from 1 MB to 20 MB files", "≤ 25×", growth,
              FormatRatio(growth.value), growth.value <= kMaxGrowth);

    writeSortTargets(out);

    // Medians alone hide a disturbed run: how many cells the scatter of
    // their repetitions leaves undecided says how far to trust the worst.
    out << "\nLibrary calls against bare libxml2, cell by cell: " << verdicts[Verdict::Pass]
        << " pass and " << verdicts[Verdict::Miss]
        << " miss however each side is taken between its quartiles; "
        << verdicts[Verdict::UnsettledPass] << " more pass and " << verdicts[Verdict::UnsettledMiss]
        << " more miss at the medians only, unsettled in this run. Spread: the interquartile "
           "range of a cell's repetitions over their median.\n";
}

// The sorts of the largest size against their bound of a second.
void Summary::writeSortTargets(std::ostream& out) const {
    // Takes the last entry as the largest, so SortSizes() must be in rising order and not empty.
    const std::size_t largest = SortSizes().back();
    // The shell sort is looked up under the first type count only, as in writeSorts; the grouped
    // sort gets a row for each type count.
    std::vector<std::pair<std::string, std::string>> sorts = {
        {std::string(kShellSort) + ", " + Power(largest) + " records",
         SortBenchmarkName(largest, kShellSort, TypeCounts().front())}};
    for (std::size_t types : TypeCounts())
        sorts.emplace_back(std::string(kGroupedSort) + ", " + Power(largest) + " records, " +
                               Power(types) + " types",
                           SortBenchmarkName(largest, kGroupedSort, types));
    for (const auto& [label, name] : sorts) {
        // A fresh Worst per row, offered at most one time, serves only to give TargetRow its "not
        // measured" state.
        Worst seconds;
        if (const double* s = median(name)) seconds.offer(*s, "");
        TargetRow(out, label, "< 1 s", seconds, FormatSeconds(seconds.value),
                  seconds.value < kMaxSortSeconds);
    }
}

void Summary::writeFamilies(std::ostream& out) const {
    for (const Family& family : Families()) {
        out << "\n### " << family.title << "\n\n"
            << "| call | layout | size | file | library | bare libxml2 | × bare | spread, library "
               "/ bare | floor | × floor | ≤ 1.15× bare |\n"
            << "|---|---|---|---|---|---|---|---|---|---|---|\n";
        for (const Call& call : family.calls) {
            for (Layout layout : Layouts()) {
                for (const SizeClass& size : SizeClasses()) {
                    // Binds the family, layout and size of the row, so that the library, bare and
                    // floor cells differ only in the job.
                    const auto name = [&](const char* job) {
                        return FileBenchmarkName(family.name, layout, size.label, job);
                    };
                    const double* library = median(name(call.library));
                    const double* bare = median(name(call.bare));
                    const double* floor = median(name(kFloor));
                    out << "| `" << call.library << "` | " << LayoutName(layout) << " | "
                        << size.label << " | "
                        << FormatBytes(bytesOf(family.name, static_cast<int>(layout), size.label))
                        << " | " << timeText(name(call.library)) << " | "
                        << timeText(name(call.bare)) << " | "
                        << (library && bare ? FormatRatio(*library / *bare) : "—") << " | "
                        << FormatSpread(quartiles(name(call.library))) << " / "
                        << FormatSpread(quartiles(name(call.bare))) << " | "
                        << timeText(name(kFloor)) << " | "
                        << (library && floor ? FormatRatio(*library / *floor) : "—") << " | "
                        << VerdictText(
                               verdictOf(name(call.library), name(call.bare), kMaxRatioToBare))
                        << " |\n";
                }
            }
        }
        // The last call is recognised by its address, so the loop must bind by reference; a copy
        // would never match and the list would not end in a full stop.
        out << "\nJobs: ";
        for (const Call& call : family.calls)
            out << "`" << call.library << "`: " << call.job
                << (&call == &family.calls.back() ? ".\n" : "; ");
    }
}

void Summary::writeGrowth(std::ostream& out) const {
    out << "\n### Growth with file size (1 MB → 20 MB files)\n\n"
        << "| call | layout | size ratio | library 1 MB | library 20 MB | library × | bare × | ≤ "
           "25× |\n"
        << "|---|---|---|---|---|---|---|---|\n";
    for (const Family& family : Families()) {
        for (const Call& call : family.calls) {
            for (Layout layout : Layouts()) {
                const auto name = [&](const char* size, const char* job) {
                    return FileBenchmarkName(family.name, layout, size, job);
                };
                const double* small = median(name("1MB", call.library));
                const double* large = median(name("20MB", call.library));
                const double* bareSmall = median(name("1MB", call.bare));
                const double* bareLarge = median(name("20MB", call.bare));
                // Taken from the actual file sizes, to read the growth against: a call linear in
                // file size grows by about this factor, and the limit of 25 leaves some room above
                // 20.
                const double sizeRatio =
                    static_cast<double>(bytesOf(family.name, static_cast<int>(layout), "20MB")) /
                    static_cast<double>(bytesOf(family.name, static_cast<int>(layout), "1MB"));
                out << "| `" << call.library << "` | " << LayoutName(layout) << " | "
                    << FormatRatio(sizeRatio) << " | " << timeText(name("1MB", call.library))
                    << " | " << timeText(name("20MB", call.library)) << " | "
                    << (small && large ? FormatRatio(*large / *small) : "—") << " | "
                    << (bareSmall && bareLarge ? FormatRatio(*bareLarge / *bareSmall) : "—")
                    << " | "
                    << VerdictText(verdictOf(name("20MB", call.library), name("1MB", call.library),
                                             kMaxGrowth))
                    << " |\n";
            }
        }
    }
}

void Summary::writeWalk(std::ostream& out) const {
    const Call& call = WalkCall();
    out << "\n### Profile walk (`" << call.library << "`, " << kWalkProfiles << " profiles, "
        << "one call and one file load per step)\n\n"
        << "| layout | file | library walk | bare libxml2 walk | × bare | library per step | floor "
           "| step × floor | ≤ 1.15× bare |\n"
        << "|---|---|---|---|---|---|---|---|---|\n";
    for (Layout layout : Layouts()) {
        const auto name = [&](const char* job) {
            return FileBenchmarkName(kWalkFamily, layout, kWalkSize, job);
        };
        const double* library = median(name(call.library));
        const double* bare = median(name(call.bare));
        const double* floor = median(name(kFloor));
        // Spreads the walk evenly over its profiles, because the floor is set against one step and
        // not the whole walk. A walk of 2 s over 100 profiles is 20 ms a step, or 2.00× a floor of
        // 10 ms.
        const double steps = static_cast<double>(kWalkProfiles);
        out << "| " << LayoutName(layout) << " | "
            << FormatBytes(bytesOf(kWalkFamily, static_cast<int>(layout), kWalkSize)) << " | "
            << timeText(name(call.library)) << " | " << timeText(name(call.bare)) << " | "
            << (library && bare ? FormatRatio(*library / *bare) : "—") << " | "
            << (library ? FormatSeconds(*library / steps) : "—") << " | " << timeText(name(kFloor))
            << " | " << (library && floor ? FormatRatio(*library / steps / *floor) : "—") << " | "
            << VerdictText(verdictOf(name(call.library), name(call.bare), kMaxRatioToBare))
            << " |\n";
    }
}

void Summary::writeSorts(std::ostream& out) const {
    out << "\n### Sorting record lists\n\n"
        << "Shuffled distinct sequence numbers, file names of 25 characters, types spread at "
           "random.\n\n"
        << "| records | std::sort | `" << kShellSort << "` | × std::sort";
    for (std::size_t types : TypeCounts())
        out << " | `" << kGroupedSort << "`, " << Power(types) << " types";
    // Four fixed columns, then one for each type count; heading, separator and rows must agree on
    // this number or the Markdown table breaks.
    out << " |\n|---|---|---|---";
    for (std::size_t i = 0; i < TypeCounts().size(); ++i) out << "|---";
    out << "|\n";
    for (std::size_t count : SortSizes()) {
        const std::string reference = SortBenchmarkName(count, kStdSort, TypeCounts().front());
        const std::string shell = SortBenchmarkName(count, kShellSort, TypeCounts().front());
        const double* a = median(reference);
        const double* b = median(shell);
        out << "| " << Power(count) << " | " << timeText(reference) << " | " << timeText(shell)
            << " | " << (a && b ? FormatRatio(*b / *a) : "—");
        // A cell is left blank where there are more types than records, which sets it apart from
        // the dash of a benchmark without a result.
        for (std::size_t types : TypeCounts())
            out << " | "
                << (types > count ? "" : timeText(SortBenchmarkName(count, kGroupedSort, types)));
        out << " |\n";
    }
}

// Replaces existing files of the same names, but does not create the folder, so a missing one ends
// in the exception.
void Summary::WritePlotData(const std::string& folder) const {
    for (const Family& family : Families()) {
        const std::string path = folder + "/plot-" + family.name + ".dat";
        std::ofstream out(path);
        if (!out) throw std::runtime_error("cannot write " + path);
        out << "\"bytes\" \"floor: read + atomic write\"";
        for (const Call& call : family.calls)
            out << " \"" << call.library << "\" \"bare libxml2, same job\"";
        out << "\n";
        for (const SizeClass& size : SizeClasses()) {
            // Writes plain seconds without a unit, since gnuplot reads the columns as numbers. NaN
            // holds the place of a missing time, so later columns do not shift.
            const auto value = [&](const char* job) {
                const double* seconds =
                    median(FileBenchmarkName(family.name, Layout::Compact, size.label, job));
                return seconds ? Format("%.6g", *seconds) : std::string("NaN");
            };
            out << bytesOf(family.name, static_cast<int>(Layout::Compact), size.label) << " "
                << value(kFloor);
            for (const Call& call : family.calls)
                out << " " << value(call.library) << " " << value(call.bare);
            out << "\n";
        }
    }
}

}  // namespace zevxmlul::bench
