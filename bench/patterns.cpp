// Call patterns as host programs make them: many calls on one file, each a
// whole library call. Every pattern is timed beside the same pattern written
// directly with libxml2 (xmlReadFile on every call, as a host would) and with
// pugixml (the in-memory peer), at several record counts, with the growth
// exponent between counts.
//
//   build-up         N x DIR_createDevice on a directory that starts empty
//   read-every-value N x SJP_GetValueFromFile, one per profile
//   full walk        SJP_NextDestination from status 44 until it reports 55
//
// The profile patterns run again on a file left alone for a tenth of a second
// first, whose stamp the library's cache can trust without reading the file.
//
// The reference is one listing call (SJP_GetAllDestinationsFromFile) on the
// same file. The targets are measured first, each by its two sides run in
// alternating pairs (see MeasureTarget). Options:
//   --results-md=PATH   write the tables (Markdown) to PATH
//   --counts=A,B,...    record counts (default 100,1000,4000,5000)
//   --budget=SECONDS    time budget of one cell (default 20): repetitions stop
//                       once it is spent, and a cell whose single run is
//                       predicted (from the smaller counts) to exceed it is
//                       skipped and marked so
//                       (a target's too: pairs stop once its runs have spent it)
//   --plot-data=FOLDER  write patterns.dat for the plot
//   --targets-only      measure the targets and leave the tables out
//   --target=TEXT       measure only the targets whose text holds TEXT

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bare_dom.h"
#include "call_patterns.h"
#include "pattern_targets.h"
#include "quantiles.h"
#include "text_format.h"
#include "work_folder.h"

namespace {

using namespace zevxmlul::bench;
using namespace zevxmlul::bench::patterns;

// ---------------------------------------------------------------------------
// Timing
// ---------------------------------------------------------------------------

struct Options {
    std::string resultsMarkdown;
    std::string plotFolder;
    std::vector<std::size_t> counts{100, 1000, 4000, 5000};
    double budget = 20.0;
    bool targetsOnly = false;
    std::string targetFilter;  // measure only targets whose text holds it
};

struct Cell {
    // Empty for a skipped cell, which then has a note; a cell that was measured has a median and
    // no note.
    std::optional<double> median;  // seconds
    int repetitions = 0;
    std::string note;  // why there is no figure
};

// Predicts the time at count from the two largest smaller counts measured.
std::optional<double> Predict(const std::map<std::size_t, Cell>& row, std::size_t count) {
    std::vector<std::pair<std::size_t, double>> known;
    for (const auto& [n, cell] : row)
        if (n < count && cell.median) known.emplace_back(n, *cell.median);
    if (known.empty()) return std::nullopt;
    const auto [n1, t1] = known.back();
    double exponent = 1.0;  // one point: assume linear, the kindest guess
    if (known.size() >= 2) {
        const auto [n0, t0] = known[known.size() - 2];
        exponent = std::max(
            1.0, std::log(t1 / t0) / std::log(static_cast<double>(n1) / static_cast<double>(n0)));
    }
    return t1 * std::pow(static_cast<double>(count) / static_cast<double>(n1), exponent);
}

// Runs of all variants of one pattern at one count are interleaved, so that
// the variants see the same machine.
std::map<std::string, Cell> Measure(
    const Pattern& pattern, std::size_t count, const std::string& path,
    const std::map<std::string, std::map<std::size_t, Cell>>& earlier, double budget) {
    constexpr int kMinRepetitions = 3;
    constexpr int kMaxRepetitions = 15;
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, Cell> cells;
    std::map<std::string, double> spent;
    std::vector<const Variant*> active;
    for (const Variant& variant : pattern.variants) {
        const auto row = earlier.find(variant.name);
        const std::optional<double> guess =
            row != earlier.end() ? Predict(row->second, count) : std::optional<double>();
        if (guess && *guess > budget) {
            char note[96];
            std::snprintf(note, sizeof note, "skipped: one run would take about %.0f s", *guess);
            cells[variant.name].note = note;
        } else {
            active.push_back(&variant);
        }
    }
    for (int repetition = 0; repetition < kMaxRepetitions && !active.empty(); ++repetition) {
        std::vector<const Variant*> still;
        for (const Variant* variant : active) {
            pattern.prepare(path, count);
            const auto start = std::chrono::steady_clock::now();
            variant->run(path, count);
            const double elapsed = Seconds(std::chrono::steady_clock::now() - start);
            times[variant->name].push_back(elapsed);
            spent[variant->name] += elapsed;
            if (repetition + 1 < kMinRepetitions || spent[variant->name] < budget)
                still.push_back(variant);
        }
        active = std::move(still);
    }
    for (const auto& [name, values] : times) {
        cells[name].median = MedianOf(values);
        cells[name].repetitions = static_cast<int>(values.size());
    }
    return cells;
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------

std::string FormatCount(std::size_t n) {
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}

// Results by pattern, variant and count.
using Results = std::map<std::string, std::map<std::string, std::map<std::size_t, Cell>>>;

const double* MedianAt(const Results& results, const char* pattern, const char* variant,
                       std::size_t count) {
    const auto p = results.find(pattern);
    if (p == results.end()) return nullptr;
    const auto v = p->second.find(variant);
    if (v == p->second.end()) return nullptr;
    const auto c = v->second.find(count);
    return c != v->second.end() && c->second.median ? &*c->second.median : nullptr;
}

void WritePattern(std::ostream& out, const Pattern& pattern, const Results& results,
                  const std::vector<std::size_t>& counts) {
    out << "\n### " << pattern.name << ": " << pattern.description << "\n\n| N |";
    for (const Variant& variant : pattern.variants) out << " " << variant.name << " |";
    for (std::size_t i = 1; i < pattern.variants.size(); ++i)
        out << " library × " << pattern.variants[i].name << " |";
    out << "\n|---|";
    for (std::size_t i = 0; i < 2 * pattern.variants.size() - 1; ++i) out << "---|";
    out << "\n";
    const auto& byVariant = results.at(pattern.name);
    for (std::size_t count : counts) {
        out << "| " << FormatCount(count) << " |";
        for (const Variant& variant : pattern.variants) {
            const Cell& cell = byVariant.at(variant.name).at(count);
            out << " " << (cell.median ? FormatSeconds(*cell.median) : cell.note) << " |";
        }
        const double* library = MedianAt(results, pattern.name, "library", count);
        for (std::size_t i = 1; i < pattern.variants.size(); ++i) {
            const double* other = MedianAt(results, pattern.name, pattern.variants[i].name, count);
            out << " " << (library && other ? Format("%.2f×", *library / *other) : "—") << " |";
        }
        out << "\n";
    }
    // Growth exponents: t ~ N^k between successive counts.
    out << "\nGrowth exponent k (time ∝ N^k):";
    for (const Variant& variant : pattern.variants) {
        out << " " << variant.name;
        bool first = true;
        for (std::size_t i = 1; i < counts.size(); ++i) {
            const double* a = MedianAt(results, pattern.name, variant.name, counts[i - 1]);
            const double* b = MedianAt(results, pattern.name, variant.name, counts[i]);
            if (!a || !b) continue;
            out << (first ? " " : ", ") << FormatCount(counts[i - 1]) << "→"
                << FormatCount(counts[i]) << " "
                << Format("%.2f", std::log(*b / *a) / std::log(static_cast<double>(counts[i]) /
                                                               static_cast<double>(counts[i - 1])));
            first = false;
        }
        out << (first ? " —" : "") << ";";
    }
    out << "\n";
}

void WriteMarkdown(std::ostream& out, const TargetResults& targets, const Results& results,
                   const Options& options) {
    WriteTargets(out, targets);
    for (const Pattern& pattern : Patterns())
        if (results.count(pattern.name) != 0) WritePattern(out, pattern, results, options.counts);
}

void WritePlotData(const std::string& folder, const Results& results, const Options& options) {
    const std::string path = folder + "/patterns.dat";
    std::ofstream out(path);
    out << "\"N\"";
    for (const Pattern& pattern : Patterns())
        for (const Variant& variant : pattern.variants)
            out << " \"" << pattern.name << ", " << variant.name << "\"";
    out << "\n";
    for (std::size_t count : options.counts) {
        out << count;
        for (const Pattern& pattern : Patterns())
            for (const Variant& variant : pattern.variants) {
                const double* s = MedianAt(results, pattern.name, variant.name, count);
                out << " " << (s ? Format("%.6g", *s) : std::string("NaN"));
            }
        out << "\n";
    }
    if (!out) throw std::runtime_error("cannot write " + path);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&](const char* prefix) -> std::optional<std::string> {
            if (argument.rfind(prefix, 0) != 0) return std::nullopt;
            return argument.substr(std::strlen(prefix));
        };
        if (const auto md = value("--results-md=")) {
            options.resultsMarkdown = *md;
        } else if (const auto plot = value("--plot-data=")) {
            options.plotFolder = *plot;
        } else if (const auto budget = value("--budget=")) {
            options.budget = std::stod(*budget);
        } else if (const auto filter = value("--target=")) {
            options.targetFilter = *filter;
        } else if (argument == "--targets-only") {
            options.targetsOnly = true;
        } else if (const auto counts = value("--counts=")) {
            options.counts.clear();
            for (const std::string& item : CommaSeparated(*counts))
                options.counts.push_back(std::stoul(item));
            std::sort(options.counts.begin(), options.counts.end());
        } else {
            throw std::runtime_error("unknown option " + argument);
        }
    }
    return options;
}

Results MeasureTables(const std::string& path, const Options& options) {
    Results results;
    for (const Pattern& pattern : Patterns()) {
        auto& byVariant = results[pattern.name];
        for (std::size_t count : options.counts) {
            std::cerr << pattern.name << ", N = " << count << " ..." << std::flush;
            for (auto& [variant, cell] : Measure(pattern, count, path, byVariant, options.budget)) {
                byVariant[variant][count] = cell;
                std::cerr << " " << variant << " "
                          << (cell.median ? FormatSeconds(*cell.median) : cell.note);
            }
            std::cerr << "\n";
        }
    }
    return results;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder;
    try {
        const Options options = ParseOptions(argc, argv);
        bare::Initialise();
        folder = MakeWorkFolder("patterns");
        const std::string path = (folder / "pattern.xml").string();
        const TargetResults targets = MeasureTargets(folder, options.budget, options.targetFilter);
        Results results;
        if (!options.targetsOnly) results = MeasureTables(path, options);
        WriteMarkdown(std::cout, targets, results, options);
        if (!options.resultsMarkdown.empty()) {
            std::ofstream out(options.resultsMarkdown);
            WriteMarkdown(out, targets, results, options);
            if (!out) throw std::runtime_error("cannot write " + options.resultsMarkdown);
        }
        if (!options.plotFolder.empty() && !options.targetsOnly)
            WritePlotData(options.plotFolder, results, options);
    } catch (const std::exception& error) {
        std::cerr << "patterns benchmark failed: " << error.what() << "\n";
        if (!folder.empty()) std::filesystem::remove_all(folder);
        return 1;
    }
    std::filesystem::remove_all(folder);
    return 0;
}
