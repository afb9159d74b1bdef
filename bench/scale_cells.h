#pragma once

// The cells of the scale benchmark (one figure of a table each) and the
// rounds that run them.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scale_options.h"
#include "scale_profiles.h"

namespace zevxmlul::bench::scale {

// One figure of a table: calls per second of a number of workers, or the
// seconds of a whole pattern at a number of profiles.
struct Cell {
    std::string table;
    std::string series;
    std::size_t row;  // workers or profiles
    std::function<double()> measure;
    std::vector<double> figures;

    std::string Name() const;
    std::optional<double> Median() const;
};

// Every cell's median, by its name.
using Medians = std::map<std::string, double>;

// Every cell's figures, one a round, in the order of the rounds.
using Figures = std::map<std::string, std::vector<double>>;

// The tables' names are in no column's name ("reads" would be in
// "threads"), so that --cells can choose a table.
std::string ReadTable(const ProfileFiles& files);
constexpr const char* kWriteTable = "writers";
constexpr std::size_t kEditedFileBytes = 10000;

// Every cell of the run, in the order a round runs them.
std::vector<Cell> AllCells(const std::vector<ProfileFiles>& readSets, const std::string& edited,
                           const std::string& database, const std::filesystem::path& folder,
                           const Options& options);

// Runs every cell once a round, forwards and backwards in turn, adding
// each run's figure to the cell's figures.
void RunRounds(std::vector<Cell*>& cells, int rounds);

}  // namespace zevxmlul::bench::scale
