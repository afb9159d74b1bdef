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

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <zevxmlul/zevxmlul.h>

#include "call_patterns.h"
#include "documents.h"
#include "quantiles.h"
#include "scale_sqlite.h"
#include "scale_workers.h"
#include "text_format.h"

namespace {

using namespace zevxmlul;
using namespace zevxmlul::bench;
using namespace zevxmlul::bench::scale;

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

struct Options {
    std::string resultsMarkdown;
    std::string plotFolder;
    int rounds = 7;
    double seconds = 0.5;
    std::vector<int> workers{1, 2, 4, 8, 16};
    std::string cells;
};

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
            std::stringstream list(*workers);
            for (std::string item; std::getline(list, item, ',');)
                options.workers.push_back(std::max(1, std::stoi(item)));
            std::sort(options.workers.begin(), options.workers.end());
        } else {
            throw std::runtime_error("unknown option " + argument);
        }
    }
    return options;
}

// ---------------------------------------------------------------------------
// The files and the callers
// ---------------------------------------------------------------------------

constexpr int kManyFiles = 16;

void WritePlain(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A profile file as the library writes it (indented), of about `bytes`.
Document ProfilesOfAbout(std::size_t bytes) {
    std::size_t profiles = 1;
    const std::size_t one = MakeProfiles(1, Layout::Indented).bytes.size();
    const std::size_t hundred = MakeProfiles(100, Layout::Indented).bytes.size();
    const double perProfile = static_cast<double>(hundred - one) / 99.0;
    if (bytes > one)
        profiles += static_cast<std::size_t>(static_cast<double>(bytes - one) / perProfile);
    return MakeProfiles(profiles, Layout::Indented);
}

struct ProfileFiles {
    std::string label;               // "small file" or "large file"
    std::vector<std::string> paths;  // kManyFiles copies
    std::size_t profiles = 0;
    std::size_t bytes = 0;  // of one file
};

ProfileFiles WriteProfileFiles(const std::filesystem::path& folder, const std::string& label,
                               std::size_t bytes) {
    const Document document = ProfilesOfAbout(bytes);
    ProfileFiles files{label, {}, document.records, document.bytes.size()};
    for (int i = 0; i < kManyFiles; ++i) {
        std::string stem = label;
        std::replace(stem.begin(), stem.end(), ' ', '-');
        files.paths.push_back((folder / (stem + "-" + std::to_string(i) + ".xml")).string());
        WritePlain(files.paths.back(), document.bytes);
    }
    return files;
}

void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + " failed");
}

// Reads the Category of the profiles of its file in turn, each worker
// starting at a profile of its own.
class ProfileReader : public Worker {
public:
    ProfileReader(std::string path, std::size_t profiles, int index) : m_path(std::move(path)) {
        for (std::size_t i = 0; i < profiles; ++i) m_names.push_back(InternalName(i));
        m_next = static_cast<std::size_t>(index) * 7 % profiles;
    }
    void Call() override {
        CString value;
        Require(
            SJP_GetValueFromFile(m_path, m_names[m_next], "Category", value) && value == "folder",
            "SJP_GetValueFromFile");
        m_next = (m_next + 1) % m_names.size();
    }

private:
    CString m_path;
    std::vector<CString> m_names;
    std::size_t m_next = 0;
};

// Sets the description of its own profile, to one text and back, so that
// every call changes the file and the file keeps its size.
class ProfileEditor : public Worker {
public:
    ProfileEditor(std::string path, int index)
        : m_path(std::move(path)), m_name(InternalName(static_cast<std::size_t>(index))) {}
    void Call() override {
        m_flip = !m_flip;
        Require(SJP_ModifyXMLFile(m_path, m_name, "Description.all",
                                  m_flip ? "Copies jobs to folder A" : "Copies jobs to folder B") ==
                    SJP_RESULT_SUCCESS,
                "SJP_ModifyXMLFile");
    }

private:
    CString m_path;
    CString m_name;
    bool m_flip = false;
};

MakeWorker Readers(const ProfileFiles& files, bool oneFile) {
    return [&files, oneFile](int index) -> std::unique_ptr<Worker> {
        const std::size_t file = oneFile ? 0 : static_cast<std::size_t>(index % kManyFiles);
        return std::make_unique<ProfileReader>(files.paths[file], files.profiles, index);
    };
}

MakeWorker Editors(const std::string& path) {
    return [path](int index) -> std::unique_ptr<Worker> {
        return std::make_unique<ProfileEditor>(path, index);
    };
}

// ---------------------------------------------------------------------------
// Cells and rounds
// ---------------------------------------------------------------------------

// One figure of a table: calls per second of a number of workers, or the
// seconds of a whole pattern at a number of profiles.
struct Cell {
    std::string table;
    std::string series;
    std::size_t row;  // workers or profiles
    std::function<double()> measure;
    std::vector<double> figures;

    std::string Name() const { return table + ", " + series + ", " + std::to_string(row); }
    std::optional<double> Median() const {
        if (figures.empty()) return std::nullopt;
        return patterns::MedianOf(figures);
    }
};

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
                                 return CallsPerSecond(one.make, workers, one.spread,
                                                       options.seconds);
                             },
                             {}});
}

// The tables' names are in no column's name ("reads" would be in
// "threads"), so that --cells can choose a table.
std::string ReadTable(const ProfileFiles& files) { return "readers, " + files.label; }
constexpr const char* kWriteTable = "writers";
constexpr std::size_t kEditedFileBytes = 10000;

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
                                 pattern.prepare(path, count);
                                 const auto start = Clock::now();
                                 patterns::VariantNamed(pattern, "library").run(path, count);
                                 return patterns::Seconds(Clock::now() - start);
                             },
                             {}});
        }
}

void RunRounds(std::vector<Cell*>& cells, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        std::cerr << "round " << round + 1 << " of " << rounds << " ..." << std::flush;
        const auto run = [](Cell* cell) { cell->figures.push_back(cell->measure()); };
        if (round % 2 == 0)
            std::for_each(cells.begin(), cells.end(), run);
        else
            std::for_each(cells.rbegin(), cells.rend(), run);
        std::cerr << " done\n";
    }
}

// ---------------------------------------------------------------------------
// Targets
// ---------------------------------------------------------------------------

std::string Thousands(double value) {
    std::string digits = Format("%.0f", value);
    const std::size_t start = digits[0] == '-' ? 1 : 0;
    for (int i = static_cast<int>(digits.size()) - 3; i > static_cast<int>(start); i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}

struct Target {
    std::string text;
    std::string measured;   // cell name
    std::string reference;  // cell name
    double limit;
    bool atLeast;  // the ratio must reach the limit, else stay below it
};

// The reader targets ask for 8 times on 16 cores; a machine with fewer
// cores is asked for its share.
double ReaderScalingLimit() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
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
    targets.push_back({"16 threads editing one 10 kB profile file against SQLite from 16 threads",
                       std::string(kWriteTable) + ", library, threads, 16",
                       std::string(kWriteTable) + ", SQLite, threads, 16", 1.0, true});
    targets.push_back({"one value from each of 20,000 profiles against 5,000, default settings",
                       "patterns, read-every-value, 20000", "patterns, read-every-value, 5000", 5.0,
                       false});
    targets.push_back({"full walk of 20,000 profiles against 5,000, default settings",
                       "patterns, full walk, 20000", "patterns, full walk, 5000", 5.0, false});
    return targets;
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------

using Medians = std::map<std::string, double>;

// Every cell's figures, one a round, in the order of the rounds.
using Figures = std::map<std::string, std::vector<double>>;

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
        for (std::size_t r = 0; r < measured->second.size() && r < reference->second.size(); ++r)
            ratios.push_back(measured->second[r] / reference->second[r]);
        const double ratio = patterns::MedianOf(ratios);
        const double lowest = patterns::QuantileOf(ratios, 0.25);
        const double highest = patterns::QuantileOf(ratios, 0.75);
        out << Format("%.2f×", ratio) << " | " << Format("%.2f", lowest) << "–"
            << Format("%.2f×", highest) << " | " << limit << " | "
            << Verdict(target, ratio, lowest, highest) << " |\n";
    }
}

const double* MedianOf(const Medians& medians, const std::string& name) {
    const auto found = medians.find(name);
    return found != medians.end() ? &found->second : nullptr;
}

// Calls per second by worker count, each with its multiple of the 1-worker
// figure of its series.
void WriteWorkerTable(std::ostream& out, const std::string& table,
                      const std::vector<std::string>& series, const Medians& medians,
                      const Options& options) {
    out << "| workers |";
    for (const std::string& one : series) out << " " << one << " |";
    out << "\n|---:|";
    for (std::size_t i = 0; i < series.size(); ++i) out << "---:|";
    out << "\n";
    for (int workers : options.workers) {
        out << "| " << workers << " |";
        for (const std::string& one : series) {
            const std::string prefix = table + ", " + one + ", ";
            const double* figure = MedianOf(medians, prefix + std::to_string(workers));
            const double* single = MedianOf(medians, prefix + "1");
            out << " ";
            if (figure == nullptr) {
                out << "—";
            } else {
                out << Thousands(*figure);
                if (single != nullptr && workers != 1) out << Format(" (%.2f×)", *figure / *single);
            }
            out << " |";
        }
        out << "\n";
    }
}

void WriteSqliteRatios(std::ostream& out, const Medians& medians, const Options& options) {
    out << "\nThe library against SQLite with as many workers:";
    for (const char* spread : {"threads", "processes"}) {
        out << " " << spread;
        const char* separator = " ";
        for (int workers : options.workers) {
            const std::string at = std::string(spread) + ", " + std::to_string(workers);
            const double* library =
                MedianOf(medians, std::string(kWriteTable) + ", library, " + at);
            const double* sqlite = MedianOf(medians, std::string(kWriteTable) + ", SQLite, " + at);
            if (library == nullptr || sqlite == nullptr) continue;
            out << separator << workers << ": " << Format("%.2f×", *library / *sqlite);
            separator = ", ";
        }
        out << (std::strcmp(spread, "threads") == 0 ? ";" : ".\n");
    }
}

// What the machine gave this run at most: processes share nothing of the
// library, so their multiple is the ceiling the threads' targets meet on a
// machine as loaded as this one was.
void WriteProcessCeiling(std::ostream& out, const std::vector<ProfileFiles>& readSets,
                         const Medians& medians, const Options& options) {
    const std::string most = std::to_string(options.workers.back());
    std::vector<std::string> multiples;
    for (const ProfileFiles& files : readSets) {
        const std::string prefix = ReadTable(files) + ", processes, one file, ";
        const double* many = MedianOf(medians, prefix + most);
        const double* one = MedianOf(medians, prefix + "1");
        if (many != nullptr && one != nullptr)
            multiples.push_back(Format("%.2f×", *many / *one) + " (" + files.label + ")");
    }
    if (multiples.empty()) return;
    out << "\nWhat the machine gave at most in this run: " << most
        << " processes reading one file got " << multiples[0];
    for (std::size_t i = 1; i < multiples.size(); ++i) out << " and " << multiples[i];
    out << " the calls per second of 1 process.\n";
}

// The load of the machine, as /proc/loadavg gives it over the last minute.
std::optional<double> LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    if (!(in >> load)) return std::nullopt;
    return load;
}

struct Load {
    std::optional<double> atStart;
    std::optional<double> atEnd;
};

void WriteLoad(std::ostream& out, const Load& load) {
    if (!load.atStart || !load.atEnd) return;
    out << "Load average (1 minute) " << Format("%.1f", *load.atStart) << " at the start, "
        << Format("%.1f", *load.atEnd) << " at the end, on " << std::thread::hardware_concurrency()
        << " logical CPUs.\n";
}

void WritePatternTable(std::ostream& out, const Medians& medians) {
    out << "| pattern | 5,000 profiles | 20,000 profiles | 20,000 / 5,000 "
           "|\n|---|---:|---:|---:|\n";
    for (const char* name : {"read-every-value", "full walk"}) {
        const std::string prefix = std::string("patterns, ") + name + ", ";
        const double* small = MedianOf(medians, prefix + "5000");
        const double* large = MedianOf(medians, prefix + "20000");
        out << "| " << name << " | " << (small ? FormatSeconds(*small) : "—") << " | "
            << (large ? FormatSeconds(*large) : "—") << " | "
            << (small && large ? Format("%.2f×", *large / *small) : "—") << " |\n";
    }
}

const std::vector<std::string> kReadSeries{"threads, one file", "processes, one file",
                                           "threads, 16 files", "processes, 16 files"};
const std::vector<std::string> kWriteSeries{"library, threads", "library, processes",
                                            "SQLite, threads", "SQLite, processes"};

void WriteMarkdown(std::ostream& out, const std::vector<ProfileFiles>& readSets,
                   std::size_t editedBytes, const Medians& medians, const Figures& figures,
                   const Options& options, const Load& load) {
    out << "### Targets\n\n";
    WriteTargets(out, Targets(readSets), figures);
    out << "\nA target's ratio is taken within each round, between its two cells of that round; "
           "measured: the median of the rounds' ratios, with their quartiles beside it (a verdict "
           "the quartiles lie across is marked unsettled). "
           "The reader targets ask for 8× on 16 cores and scale to the cores where there are "
           "fewer: here "
        << std::thread::hardware_concurrency() << " logical CPUs, "
        << Format("%.2f×", ReaderScalingLimit()) << ".\n";
    WriteProcessCeiling(out, readSets, medians, options);
    for (const ProfileFiles& files : readSets) {
        out << "\n### Reads, " << files.label << ": SJP_GetValueFromFile, calls per second\n\n"
            << "A profile file of " << Thousands(static_cast<double>(files.bytes)) << " bytes ("
            << Thousands(static_cast<double>(files.profiles))
            << " profiles); with 16 files worker i reads file i. In parentheses: against 1 worker "
               "of the same column.\n\n";
        WriteWorkerTable(out, ReadTable(files), kReadSeries, medians, options);
    }
    out << "\n### Writes: SJP_ModifyXMLFile against SQLite, calls per second\n\n"
        << "One profile file of " << Thousands(static_cast<double>(editedBytes))
        << " bytes, each worker setting a key of its own profile; every call durable. SQLite: WAL "
           "mode, synchronous=FULL, one insert of a small row per transaction, a connection per "
           "worker, and a busy handler that tries again after 20 to 200 µs (sqlite3_busy_timeout "
           "sleeps a millisecond and more between tries: about a third of the calls per second at "
           "16 workers).\n\n";
    WriteWorkerTable(out, kWriteTable, kWriteSeries, medians, options);
    WriteSqliteRatios(out, medians, options);
    out << "\n### Read-all and walk at 20,000 profiles, default settings\n\n"
        << "One SJP_GetValueFromFile for each profile, and SJP_NextDestination from the first "
           "profile to the last; each run on a file just written. Document cache bound: "
        << Thousands(static_cast<double>(DefaultDocumentCacheLimit()) / 1048576.0) << " MB.\n\n";
    WritePatternTable(out, medians);
    out << "\nMedians of " << options.rounds << " rounds; a cell's calls run for "
        << Format("%.2f", options.seconds) << " s a round. ";
    WriteLoad(out, load);
}

void WritePlotFile(const std::string& path, const std::string& table,
                   const std::vector<std::string>& series, const Medians& medians,
                   const Options& options) {
    std::ofstream out(path);
    out << "\"workers\"";
    for (const std::string& one : series) out << " \"" << one << "\"";
    out << "\n";
    for (int workers : options.workers) {
        out << workers;
        for (const std::string& one : series) {
            const double* figure =
                MedianOf(medians, table + ", " + one + ", " + std::to_string(workers));
            out << " " << (figure ? Format("%.6g", *figure) : std::string("NaN"));
        }
        out << "\n";
    }
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WritePlotData(const std::string& folder, const std::vector<ProfileFiles>& readSets,
                   const Medians& medians, const Options& options) {
    for (std::size_t i = 0; i < readSets.size(); ++i)
        WritePlotFile(folder + "/scale-reads-" + std::to_string(i + 1) + ".dat",
                      ReadTable(readSets[i]), kReadSeries, medians, options);
    WritePlotFile(folder + "/scale-writes.dat", kWriteTable, kWriteSeries, medians, options);
}

std::filesystem::path MakeWorkFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zevxmlul-scale-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

// Every cell of the run, in the order a round runs them.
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
        folder = MakeWorkFolder();
        Run(options, folder);
    } catch (const std::exception& error) {
        std::cerr << "scale benchmark failed: " << error.what() << "\n";
        if (!folder.empty()) std::filesystem::remove_all(folder);
        return 1;
    }
    std::filesystem::remove_all(folder);
    return 0;
}
