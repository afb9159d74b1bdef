// Loads of hostile documents that libxml2 2.9 parses in quadratic time: one
// element with many attributes. Up to the library's limit (10,000 per
// element) the load succeeds; beyond it the load must fail at once instead
// of after the parser's quadratic work (about 28 s for 100,000 attributes).
//
//   zevxmlul_bench_hostile [Google Benchmark flags]

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "zevxmlul/xml_cursor.h"

namespace {

std::string manyAttributes(std::size_t count) {
    std::string text = "<r>\n<e";
    for (std::size_t i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"\"";
    return text + "/>\n</r>\n";
}

void LoadOneElementWithAttributes(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    char folder[] = "/tmp/zevxmlul-bench-hostile-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        state.SkipWithError("cannot create a temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/many.xml";
    std::ofstream(path) << manyAttributes(count);
    bool loaded = false;
    for (auto _ : state) {
        zevxmlul::CXmlCursor cursor;
        loaded = cursor.ReadFromFile(path.c_str());
        benchmark::DoNotOptimize(loaded);
    }
    state.SetLabel(loaded ? "loads" : "refused");
    std::remove(path.c_str());
    ::rmdir(folder);
}

BENCHMARK(LoadOneElementWithAttributes)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(10001)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
