#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "file_benchmarks.h"

namespace zevxmlul::bench {

// Keeps the time of every repetition (seconds, real time) and every error,
// by benchmark name, while printing as the console reporter does.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    using benchmark::ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override;

    const std::map<std::string, std::vector<double>>& times() const { return m_times; }
    const std::map<std::string, std::string>& errors() const { return m_errors; }

private:
    std::map<std::string, std::vector<double>> m_times;
    std::map<std::string, std::string> m_errors;
};

// The quartiles of one benchmark's repetitions, in seconds.
struct Quartiles {
    double lower = 0;
    double median = 0;
    double upper = 0;
    // The interquartile range against the median: how widely the
    // repetitions scattered.
    double spread() const { return median > 0 ? (upper - lower) / median : 0; }
};

// A ratio against its limit. Settled when it holds on the same side with
// either side anywhere between its quartiles; unsettled when only the
// medians decide.
enum class Verdict { Pass, Miss, UnsettledPass, UnsettledMiss, Unmeasured };

// Quartiles by benchmark name, with the tables and target checks built on
// them.
class Summary {
public:
    Summary(const CollectingReporter& reporter, const std::vector<PreparedFile>& files);

    // Markdown: the targets with PASS or MISS, then one table per family,
    // the growth table, the profile walk and the sorts.
    void WriteMarkdown(std::ostream& out) const;
    // One gnuplot data file per family (compact files): bytes, the floor's
    // seconds, then for each library call its seconds and those of the
    // same job in bare libxml2.
    void WritePlotData(const std::string& folder) const;

private:
    const double* median(const std::string& name) const;
    const Quartiles* quartiles(const std::string& name) const;
    // numerator / denominator against limit.
    Verdict verdictOf(const std::string& numerator, const std::string& denominator,
                      double limit) const;
    std::string timeText(const std::string& name) const;
    std::size_t bytesOf(const std::string& family, int layout, const std::string& size) const;

    void writeTargets(std::ostream& out) const;
    void writeSortTargets(std::ostream& out) const;
    void writeFamilies(std::ostream& out) const;
    void writeGrowth(std::ostream& out) const;
    void writeWalk(std::ostream& out) const;
    void writeSorts(std::ostream& out) const;

    std::map<std::string, Quartiles> m_quartiles;
    std::map<std::string, std::string> m_errors;
    const std::vector<PreparedFile>& m_files;
};

}  // namespace zevxmlul::bench
