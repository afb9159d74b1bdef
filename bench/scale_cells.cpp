/*
 * Turns the run's options into a flat list of cells and runs them in rounds, each run adding one
 * figure to its cell. AllCells only builds: the work of a cell sits in its measure closure and
 * starts when RunRounds calls it. The closures refer to the options and the read sets instead of
 * copying them, so both must stay alive and in place until the last round. Name and Median then
 * give the report its key and value.
 */
#include "scale_cells.h"

#include <algorithm>
#include <iostream>

#include "call_patterns.h"
#include "quantiles.h"
#include "scale_sqlite.h"
#include "scale_workers.h"

namespace zevxmlul::bench::scale {

// Both the text that --cells searches and the key of Medians and Figures, so no two cells may
// share one; the row is what parts "writers, library, threads, 8" from the cell for 16.
std::string Cell::Name() const { return table + ", " + series + ", " + std::to_string(row); }

// Without figures there is no median, and QuantileOf would index an empty vector. MedianOf sorts a
// copy, so figures keeps the order of the rounds.
std::optional<double> Cell::Median() const {
    if (figures.empty()) return std::nullopt;
    return patterns::MedianOf(figures);
}

std::string ReadTable(const ProfileFiles& files) { return "readers, " + files.label; }

namespace {

struct Series {
    const char* name;
    Spread spread;
    MakeWorker make;
};

void AddWorkerCells(std::vector<Cell>& cells, const std::string& table,
                    const std::vector<Series>& series, const Options& options) {
    for (const Series& one : series)
        for (int workers : options.workers)
            cells.push_back({table,
                             one.name,
                             static_cast<std::size_t>(workers),
                             [one, workers, &options] {
                                 // The loop variables are gone by the time a round gets here,
                                 // hence the copies of one and workers; options is still the
                                 // caller's object.
                                 return CallsPerSecond(one.make, workers, one.spread,
                                                       options.seconds);
                             },
                             {}});
}

// A whole pattern of the patterns benchmark, on a file of its own for each
// count so that neither count's run finds or frees the other's tree.
void AddPatternCells(std::vector<Cell>& cells, const std::filesystem::path& folder) {
    for (const char* name : {"read-every-value", "full walk"})
        for (std::size_t count : {std::size_t{5000}, std::size_t{20000}}) {
            const std::string path =
                (folder / ("pattern-" + std::to_string(count) + ".xml")).string();
            cells.push_back({"patterns",
                             name,
                             count,
                             [name, count, path] {
                                 const patterns::Pattern& pattern = patterns::PatternNamed(name);
                                 // Preparing stays ahead of the clock and is repeated every round,
                                 // as both patterns use the same path at one count. The figure is
                                 // in seconds, so lower is better, unlike the worker cells' calls
                                 // per second.
                                 pattern.prepare(path, count);
                                 const auto start = Clock::now();
                                 patterns::VariantNamed(pattern, "library").run(path, count);
                                 return patterns::Seconds(Clock::now() - start);
                             },
                             {}});
        }
}

}  // namespace

std::vector<Cell> AllCells(const std::vector<ProfileFiles>& readSets, const std::string& edited,
                           const std::string& database, const std::filesystem::path& folder,
                           const Options& options) {
    std::vector<Cell> cells;
    for (const ProfileFiles& files : readSets)
        AddWorkerCells(cells, ReadTable(files),
                       {{"threads, one file", Spread::Threads, Readers(files, true)},
                        {"processes, one file", Spread::Processes, Readers(files, true)},
                        {"threads, 16 files", Spread::Threads, Readers(files, false)},
                        {"processes, 16 files", Spread::Processes, Readers(files, false)}},
                       options);
    AddWorkerCells(cells, kWriteTable,
                   {{"library, threads", Spread::Threads, Editors(edited)},
                    {"SQLite, threads", Spread::Threads, SqliteInserters(database)},
                    {"library, processes", Spread::Processes, Editors(edited)},
                    {"SQLite, processes", Spread::Processes, SqliteInserters(database)}},
                   options);
    AddPatternCells(cells, folder);
    return cells;
}

void RunRounds(std::vector<Cell*>& cells, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        std::cerr << "round " << round + 1 << " of " << rounds << " ..." << std::flush;
        const auto run = [](Cell* cell) { cell->figures.push_back(cell->measure()); };
        // Of three cells, the first runs 1st and then 6th, the last 3rd and then 4th: the
        // positions add up to 7 for each, which evens out a steady drift over a pair of rounds.
        if (round % 2 == 0)
            std::for_each(cells.begin(), cells.end(), run);
        else
            std::for_each(cells.rbegin(), cells.rend(), run);
        std::cerr << " done\n";
    }
}

}  // namespace zevxmlul::bench::scale
