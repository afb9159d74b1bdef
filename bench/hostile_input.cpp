// Loads of hostile documents that libxml2 2.9 parses in time out of
// proportion to their size. Up to the library's limits the load succeeds;
// beyond them it must fail at once instead of after the parser's work:
// - one element with many attributes (10,000 at most; about 28 s for
//   100,000 without the limit);
// - the same in an entity's replacement text written with character
//   references;
// - attribute defaults for one element type (64 at most), here with a 1 MB
//   body of bare start tags, each of which gets every default;
// - ID attributes for one element type, where libxml2 raises an error for
//   every pair (64 at most; over a minute for 20,000);
// - the values of one enumerated attribute type, each checked against all
//   before it (1,000 at most).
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

std::string Attributes(std::size_t count, const char* equals) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += " a" + std::to_string(i) + equals + "''";
    return text;
}

std::string Declarations(std::size_t count, const char* form) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += " x" + std::to_string(i) + " " + form;
    return text;
}

std::string OneElement(std::size_t count) {
    return "<r>\n<e" + Attributes(count, "=") + "/>\n</r>\n";
}

std::string OneElementInAnEntity(std::size_t count) {
    return "<!DOCTYPE r [<!ENTITY e \"&#60;e" + Attributes(count, "&#61;") +
           "/&#62;\">]>\n<r>&e;</r>\n";
}

std::string DefaultsOnBareTags(std::size_t count) {
    std::string body;
    for (int i = 0; i < 250000; ++i) body += "<e/>";
    return "<!DOCTYPE r [<!ATTLIST e" + Declarations(count, "CDATA 'v'") + ">]>\n<r>" + body +
           "</r>\n";
}

std::string IdAttributes(std::size_t count) {
    return "<!DOCTYPE r [<!ATTLIST e" + Declarations(count, "ID #IMPLIED") + ">]>\n<r/>\n";
}

std::string EnumeratedValues(std::size_t count) {
    std::string values = "v0";
    for (std::size_t i = 1; i < count; ++i) values += "|v" + std::to_string(i);
    return "<!DOCTYPE r [<!ATTLIST e x (" + values + ") 'v0'>]>\n<r/>\n";
}

void Load(benchmark::State& state, std::string (*make)(std::size_t)) {
    const auto count = static_cast<std::size_t>(state.range(0));
    char folder[] = "/tmp/zevxmlul-bench-hostile-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        state.SkipWithError("cannot create a temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/hostile.xml";
    std::ofstream(path) << make(count);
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

BENCHMARK_CAPTURE(Load, OneElementWithAttributes, &OneElement)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(10001)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, EntityWithAttributes, &OneElementInAnEntity)
    ->Arg(10000)
    ->Arg(10001)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, DefaultsOnBareTags, &DefaultsOnBareTags)
    ->Arg(1)
    ->Arg(64)
    ->Arg(65)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, EnumeratedValues, &EnumeratedValues)
    ->Arg(1000)
    ->Arg(1001)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, IdAttributes, &IdAttributes)
    ->Arg(1)
    ->Arg(2)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
