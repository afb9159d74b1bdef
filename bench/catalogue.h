#pragma once

// What the benchmark binary measures, shared by the code that registers the
// benchmarks and the code that turns their medians into tables.

#include <cstddef>
#include <string>
#include <vector>

#include "documents.h"

namespace zevxmlul::bench {

struct SizeClass {
    const char* label;        // as it appears in benchmark names
    std::size_t targetBytes;  // of the compact form
};

inline const std::vector<SizeClass>& SizeClasses() {
    static const std::vector<SizeClass> sizes = {
        {"10KB", 10'000}, {"1MB", 1'000'000}, {"20MB", 20'000'000}};
    return sizes;
}

inline const std::vector<Layout>& Layouts() {
    static const std::vector<Layout> layouts = {Layout::Compact, Layout::Indented};
    return layouts;
}

// One library call and the hand-written libxml2 code that does the same job.
struct Call {
    const char* library;
    const char* bare;
    const char* job;
    bool edits;  // restores the file after every iteration
};

struct Family {
    const char* name;   // first part of the benchmark names
    const char* title;  // for the tables
    Maker maker;
    std::vector<Call> calls;
};

inline const std::vector<Family>& Families() {
    static const std::vector<Family> families = {
        {"directory",
         "Device directory",
         &MakeDirectory,
         {{"DIR_createDevice", "bare:createDevice", "append a device (DEVICEID, NAME)", true},
          {"DIR_createService", "bare:createService", "add a service to the last device", true},
          {"DIR_removeDevice", "bare:removeDevice", "remove the first device", true}}},
        {"printlist",
         "Print list",
         &MakePrintList,
         {{"PM_AddFiles", "bare:addFile", "append a file entry", true},
          {"SB_getSortedCsbList", "bare:readSorted", "read all file records, sorted by sequence",
           false}}},
        {"profiles",
         "Destination profiles",
         &MakeProfiles,
         {{"SJP_GetValueFromFile", "bare:getValue", "read one value of the last profile", false},
          {"SJP_ModifyXMLFile", "bare:modifyValue", "change one value of the last profile", true}}},
    };
    return families;
}

// The profile walk: every step of SJP_NextDestination loads the whole file.
constexpr std::size_t kWalkProfiles = 100;
constexpr const char* kWalkFamily = "walk";
constexpr const char* kWalkSize = "100profiles";
inline const Call& WalkCall() {
    static const Call call{"SJP_NextDestination", "bare:nextProfile",
                           "walk all 100 profiles, one call per step", false};
    return call;
}

constexpr const char* kFloor = "floor";

inline std::string FileBenchmarkName(const std::string& family, Layout layout,
                                     const std::string& size, const std::string& job) {
    return family + "/" + LayoutName(layout) + "/" + size + "/" + job;
}

// Sorts: record counts and numbers of distinct file types.
inline const std::vector<std::size_t>& SortSizes() {
    static const std::vector<std::size_t> sizes = {1'000, 10'000, 100'000, 1'000'000};
    return sizes;
}
inline const std::vector<std::size_t>& TypeCounts() {
    static const std::vector<std::size_t> counts = {10, 1'000, 10'000};
    return counts;
}

constexpr const char* kStdSort = "std::sort";
constexpr const char* kShellSort = "SB_sortListBySequenceNum";
constexpr const char* kGroupedSort = "SB_sortListByFileTypeAndSequenceNum";

inline std::string SortBenchmarkName(std::size_t records, const std::string& sort,
                                     std::size_t types) {
    return "sort/" + std::to_string(records) + "/" + sort + "/types:" + std::to_string(types);
}

}  // namespace zevxmlul::bench
