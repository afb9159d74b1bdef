// The cost of checking a file beside a plain load of it: CheckFile (the
// library's loader, its own pass for positions, the schema and the rules)
// against CXmlCursor::ReadFromFile on the same file, for each format at
// several sizes, and over a folder of many small files as `zevxmlul check`
// meets it. The two sides run in alternating pairs (load then check, check
// then load) so that a drift of the machine falls on both; the ratio is of
// their medians. The target: a check costs at most 1.5 plain loads.
//
//   --results-md=PATH   write the table (Markdown) to PATH
//   --pairs=N           pairs per cell (default 41)
//   --cells=TEXT        only the cells whose name holds TEXT, e.g.
//                       --cells="directory, 20000" (a quick look at one)
// Exits 1 when a cell misses the target.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <zevxmlul/zevxmlul.h>

#include "documents.h"

namespace {

using namespace zevxmlul;
using namespace zevxmlul::bench;
using Clock = std::chrono::steady_clock;

constexpr double kMaxCheckToLoad = 1.5;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds for one pass of body over all files.
template <class Body>
double Timed(const std::vector<std::string>& files, Body&& body) {
    const Clock::time_point start = Clock::now();
    for (const std::string& file : files) body(file);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Load(const std::string& file) {
    CXmlCursor cursor;
    if (!cursor.ReadFromFile(file.c_str())) {
        std::cerr << file << " did not load\n";
        std::exit(2);
    }
}

std::size_t g_findingsSeen = 0;

void Check(const std::string& file) { g_findingsSeen += CheckFile(file.c_str()).findings.size(); }

struct Cell {
    std::string what;
    std::size_t files;
    std::size_t bytes;  // of one file
    double load;        // median seconds per file
    double check;
    double ratio() const { return check / load; }
};

Cell Measure(const std::string& what, const std::vector<std::string>& files, int pairs) {
    std::vector<double> loads;
    std::vector<double> checks;
    Timed(files, Load);  // warm the page cache and the schema
    Timed(files, Check);
    for (int pair = 0; pair < pairs; ++pair) {
        if (pair % 2 == 0) {
            loads.push_back(Timed(files, Load));
            checks.push_back(Timed(files, Check));
        } else {
            checks.push_back(Timed(files, Check));
            loads.push_back(Timed(files, Load));
        }
    }
    const double count = static_cast<double>(files.size());
    return {what, files.size(), std::filesystem::file_size(files.front()), Median(loads) / count,
            Median(checks) / count};
}

std::string Microseconds(double seconds) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(seconds < 1e-3 ? 1 : 0);
    text << seconds * 1e6 << " µs";
    return text.str();
}

struct FileFormat {
    const char* name;
    Maker maker;
};

const std::vector<FileFormat>& FileFormats() {
    static const std::vector<FileFormat> formats{
        {"directory", &MakeDirectory}, {"print list", &MakePrintList}, {"profiles", &MakeProfiles}};
    return formats;
}

// One cell for each format at each size whose name holds `cells`, written
// into `work`.
std::vector<Cell> MeasureSizes(const std::filesystem::path& work, int pairs,
                               const std::string& cells) {
    std::vector<Cell> measured;
    for (const FileFormat& format : FileFormats()) {
        for (const std::size_t records : {std::size_t{10}, std::size_t{1000}, std::size_t{20000}}) {
            const std::string what =
                std::string(format.name) + ", " + std::to_string(records) + " records";
            if (what.find(cells) == std::string::npos) continue;
            const std::string file =
                (work / (std::string(format.name) + std::to_string(records) + ".xml")).string();
            std::ofstream(file, std::ios::binary) << format.maker(records, Layout::Indented).bytes;
            // Small files are timed in batches, so that a sample is not just
            // the clock's resolution.
            const std::size_t copies = records <= 10 ? 200 : 1;
            const std::vector<std::string> files(copies, file);
            measured.push_back(Measure(what, files, pairs));
        }
    }
    return measured;
}

constexpr const char* kFolderCell = "a folder of 2000 small files (per file)";

// A folder of many small files, each a file of its own on disk.
Cell MeasureFolder(const std::filesystem::path& work, int pairs) {
    std::vector<std::string> folder;
    for (std::size_t i = 0; i < 2000; ++i) {
        const FileFormat& format = FileFormats()[i % FileFormats().size()];
        const std::string file = (work / ("small" + std::to_string(i) + ".xml")).string();
        std::ofstream(file, std::ios::binary) << format.maker(5 + i % 20, Layout::Indented).bytes;
        folder.push_back(file);
    }
    return Measure(kFolderCell, folder, std::max(5, pairs / 4));
}

// The table of the cells and the target's verdict; `held` tells whether
// every cell kept to the target.
std::string Table(const std::vector<Cell>& cells, int pairs, bool& held) {
    std::ostringstream table;
    table << "| file | bytes | plain load | check | check / load |\n|---|---:|---:|---:|---:|\n";
    held = true;
    for (const Cell& cell : cells) {
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.2f", cell.ratio());
        table << "| " << cell.what << " | " << cell.bytes << " | " << Microseconds(cell.load)
              << " | " << Microseconds(cell.check) << " | " << ratio
              << (cell.ratio() <= kMaxCheckToLoad ? "" : " (over the target)") << " |\n";
        held = held && cell.ratio() <= kMaxCheckToLoad;
    }
    table << "\nTarget: a check costs at most " << kMaxCheckToLoad
          << " plain loads of the same file (CXmlCursor::ReadFromFile); "
          << (held ? "held" : "missed") << ". Medians of " << pairs
          << " alternating pairs per cell (the folder: fewer).\n";
    return table.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::string resultsMarkdown;
    int pairs = 41;
    std::string cells;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--results-md=", 0) == 0) {
            resultsMarkdown = argument.substr(13);
        } else if (argument.rfind("--pairs=", 0) == 0) {
            pairs = std::max(1, std::atoi(argument.c_str() + 8));
        } else if (argument.rfind("--cells=", 0) == 0) {
            cells = argument.substr(8);
        } else {
            std::cerr << "usage: zevxmlul_bench_check [--results-md=PATH] [--pairs=N] "
                         "[--cells=TEXT]\n";
            return 2;
        }
    }
    const std::filesystem::path work = std::filesystem::temp_directory_path() /
                                       ("zevxmlul-bench-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    std::vector<Cell> measured = MeasureSizes(work, pairs, cells);
    if (std::string(kFolderCell).find(cells) != std::string::npos)
        measured.push_back(MeasureFolder(work, pairs));
    std::filesystem::remove_all(work);

    bool held = true;
    const std::string table = Table(measured, pairs, held);
    std::cout << table;
    if (!resultsMarkdown.empty()) std::ofstream(resultsMarkdown) << table;
    return held ? 0 : 1;
}
