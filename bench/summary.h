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

// Medians by benchmark name, with the tables and target checks built on them.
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
    std::string timeText(const std::string& name) const;
    std::size_t bytesOf(const std::string& family, int layout, const std::string& size) const;

    void writeTargets(std::ostream& out) const;
    void writeFamilies(std::ostream& out) const;
    void writeGrowth(std::ostream& out) const;
    void writeWalk(std::ostream& out) const;
    void writeSorts(std::ostream& out) const;

    std::map<std::string, double> m_medians;
    std::map<std::string, std::string> m_errors;
    const std::vector<PreparedFile>& m_files;
};

}  // namespace zevxmlul::bench
