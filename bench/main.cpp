// Benchmarks of the library against the same jobs written directly with
// libxml2 and against the floor of reading and atomically rewriting a file.
//
// Besides Google Benchmark's own flags:
//   --results-md=PATH   write the tables (Markdown) to PATH
//   --plot-data=FOLDER  write the gnuplot data files into FOLDER
// The repetitions of all benchmarks are interleaved in random order unless
// --benchmark_enable_random_interleaving=false is given.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <zevxmlul/document_cache.h>

#include "file_benchmarks.h"
#include "sort_benchmarks.h"
#include "summary.h"

namespace {

struct Options {
    std::string resultsMarkdown;
    std::string plotFolder;
};

// Takes our own flags out of argv and puts the interleaving default in.
std::vector<char*> TakeOptions(int argc, char** argv, Options& options) {
    static std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> rest{argv[0]};
    bool interleavingGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--results-md=", 0) == 0) {
            options.resultsMarkdown = argument.substr(std::strlen("--results-md="));
        } else if (argument.rfind("--plot-data=", 0) == 0) {
            options.plotFolder = argument.substr(std::strlen("--plot-data="));
        } else {
            interleavingGiven = interleavingGiven ||
                                argument.rfind("--benchmark_enable_random_interleaving", 0) == 0;
            rest.push_back(argv[i]);
        }
    }
    if (!interleavingGiven) rest.push_back(interleaving.data());
    rest.push_back(nullptr);
    return rest;
}

std::filesystem::path MakeWorkFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zevxmlul-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("cannot create a temporary folder");
        std::exit(1);
    }
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::vector<char*> arguments = TakeOptions(argc, argv, options);
    int count = static_cast<int>(arguments.size()) - 1;
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

    // Every call here is a single cold call, as the bare libxml2 job is: the
    // document cache would otherwise answer the repeated reads of one
    // unchanged file. zevxmlul_bench_patterns measures the cache at work.
    zevxmlul::SetDocumentCacheLimit(0);

    const std::filesystem::path folder = MakeWorkFolder();
    int status = 0;
    try {
        const auto& files = zevxmlul::bench::RegisterFileBenchmarks(folder.string());
        zevxmlul::bench::RegisterSortBenchmarks();

        zevxmlul::bench::CollectingReporter reporter(
            ::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                    : benchmark::ConsoleReporter::OO_Tabular);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();

        const zevxmlul::bench::Summary summary(reporter, files);
        std::cout << "\n";
        summary.WriteMarkdown(std::cout);
        if (!options.resultsMarkdown.empty()) {
            std::ofstream out(options.resultsMarkdown);
            summary.WriteMarkdown(out);
            if (!out) throw std::runtime_error("cannot write " + options.resultsMarkdown);
        }
        if (!options.plotFolder.empty()) summary.WritePlotData(options.plotFolder);
    } catch (const std::exception& error) {
        std::cerr << "benchmark failed: " << error.what() << "\n";
        status = 1;
    }
    std::filesystem::remove_all(folder);
    return status;
}
