/*
 * Turns the benchmark's results into a Markdown report and plain data files for plotting. Results
 * are looked up by cell name, a string joined from table, series and worker count with ", "
 * between them, so the names built here must match those the cells were recorded under. A cell
 * that is absent is not an error: it shows as a dash, is left out of a sentence, or becomes NaN in
 * the plot data. WriteMarkdown judges the targets on the figures of the single rounds and fills
 * the tables from the medians, while WritePlotData uses the medians alone.
 */
#include "scale_report.h"

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <zevxmlul/zevxmlul.h>

#include "scale_targets.h"
#include "text_format.h"

namespace zevxmlul::bench::scale {

std::optional<double> LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    // A file that cannot be opened fails this extraction too, so a system without /proc/loadavg
    // gives nullopt. The first number in the file is the 1-minute average.
    if (!(in >> load)) return std::nullopt;
    return load;
}

namespace {

// The pointer leads into medians and holds only while that entry stays in place. Null means the
// cell has no figure, which keeps it apart from a figure of zero.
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
    // One right-aligned column for the worker count, then one for each series; the count must
    // match the header row or Markdown will not show a table.
    out << "\n|---:|";
    for (std::size_t i = 0; i < series.size(); ++i) out << "---:|";
    out << "\n";
    for (int workers : options.workers) {
        out << "| " << workers << " |";
        for (const std::string& one : series) {
            // With series "threads, one file" and 16 workers the key is the table name followed by
            // ", threads, one file, 16".
            const std::string prefix = table + ", " + one + ", ";
            const double* figure = MedianOf(medians, prefix + std::to_string(workers));
            // The base is looked up by name, so it does not depend on where 1 stands in
            // options.workers. Without a 1-worker cell the figures are printed with no multiple.
            const double* single = MedianOf(medians, prefix + "1");
            out << " ";
            if (figure == nullptr) {
                out << "—";
            } else {
                out << Thousands(*figure);
                // If 1 worker made 50,000 calls per second and 4 workers 150,000, the 4-worker
                // cell ends in (3.00×). The 1-worker row would always show 1.00×, so it gets none.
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
        // Becomes a comma only once a ratio has been written, so worker counts skipped at the
        // front leave no stray comma.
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
        // spread is a C string, so strcmp compares its text where == would compare pointers. The
        // threads part ends in a semicolon because the processes part follows on the same line.
        out << (std::strcmp(spread, "threads") == 0 ? ";" : ".\n");
    }
}

// What the machine gave this run at most: processes share nothing of the
// library, so their multiple is the ceiling the threads' targets meet on a
// machine as loaded as this one was.
void WriteProcessCeiling(std::ostream& out, const std::vector<ProfileFiles>& readSets,
                         const Medians& medians, const Options& options) {
    // options.workers must not be empty, and its last entry is taken as the largest count.
    const std::string most = std::to_string(options.workers.back());
    std::vector<std::string> multiples;
    for (const ProfileFiles& files : readSets) {
        const std::string prefix = ReadTable(files) + ", processes, one file, ";
        const double* many = MedianOf(medians, prefix + most);
        const double* one = MedianOf(medians, prefix + "1");
        // 800,000 calls per second against 100,000 for the small file gives "8.00× (small file)".
        // A file set lacking either cell adds nothing.
        if (many != nullptr && one != nullptr)
            multiples.push_back(Format("%.2f×", *many / *one) + " (" + files.label + ")");
    }
    // Past this point multiples[0] exists.
    if (multiples.empty()) return;
    out << "\nWhat the machine gave at most in this run: " << most
        << " processes reading one file got " << multiples[0];
    for (std::size_t i = 1; i < multiples.size(); ++i) out << " and " << multiples[i];
    out << " the calls per second of 1 process.\n";
}

void WriteLoad(std::ostream& out, const Load& load) {
    // One reading alone says nothing about how the load changed during the run, so both are needed
    // for the line.
    if (!load.atStart || !load.atEnd) return;
    out << "Load average (1 minute) " << Format("%.1f", *load.atStart) << " at the start, "
        << Format("%.1f", *load.atEnd) << " at the end, on " << std::thread::hardware_concurrency()
        << " logical CPUs.\n";
}

void WritePatternTable(std::ostream& out, const Medians& medians) {
    out << "| pattern | 5,000 profiles | 20,000 profiles | 20,000 / 5,000 "
           "|\n|---|---:|---:|---:|\n";
    // These names are part of the cell names, which Targets in scale_targets.cpp also spells out;
    // a change must be made in both places.
    for (const char* name : {"read-every-value", "full walk"}) {
        const std::string prefix = std::string("patterns, ") + name + ", ";
        // The key holds plain digits, 5000, unlike the column heading with its comma.
        const double* small = MedianOf(medians, prefix + "5000");
        const double* large = MedianOf(medians, prefix + "20000");
        // The larger file has four times the profiles, so a cost that grows in step with them
        // comes out near 4.00×, and a clearly higher ratio means it grows faster. Times of 0.5 s
        // and 2.1 s give 4.20×.
        out << "| " << name << " | " << (small ? FormatSeconds(*small) : "—") << " | "
            << (large ? FormatSeconds(*large) : "—") << " | "
            << (small && large ? Format("%.2f×", *large / *small) : "—") << " |\n";
    }
}

// Each entry serves as column heading and as the middle of a cell name, so rewording one here
// alone turns its column into dashes. The order is also the column order of the reads data files.
const std::vector<std::string> kReadSeries{"threads, one file", "processes, one file",
                                           "threads, 16 files", "processes, 16 files"};
const std::vector<std::string> kWriteSeries{"library, threads", "library, processes",
                                            "SQLite, threads", "SQLite, processes"};

// Writes a header row, then one row per worker count with space-separated columns.
void WritePlotFile(const std::string& path, const std::string& table,
                   const std::vector<std::string>& series, const Medians& medians,
                   const Options& options) {
    std::ofstream out(path);
    out << "\"workers\"";
    // Series names contain spaces, so without the quotes one name would be read as several
    // columns.
    for (const std::string& one : series) out << " \"" << one << "\"";
    out << "\n";
    for (int workers : options.workers) {
        out << workers;
        for (const std::string& one : series) {
            const double* figure =
                MedianOf(medians, table + ", " + one + ", " + std::to_string(workers));
            // NaN keeps the place of a cell without a figure; leaving it out would shift the later
            // columns of the row to the left.
            out << " " << (figure ? Format("%.6g", *figure) : std::string("NaN"));
        }
        out << "\n";
    }
    // A failed open leaves the stream in a failed state through the writes that follow, so this
    // test after them reports it.
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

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
    // Stands right after the targets because it tells how far this machine could scale at all,
    // which the thread ratios should be read against.
    WriteProcessCeiling(out, readSets, medians, options);
    for (const ProfileFiles& files : readSets) {
        out << "\n### Reads, " << files.label << ": SJP_GetValueFromFile, calls per second\n\n"
            << "A profile file of " << Thousands(static_cast<double>(files.bytes)) << " bytes ("
            << Thousands(static_cast<double>(files.profiles))
            << " profiles); with 16 files worker i reads file i. In parentheses: against 1 worker "
               "of the same column.\n\n";
        // ReadTable(files) gives each file set its own cell names, so the same series serve the
        // small and the large file.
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
    // The sentence before ends in a space and no line break, so the load continues the same
    // paragraph.
    WriteLoad(out, load);
}

void WritePlotData(const std::string& folder, const std::vector<ProfileFiles>& readSets,
                   const Medians& medians, const Options& options) {
    // Files are numbered from 1 by position in readSets: the first set goes to scale-reads-1.dat.
    // The folder must exist already, since opening a file for writing does not create it.
    for (std::size_t i = 0; i < readSets.size(); ++i)
        WritePlotFile(folder + "/scale-reads-" + std::to_string(i + 1) + ".dat",
                      ReadTable(readSets[i]), kReadSeries, medians, options);
    WritePlotFile(folder + "/scale-writes.dat", kWriteTable, kWriteSeries, medians, options);
}

}  // namespace zevxmlul::bench::scale
