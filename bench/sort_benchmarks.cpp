/*
 * Registers benchmarks that time the library's two list sorts, with std::sort beside them on the
 * same records. UnsortedRecords builds the input once for each pair of record count and type
 * count, and RegisterSort wraps a sort and its check in a benchmark that sorts a fresh copy in
 * every iteration. Only the sort is meant to be timed, so copying, checking and freeing happen
 * while the clock is paused.
 */
#include "sort_benchmarks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <utility>

#include <zevxmlul/zevxmlul.h>

#include "catalogue.h"

namespace zevxmlul::bench {

namespace {

using Records = CList<CsbFile, CsbFile>;

// Records as a print list yields them: distinct sequence numbers in shuffled
// order, file names long enough to live on the heap, types spread at random.
const Records& UnsortedRecords(std::size_t count, std::size_t types) {
    // References into a std::map survive later insertions, so a returned list stays valid while
    // other sizes are added. An empty entry means not built yet.
    static std::map<std::pair<std::size_t, std::size_t>, Records> cache;
    Records& records = cache[{count, types}];
    if (!records.empty()) return records;

    std::vector<std::int32_t> sequence(count);
    std::iota(sequence.begin(), sequence.end(), 1);
    // The seed depends only on the arguments, so a given pair yields the same records in each run:
    // 1,000 records of 10 types use 31,010.
    std::mt19937 random(static_cast<std::uint32_t>(count * 31 + types));
    std::shuffle(sequence.begin(), sequence.end(), random);
    // types must be at least 1, as 0 - 1 wraps to the largest size_t.
    std::uniform_int_distribution<std::size_t> typeOf(0, types - 1);
    records.resize(count);
    char text[64];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "/var/spool/jobs/%07zu.dat", i);
        records[i].SetFileName(text);
        records[i].sequenceNum = sequence[i];
        // Zero padding makes text order equal number order up to 99999: type00002 sorts before
        // type00010.
        std::snprintf(text, sizeof text, "type%05zu", typeOf(random));
        records[i].SetFileType(text);
    }
    return records;
}

bool SortedBySequence(const Records& records) {
    return std::is_sorted(records.begin(), records.end(), [](const CsbFile& a, const CsbFile& b) {
        return a.sequenceNum < b.sequenceNum;
    });
}

bool GroupedByType(const Records& records) {
    return std::is_sorted(records.begin(), records.end(), [](const CsbFile& a, const CsbFile& b) {
        const CString typeA = a.GetFileType();
        const CString typeB = b.GetFileType();
        // Sequence numbers are distinct, so exactly one order of the records passes.
        return typeA != typeB ? typeA < typeB : a.sequenceNum < b.sequenceNum;
    });
}

template <class Sort, class Check>
void RegisterSort(std::size_t count, std::size_t types, const char* name, Sort sort, Check check) {
    // The lambda captures by value because it runs after RegisterSort has returned.
    auto* benchmark = benchmark::RegisterBenchmark(
        SortBenchmarkName(count, name, types).c_str(), [=](benchmark::State& state) {
            const Records& unsorted = UnsortedRecords(count, types);
            for (auto _ : state) {
                state.PauseTiming();
                // The sort works in place; without a new copy, later iterations would be given
                // sorted input.
                Records records = unsorted;
                state.ResumeTiming();
                sort(records);
                state.PauseTiming();
                if (records.size() != count || !check(records)) {
                    state.SkipWithError("the records did not come out in order");
                    // After SkipWithError the loop must be left by hand.
                    break;
                }
                // Frees the elements before the clock resumes, since records goes out of scope
                // only after that.
                Records discarded = std::move(records);
                discarded.clear();
                state.ResumeTiming();
            }
        });
    benchmark->UseRealTime()->Unit(benchmark::kMillisecond);
    // Large inputs run once per repetition to bound the total time; smaller ones repeat for at
    // least 0.05 s to even out noise.
    if (count >= 100'000)
        benchmark->Iterations(1)->Repetitions(3);
    else
        benchmark->MinTime(0.05)->Repetitions(5);
}

}  // namespace

void RegisterSortBenchmarks() {
    for (std::size_t count : SortSizes()) {
        // The sequence sorts ignore the type, so one type count is enough, and both get the same
        // cached records.
        RegisterSort(
            count, TypeCounts().front(), kStdSort,
            [](Records& records) {
                std::sort(records.begin(), records.end(), [](const CsbFile& a, const CsbFile& b) {
                    return a.sequenceNum < b.sequenceNum;
                });
            },
            SortedBySequence);
        RegisterSort(
            count, TypeCounts().front(), kShellSort,
            [](Records& records) { SB_sortListBySequenceNum(records); }, SortedBySequence);
        for (std::size_t types : TypeCounts()) {
            // Fewer records than types could not contain every type.
            if (types > count) continue;
            RegisterSort(
                count, types, kGroupedSort,
                [](Records& records) { SB_sortListByFileTypeAndSequenceNum(records); },
                GroupedByType);
        }
    }
}

}  // namespace zevxmlul::bench
