// Call patterns as host programs make them: many calls on one file, each a
// whole library call. Every pattern is timed beside the same pattern written
// directly with libxml2 (xmlReadFile on every call, as a host would) and with
// pugixml (the in-memory peer), at several record counts, with the growth
// exponent between counts.
//
//   build-up         N x DIR_createDevice on a directory that starts empty
//   read-every-value N x SJP_GetValueFromFile, one per profile
//   full walk        SJP_NextDestination from status 44 until it reports 55
//
// The profile patterns run again on a file left alone for a tenth of a second
// first, whose stamp the library's cache can trust without reading the file.
//
// The reference is one listing call (SJP_GetAllDestinationsFromFile) on the
// same file. The targets are measured first, each by its two sides run in
// alternating pairs (see measureTarget). Options:
//   --results-md=PATH   write the tables (Markdown) to PATH
//   --counts=A,B,...    record counts (default 100,1000,4000,5000)
//   --budget=SECONDS    time budget of one cell (default 20): repetitions stop
//                       once it is spent, and a cell whose single run is
//                       predicted (from the smaller counts) to exceed it is
//                       skipped and marked so
//                       (a target's too: pairs stop once its runs have spent it)
//   --plot-data=FOLDER  write patterns.dat for the plot
//   --targets-only      measure the targets and leave the tables out
//   --target=TEXT       measure only the targets whose text holds TEXT

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <zevxmlul/zevxmlul.h>
#include <pugixml.hpp>

#include "bare_dom.h"
#include "documents.h"
#include "frame/file_io.h"
#include "text_format.h"

namespace {

using namespace zevxmlul;
using namespace zevxmlul::bench;

constexpr double kMaxWalkToListing = 5.0;
constexpr double kMaxWalkGrowthFor4x = 6.0;
constexpr double kMaxValuesToListing = 10.0;
constexpr double kMaxBuildToBare = 0.75;
// 20,000 profiles make a file whose tree is larger than the cache's smallest
// bound: four times the profiles may cost no more than five times as much.
constexpr double kMaxGrowthFor4xAtLargeFiles = 5.0;

// ---------------------------------------------------------------------------
// pugixml: the same jobs with the document in memory only while one call runs
// ---------------------------------------------------------------------------

namespace peer {

bool Load(const std::string& path, pugi::xml_document& doc) {
    return static_cast<bool>(doc.load_file(path.c_str(), pugi::parse_default));
}

void Save(const pugi::xml_document& doc, const std::string& path) {
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    frame::ReplaceFileAtomically(path, out.str());
}

pugi::xml_node ProfileNamed(const pugi::xml_document& doc, const char* internalName) {
    for (pugi::xml_node profile : doc.document_element().children())
        if (std::strcmp(profile.child("InternalName").child_value(), internalName) == 0)
            return profile;
    return {};
}

bool CreateDevice(const std::string& path, const char* id, const char* name) {
    pugi::xml_document doc;
    if (!Load(path, doc)) return false;
    pugi::xml_node devices = doc.child("DEVICES");
    if (!devices) return false;
    pugi::xml_node device = devices.append_child("DEVICE");
    device.append_attribute("deviceType") = "printer";
    device.append_child("DEVICEID").text() = id;
    device.append_child("NAME").text() = name;
    Save(doc, path);
    return true;
}

bool GetValue(const std::string& path, const char* internalName, const char* key,
              std::string& value) {
    pugi::xml_document doc;
    if (!Load(path, doc)) return false;
    pugi::xml_node element = ProfileNamed(doc, internalName).child(key);
    if (!element) return false;
    value = element.child_value();
    return true;
}

bool NextProfile(const std::string& path, const char* currentName, std::string& nextName) {
    pugi::xml_document doc;
    if (!Load(path, doc)) return false;
    pugi::xml_node next = doc.document_element().first_child();
    if (currentName != nullptr) next = ProfileNamed(doc, currentName).next_sibling();
    pugi::xml_node name = next.child("InternalName");
    if (!name) return false;
    nextName = name.child_value();
    return true;
}

}  // namespace peer

// ---------------------------------------------------------------------------
// The patterns
// ---------------------------------------------------------------------------

// One run of a pattern over count records; throws when a call fails.
using Run = std::function<void(const std::string& path, std::size_t count)>;

void Check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what + " failed");
}

void WritePlain(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string DeviceName(std::size_t i) { return "Printer " + std::to_string(i); }

struct Variant {
    const char* name;  // library, libxml2, pugixml
    Run run;
};

struct Pattern {
    const char* name;
    const char* description;
    // Writes the file a run starts from (outside the timed region).
    std::function<void(const std::string& path, std::size_t count)> prepare;
    std::vector<Variant> variants;
};

void PrepareEmptyDirectory(const std::string& path, std::size_t) {
    Check(DIR_createVersionAndDevices(path, "") == 1, "DIR_createVersionAndDevices");
}

void PrepareProfiles(const std::string& path, std::size_t count) {
    WritePlain(path, MakeProfiles(count, Layout::Indented).bytes);
}

// The same file, left alone long enough before the run that the library can
// trust its stamp: a file written earlier, as a host mostly walks. Files
// changed more recently than a step of their times' clock are checked by
// their bytes.
void PrepareSettledProfiles(const std::string& path, std::size_t count) {
    PrepareProfiles(path, count);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

void ReadEveryValueWithLibrary(const std::string& path, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        CString value;
        Check(SJP_GetValueFromFile(path, InternalName(i), "Category", value) && value == "folder",
              "SJP_GetValueFromFile");
    }
}

// read-every-value and full walk through a peer's own lookups, libxml2's or
// pugixml's, which take and give names alike.
using GetValueFunction = bool (*)(const std::string&, const char*, const char*, std::string&);
using NextProfileFunction = bool (*)(const std::string&, const char*, std::string&);

void ReadEveryValueWithPeer(GetValueFunction getValue, const std::string& path, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::string value;
        Check(getValue(path, InternalName(i).c_str(), "Category", value) && value == "folder",
              "getValue");
    }
}

void WalkWithPeer(NextProfileFunction nextProfile, const std::string& path, std::size_t count) {
    std::string next;
    std::size_t steps = 0;
    for (bool more = nextProfile(path, nullptr, next); more;
         more = nextProfile(path, next.c_str(), next))
        ++steps;
    Check(steps == count, "nextProfile walk");
}

void ReadEveryValueWithLibxml2(const std::string& path, std::size_t count) {
    ReadEveryValueWithPeer(&bare::GetValue, path, count);
}

void WalkWithLibrary(const std::string& path, std::size_t count) {
    CString current, next, value;
    int status = SJP_STATUS_FIRST;
    std::size_t steps = 0;
    while (SJP_NextDestination(path, current, next, status, "", value)) {
        ++steps;
        current = next;
        status = 0;
    }
    Check(steps == count && status == SJP_STATUS_LAST, "SJP_NextDestination walk");
}

void WalkWithLibxml2(const std::string& path, std::size_t count) {
    WalkWithPeer(&bare::NextProfile, path, count);
}

const std::vector<Pattern>& Patterns() {
    static const std::vector<Pattern> patterns = {
        {"build-up",
         "N calls of DIR_createDevice on a directory that starts empty",
         &PrepareEmptyDirectory,
         {{"library",
           [](const std::string& path, std::size_t count) {
               for (std::size_t i = 0; i < count; ++i)
                   Check(DIR_createDevice(path, "printer", DeviceId(i), DeviceName(i), "") == 1,
                         "DIR_createDevice");
           }},
          {"libxml2",
           [](const std::string& path, std::size_t count) {
               for (std::size_t i = 0; i < count; ++i)
                   Check(bare::CreateDevice(path, "printer", DeviceId(i).c_str(),
                                            DeviceName(i).c_str()),
                         "createDevice");
           }},
          {"pugixml",
           [](const std::string& path, std::size_t count) {
               for (std::size_t i = 0; i < count; ++i)
                   Check(peer::CreateDevice(path, DeviceId(i).c_str(), DeviceName(i).c_str()),
                         "createDevice");
           }}}},
        {"read-every-value",
         "SJP_GetValueFromFile once for each of N profiles",
         &PrepareProfiles,
         {{"library", &ReadEveryValueWithLibrary},
          {"libxml2", &ReadEveryValueWithLibxml2},
          {"pugixml",
           [](const std::string& path, std::size_t count) {
               ReadEveryValueWithPeer(&peer::GetValue, path, count);
           }}}},
        {"full walk",
         "SJP_NextDestination from status 44 until it reports 55, over N profiles",
         &PrepareProfiles,
         {{"library", &WalkWithLibrary},
          {"libxml2", &WalkWithLibxml2},
          {"pugixml", [](const std::string& path,
                         std::size_t count) { WalkWithPeer(&peer::NextProfile, path, count); }}}},
        {"listing",
         "one SJP_GetAllDestinationsFromFile call (one xmlReadFile for libxml2), the reference",
         &PrepareProfiles,
         {{"library",
           [](const std::string& path, std::size_t count) {
               CStringList names;
               Check(SJP_GetAllDestinationsFromFile(names, path) == 1 && names.size() == count,
                     "SJP_GetAllDestinationsFromFile");
           }},
          {"libxml2",
           [](const std::string& path, std::size_t count) {
               std::vector<std::string> names;
               Check(bare::ListProfiles(path, names) && names.size() == count, "listProfiles");
           }}}},
        {"read-every-value, settled file",
         "SJP_GetValueFromFile once for each of N profiles of a file last written more than a "
         "tenth of a second before",
         &PrepareSettledProfiles,
         {{"library", &ReadEveryValueWithLibrary}, {"libxml2", &ReadEveryValueWithLibxml2}}},
        {"full walk, settled file",
         "SJP_NextDestination from status 44 until it reports 55, over N profiles of a file last "
         "written more than a tenth of a second before",
         &PrepareSettledProfiles,
         {{"library", &WalkWithLibrary}, {"libxml2", &WalkWithLibxml2}}},
    };
    return patterns;
}

// ---------------------------------------------------------------------------
// Timing
// ---------------------------------------------------------------------------

struct Options {
    std::string resultsMarkdown;
    std::string plotFolder;
    std::vector<std::size_t> counts{100, 1000, 4000, 5000};
    double budget = 20.0;
    bool targetsOnly = false;
    std::string targetFilter;  // measure only targets whose text holds it
};

struct Cell {
    std::optional<double> median;  // seconds
    int repetitions = 0;
    std::string note;  // why there is no figure
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The q-quantile, between the two nearest values in proportion.
double QuantileOf(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const std::size_t below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

double MedianOf(std::vector<double> values) { return QuantileOf(std::move(values), 0.5); }

// Predicts the time at count from the two largest smaller counts measured.
std::optional<double> Predict(const std::map<std::size_t, Cell>& row, std::size_t count) {
    std::vector<std::pair<std::size_t, double>> known;
    for (const auto& [n, cell] : row)
        if (n < count && cell.median) known.emplace_back(n, *cell.median);
    if (known.empty()) return std::nullopt;
    const auto [n1, t1] = known.back();
    double exponent = 1.0;  // one point: assume linear, the kindest guess
    if (known.size() >= 2) {
        const auto [n0, t0] = known[known.size() - 2];
        exponent = std::max(
            1.0, std::log(t1 / t0) / std::log(static_cast<double>(n1) / static_cast<double>(n0)));
    }
    return t1 * std::pow(static_cast<double>(count) / static_cast<double>(n1), exponent);
}

// Runs of all variants of one pattern at one count are interleaved, so that
// the variants see the same machine.
std::map<std::string, Cell> Measure(
    const Pattern& pattern, std::size_t count, const std::string& path,
    const std::map<std::string, std::map<std::size_t, Cell>>& earlier, double budget) {
    constexpr int kMinRepetitions = 3;
    constexpr int kMaxRepetitions = 15;
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, Cell> cells;
    std::map<std::string, double> spent;
    std::vector<const Variant*> active;
    for (const Variant& variant : pattern.variants) {
        const auto row = earlier.find(variant.name);
        const std::optional<double> guess =
            row != earlier.end() ? Predict(row->second, count) : std::optional<double>();
        if (guess && *guess > budget) {
            char note[96];
            std::snprintf(note, sizeof note, "skipped: one run would take about %.0f s", *guess);
            cells[variant.name].note = note;
        } else {
            active.push_back(&variant);
        }
    }
    for (int repetition = 0; repetition < kMaxRepetitions && !active.empty(); ++repetition) {
        std::vector<const Variant*> still;
        for (const Variant* variant : active) {
            pattern.prepare(path, count);
            const auto start = std::chrono::steady_clock::now();
            variant->run(path, count);
            const double elapsed = Seconds(std::chrono::steady_clock::now() - start);
            times[variant->name].push_back(elapsed);
            spent[variant->name] += elapsed;
            if (repetition + 1 < kMinRepetitions || spent[variant->name] < budget)
                still.push_back(variant);
        }
        active = std::move(still);
    }
    for (const auto& [name, values] : times) {
        cells[name].median = MedianOf(values);
        cells[name].repetitions = static_cast<int>(values.size());
    }
    return cells;
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------

std::string FormatCount(std::size_t n) {
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}

std::string Verdict(bool pass) { return pass ? "PASS" : "**MISS**"; }

// Results by pattern, variant and count.
using Results = std::map<std::string, std::map<std::string, std::map<std::size_t, Cell>>>;

const double* MedianAt(const Results& results, const char* pattern, const char* variant,
                       std::size_t count) {
    const auto p = results.find(pattern);
    if (p == results.end()) return nullptr;
    const auto v = p->second.find(variant);
    if (v == p->second.end()) return nullptr;
    const auto c = v->second.find(count);
    return c != v->second.end() && c->second.median ? &*c->second.median : nullptr;
}

// ---------------------------------------------------------------------------
// Targets
// ---------------------------------------------------------------------------

// One side of a target: one variant of a pattern at one count.
struct Side {
    const char* pattern;
    const char* variant;
    std::size_t count;
};

struct Target {
    const char* text;
    const char* limit;
    double bound;
    Side measured;
    Side reference;
};

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"full walk of 1,000 profiles against one listing call",
         "≤ 5×",
         kMaxWalkToListing,
         {"full walk", "library", 1000},
         {"listing", "library", 1000}},
        {"full walk of 4,000 profiles against that of 1,000",
         "≤ 6×",
         kMaxWalkGrowthFor4x,
         {"full walk", "library", 4000},
         {"full walk", "library", 1000}},
        {"one value from each of 1,000 profiles against one listing call",
         "≤ 10×",
         kMaxValuesToListing,
         {"read-every-value", "library", 1000},
         {"listing", "library", 1000}},
        {"full walk of 1,000 profiles of a settled file against one listing call",
         "≤ 5×",
         kMaxWalkToListing,
         {"full walk, settled file", "library", 1000},
         {"listing", "library", 1000}},
        {"one value from each of 1,000 profiles of a settled file against one listing call",
         "≤ 10×",
         kMaxValuesToListing,
         {"read-every-value, settled file", "library", 1000},
         {"listing", "library", 1000}},
        {"building 1,000 devices with 1,000 calls against bare libxml2",
         "≤ 0.75×",
         kMaxBuildToBare,
         {"build-up", "library", 1000},
         {"build-up", "libxml2", 1000}},
        {"one value from each of 20,000 profiles against the same of 5,000, default settings",
         "≤ 5×",
         kMaxGrowthFor4xAtLargeFiles,
         {"read-every-value", "library", 20000},
         {"read-every-value", "library", 5000}},
        {"full walk of 20,000 profiles against that of 5,000, default settings",
         "≤ 5×",
         kMaxGrowthFor4xAtLargeFiles,
         {"full walk", "library", 20000},
         {"full walk", "library", 5000}},
    };
    return targets;
}

const Pattern& PatternNamed(const char* name) {
    for (const Pattern& pattern : Patterns())
        if (std::strcmp(pattern.name, name) == 0) return pattern;
    throw std::logic_error(std::string("no pattern ") + name);
}

const Variant& VariantNamed(const Pattern& pattern, const char* name) {
    for (const Variant& variant : pattern.variants)
        if (std::strcmp(variant.name, name) == 0) return variant;
    throw std::logic_error(std::string("no variant ") + name + " of " + pattern.name);
}

double TimeOneRun(const Side& side, const std::string& path) {
    const Pattern& pattern = PatternNamed(side.pattern);
    const Variant& variant = VariantNamed(pattern, side.variant);
    pattern.prepare(path, side.count);
    const auto start = std::chrono::steady_clock::now();
    variant.run(path, side.count);
    return Seconds(std::chrono::steady_clock::now() - start);
}

struct TargetResult {
    const Target* target = nullptr;
    double measured = 0;       // median, seconds
    double reference = 0;      // median, seconds
    double lowerQuartile = 0;  // of the ratios of the pairs
    double upperQuartile = 0;
    int pairs = 0;

    double ratio() const { return measured / reference; }
};

// The two sides of a target run in pairs, one right after the other, so
// that both see the machine as it is at that moment: measured minutes
// apart, as the tables' cells are, a drift in the machine's speed would go
// into the ratio. Which side runs first alternates, and each side has a
// file of its own, so that neither run frees or finds the other's tree.
TargetResult MeasureTarget(const Target& target, const std::filesystem::path& folder,
                           double budget) {
    constexpr int kMinPairs = 9;
    constexpr int kMaxPairs = 41;
    const std::string measuredPath = (folder / "measured.xml").string();
    const std::string referencePath = (folder / "reference.xml").string();
    std::vector<double> measured, reference, ratios;
    double spent = 0;
    while (static_cast<int>(ratios.size()) < kMaxPairs &&
           (static_cast<int>(ratios.size()) < kMinPairs || spent < budget)) {
        double a = 0, b = 0;
        if (ratios.size() % 2 == 0) {
            a = TimeOneRun(target.measured, measuredPath);
            b = TimeOneRun(target.reference, referencePath);
        } else {
            b = TimeOneRun(target.reference, referencePath);
            a = TimeOneRun(target.measured, measuredPath);
        }
        measured.push_back(a);
        reference.push_back(b);
        ratios.push_back(a / b);
        spent += a + b;
    }
    TargetResult result;
    result.target = &target;
    result.measured = MedianOf(measured);
    result.reference = MedianOf(reference);
    result.lowerQuartile = QuantileOf(ratios, 0.25);
    result.upperQuartile = QuantileOf(ratios, 0.75);
    result.pairs = static_cast<int>(ratios.size());
    return result;
}

using TargetResults = std::vector<TargetResult>;

TargetResults MeasureTargets(const std::filesystem::path& folder, double budget,
                             const std::string& filter) {
    TargetResults results;
    for (const Target& target : Targets()) {
        if (std::string(target.text).find(filter) == std::string::npos) continue;
        std::cerr << "target: " << target.text << " ..." << std::flush;
        results.push_back(MeasureTarget(target, folder, budget));
        const TargetResult& result = results.back();
        std::cerr << " " << FormatSeconds(result.measured) << " against "
                  << FormatSeconds(result.reference) << ", " << Format("%.2f×", result.ratio())
                  << "\n";
    }
    return results;
}

void WriteTargets(std::ostream& out, const TargetResults& results) {
    out << "### Targets for the call patterns\n\n"
           "Each target's two sides run in pairs, one right after the other (which goes first "
           "alternates), each on a file of its own; the ratio is that of the two sides' medians, "
           "beside the middle half of the pairs' own ratios. These runs are apart from those "
           "of the tables below, whose cells are measured minutes apart.\n\n"
           "| target | limit | measured | pairs: middle half | pairs | result |\n"
           "|---|---|---|---|---|---|\n";
    for (const TargetResult& result : results) {
        const Target& target = *result.target;
        out << "| " << target.text << " | " << target.limit << " | "
            << Format("%.2f×", result.ratio()) << " (" << FormatSeconds(result.measured)
            << " against " << FormatSeconds(result.reference) << ") | "
            << Format("%.2f×", result.lowerQuartile) << " to "
            << Format("%.2f×", result.upperQuartile) << " | " << result.pairs << " | "
            << Verdict(result.ratio() <= target.bound) << " |\n";
    }
}

void WritePattern(std::ostream& out, const Pattern& pattern, const Results& results,
                  const std::vector<std::size_t>& counts) {
    out << "\n### " << pattern.name << ": " << pattern.description << "\n\n| N |";
    for (const Variant& variant : pattern.variants) out << " " << variant.name << " |";
    for (std::size_t i = 1; i < pattern.variants.size(); ++i)
        out << " library × " << pattern.variants[i].name << " |";
    out << "\n|---|";
    for (std::size_t i = 0; i < 2 * pattern.variants.size() - 1; ++i) out << "---|";
    out << "\n";
    const auto& byVariant = results.at(pattern.name);
    for (std::size_t count : counts) {
        out << "| " << FormatCount(count) << " |";
        for (const Variant& variant : pattern.variants) {
            const Cell& cell = byVariant.at(variant.name).at(count);
            out << " " << (cell.median ? FormatSeconds(*cell.median) : cell.note) << " |";
        }
        const double* library = MedianAt(results, pattern.name, "library", count);
        for (std::size_t i = 1; i < pattern.variants.size(); ++i) {
            const double* other = MedianAt(results, pattern.name, pattern.variants[i].name, count);
            out << " " << (library && other ? Format("%.2f×", *library / *other) : "—") << " |";
        }
        out << "\n";
    }
    // Growth exponents: t ~ N^k between successive counts.
    out << "\nGrowth exponent k (time ∝ N^k):";
    for (const Variant& variant : pattern.variants) {
        out << " " << variant.name;
        bool first = true;
        for (std::size_t i = 1; i < counts.size(); ++i) {
            const double* a = MedianAt(results, pattern.name, variant.name, counts[i - 1]);
            const double* b = MedianAt(results, pattern.name, variant.name, counts[i]);
            if (!a || !b) continue;
            out << (first ? " " : ", ") << FormatCount(counts[i - 1]) << "→"
                << FormatCount(counts[i]) << " "
                << Format("%.2f", std::log(*b / *a) / std::log(static_cast<double>(counts[i]) /
                                                               static_cast<double>(counts[i - 1])));
            first = false;
        }
        out << (first ? " —" : "") << ";";
    }
    out << "\n";
}

void WriteMarkdown(std::ostream& out, const TargetResults& targets, const Results& results,
                   const Options& options) {
    WriteTargets(out, targets);
    for (const Pattern& pattern : Patterns())
        if (results.count(pattern.name) != 0) WritePattern(out, pattern, results, options.counts);
}

void WritePlotData(const std::string& folder, const Results& results, const Options& options) {
    const std::string path = folder + "/patterns.dat";
    std::ofstream out(path);
    out << "\"N\"";
    for (const Pattern& pattern : Patterns())
        for (const Variant& variant : pattern.variants)
            out << " \"" << pattern.name << ", " << variant.name << "\"";
    out << "\n";
    for (std::size_t count : options.counts) {
        out << count;
        for (const Pattern& pattern : Patterns())
            for (const Variant& variant : pattern.variants) {
                const double* s = MedianAt(results, pattern.name, variant.name, count);
                out << " " << (s ? Format("%.6g", *s) : std::string("NaN"));
            }
        out << "\n";
    }
    if (!out) throw std::runtime_error("cannot write " + path);
}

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
        } else if (const auto budget = value("--budget=")) {
            options.budget = std::stod(*budget);
        } else if (const auto filter = value("--target=")) {
            options.targetFilter = *filter;
        } else if (argument == "--targets-only") {
            options.targetsOnly = true;
        } else if (const auto counts = value("--counts=")) {
            options.counts.clear();
            std::stringstream list(*counts);
            for (std::string item; std::getline(list, item, ',');)
                options.counts.push_back(std::stoul(item));
            std::sort(options.counts.begin(), options.counts.end());
        } else {
            throw std::runtime_error("unknown option " + argument);
        }
    }
    return options;
}

std::filesystem::path MakeWorkFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zevxmlul-patterns-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

Results MeasureTables(const std::string& path, const Options& options) {
    Results results;
    for (const Pattern& pattern : Patterns()) {
        auto& byVariant = results[pattern.name];
        for (std::size_t count : options.counts) {
            std::cerr << pattern.name << ", N = " << count << " ..." << std::flush;
            for (auto& [variant, cell] : Measure(pattern, count, path, byVariant, options.budget)) {
                byVariant[variant][count] = cell;
                std::cerr << " " << variant << " "
                          << (cell.median ? FormatSeconds(*cell.median) : cell.note);
            }
            std::cerr << "\n";
        }
    }
    return results;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder;
    try {
        const Options options = ParseOptions(argc, argv);
        bare::Initialise();
        folder = MakeWorkFolder();
        const std::string path = (folder / "pattern.xml").string();
        const TargetResults targets = MeasureTargets(folder, options.budget, options.targetFilter);
        Results results;
        if (!options.targetsOnly) results = MeasureTables(path, options);
        WriteMarkdown(std::cout, targets, results, options);
        if (!options.resultsMarkdown.empty()) {
            std::ofstream out(options.resultsMarkdown);
            WriteMarkdown(out, targets, results, options);
            if (!out) throw std::runtime_error("cannot write " + options.resultsMarkdown);
        }
        if (!options.plotFolder.empty() && !options.targetsOnly)
            WritePlotData(options.plotFolder, results, options);
    } catch (const std::exception& error) {
        std::cerr << "patterns benchmark failed: " << error.what() << "\n";
        if (!folder.empty()) std::filesystem::remove_all(folder);
        return 1;
    }
    std::filesystem::remove_all(folder);
    return 0;
}
