// What a busy host gets on one machine: calls per second of many callers at
// once, as threads of one process and as processes, beside SQLite.
//
//   reads    SJP_GetValueFromFile, every worker on one file, and each worker
//            on a file of its own (16 files), for a small and a large
//            profile file
//   writes   SJP_ModifyXMLFile on one profile file of about 10 kB, each
//            worker setting a key of its own profile; beside it SQLite in
//            WAL mode with synchronous=FULL, one small insert per
//            transaction, from as many workers
//   patterns one value from each profile (read-all) and a full walk
//            (SJP_NextDestination) at 5,000 and 20,000 profiles, default
//            settings
//
// Every cell runs once a round; the rounds run the cells forwards and
// backwards in turn, so that a drift of the machine falls on all of them,
// and a cell's figure is the median of its rounds. A target is a ratio of
// two cells, taken within each round; its figure is the median of the
// rounds' ratios.
//
//   --results-md=PATH   write the tables (Markdown) to PATH
//   --plot-data=FOLDER  write scale-*.dat for bench/scale.gp
//   --rounds=N          rounds (default 7)
//   --seconds=S         span of one cell's calls (default 0.5)
//   --workers=A,B,...   worker counts (default 1,2,4,8,16)
//   --cells=TEXT        only the cells whose name holds TEXT: a cell's name
//                       is its table (readers, small file; readers, large
//                       file; writers; patterns), its column and its row,
//                       e.g. --cells="writers" or
//                       --cells="readers, small file, threads, one file, 16"
// A missed target is reported in the table, not by the exit code.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "documents.h"
#include "scale_cells.h"
#include "scale_options.h"
#include "scale_profiles.h"
#include "scale_report.h"
#include "scale_sqlite.h"
#include "text_format.h"
#include "work_folder.h"

namespace {

using namespace zevxmlul::bench;
using namespace zevxmlul::bench::scale;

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
        } else if (const auto rounds = value("--rounds=")) {
            options.rounds = std::max(1, std::stoi(*rounds));
        } else if (const auto seconds = value("--seconds=")) {
            options.seconds = std::stod(*seconds);
        } else if (const auto cells = value("--cells=")) {
            options.cells = *cells;
        } else if (const auto workers = value("--workers=")) {
            options.workers.clear();
            for (const std::string& item : CommaSeparated(*workers))
                options.workers.push_back(std::max(1, std::stoi(item)));
            std::sort(options.workers.begin(), options.workers.end());
        } else {
            throw std::runtime_error("unknown option " + argument);
        }
    }
    return options;
}

void Run(const Options& options, const std::filesystem::path& folder) {
    const std::vector<ProfileFiles> readSets{WriteProfileFiles(folder, "small file", 10000),
                                             WriteProfileFiles(folder, "large file", 1000000)};
    const Document edited = ProfilesOfAbout(kEditedFileBytes);
    Require(edited.records >= static_cast<std::size_t>(options.workers.back()),
            "a profile for each writer");
    const std::string editedPath = (folder / "edited.xml").string();
    WritePlain(editedPath, edited.bytes);
    const std::string database = (folder / "anchor.sqlite").string();
    CreateSqliteDatabase(database);
    // The readers' files are settled, as a host mostly finds them.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));

    std::vector<Cell> cells = AllCells(readSets, editedPath, database, folder, options);
    std::vector<Cell*> chosen;
    for (Cell& cell : cells)
        if (cell.Name().find(options.cells) != std::string::npos) chosen.push_back(&cell);
    Load load{LoadAverage(), std::nullopt};
    RunRounds(chosen, options.rounds);
    load.atEnd = LoadAverage();

    Medians medians;
    Figures figures;
    for (const Cell* cell : chosen) {
        medians[cell->Name()] = *cell->Median();
        figures[cell->Name()] = cell->figures;
    }
    std::ostringstream markdown;
    WriteMarkdown(markdown, readSets, edited.bytes.size(), medians, figures, options, load);
    std::cout << markdown.str();
    if (!options.resultsMarkdown.empty()) {
        std::ofstream out(options.resultsMarkdown);
        out << markdown.str();
        if (!out) throw std::runtime_error("cannot write " + options.resultsMarkdown);
    }
    if (!options.plotFolder.empty()) WritePlotData(options.plotFolder, readSets, medians, options);
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder;
    try {
        const Options options = ParseOptions(argc, argv);
        folder = MakeWorkFolder("scale");
        Run(options, folder);
    } catch (const std::exception& error) {
        std::cerr << "scale benchmark failed: " << error.what() << "\n";
        if (!folder.empty()) std::filesystem::remove_all(folder);
        return 1;
    }
    std::filesystem::remove_all(folder);
    return 0;
}
