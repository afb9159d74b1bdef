// Peak resident memory of loading one 20 MB document, and of every family's
// reading and writing calls on it, per input byte.
//
// Without arguments: generates the 20 MB documents of every kind and layout
// (and a directory of 500,000 devices) into a temporary folder and measures
// each load and each call in a fresh process of its own (this program again,
// with --load or --call), so that no earlier allocation hides in the peak.
// Calls run with the default settings, on files last written a while
// before. Each call's row also gives its peak beyond that of loading its
// document (the load table's figure for the same file): what the call's own
// work and result cost on top of the tree the cache keeps. Options:
// --results-md=PATH writes the tables as Markdown.
//
// --load=library PATH   loads PATH with CXmlCursor::ReadFromFile
// --load=libxml2 PATH   reads PATH and parses it with xmlReadMemory
// --call=NAME PATH      makes the library call NAME on PATH once
// prints "<peak growth KiB> <held growth KiB>" over the figures taken just
// before the load or call.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <zevxmlul/zevxmlul.h>

#include "catalogue.h"
#include "documents.h"
#include "frame/file_io.h"

namespace {

using namespace zevxmlul::bench;

constexpr double kMaxBytesPerInputByte = 12.0;
// This must equal one of the labels in SizeClasses(), where measureAll looks up the target size by
// this text.
constexpr const char* kSize = "20MB";

long PeakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long ResidentKib() {
    long pages = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

int MeasureLoad(const std::string& loader, const char* path) {
    // Both loaders parse a tiny document first, so that one-time set-up is
    // part of the baseline and not of the load.
    zevxmlul::CXmlCursor cursor;
    cursor.ReadFromText("<warm-up/>");
    xmlFreeDoc(xmlReadMemory("<warm-up/>", 10, nullptr, nullptr, XML_PARSE_NONET));

    const long peakBefore = PeakKib();
    const long residentBefore = ResidentKib();
    xmlDocPtr doc = nullptr;
    bool loaded = false;
    if (loader == "library") {
        loaded = cursor.ReadFromFile(path);
    } else {
        std::string bytes;
        if (zevxmlul::frame::ReadWholeFile(path, bytes) == 0)
            doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        loaded = doc != nullptr;
    }
    const long held = ResidentKib() - residentBefore;
    const long peak = PeakKib() - peakBefore;
    if (doc != nullptr) xmlFreeDoc(doc);
    if (!loaded) {
        std::cerr << "cannot load " << path << "\n";
        return 1;
    }
    std::cout << peak << " " << held << "\n";
    return 0;
}

// One library call of a family; true when it did its job.
struct MeasuredCall {
    const char* family;  // as Families() names it, or "directory-500k"
    const char* name;
    bool edits;
    std::function<bool(const std::string& path)> run;
};

// A data table, one entry a call: split, the list would be harder to read.
const std::vector<MeasuredCall>& MeasuredCalls() {
    using namespace zevxmlul;
    static const std::vector<MeasuredCall> calls = {
        {"directory", "DIR_getVersion", false,
         [](const std::string& path) {
             CString version;
             return DIR_getVersion(path, version) == DIR_RESULT_SUCCESS;
         }},
        {"directory", "DIR_getXMLCode", false,
         [](const std::string& path) {
             CXmlCursor cursor;
             return DIR_getXMLCode(path, cursor) == DIR_RESULT_SUCCESS;
         }},
        {"directory", "DIR_createDevice", true,
         [](const std::string& path) {
             return DIR_createDevice(path, "printer", "DEV-NEW", "New printer", "") ==
                    DIR_RESULT_SUCCESS;
         }},
        {"printlist", "PM_GetFileList", false,
         [](const std::string& path) {
             CStringList names;
             return PM_GetFileList(path, names);
         }},
        {"printlist", "SB_getSortedCsbList", false,
         [](const std::string& path) {
             CList<CsbFile, CsbFile> records;
             return SB_getSortedCsbList(path, records) == SB_RESULT_SUCCESS;
         }},
        {"printlist", "SB_getListOfFilesAndXMLCode", false,
         [](const std::string& path) {
             CList<CsbFile, CsbFile> records;
             return SB_getListOfFilesAndXMLCode(path, records) == SB_RESULT_SUCCESS;
         }},
        {"printlist", "PM_AddFiles", true,
         [](const std::string& path) {
             return PM_AddFiles(path, CpmFile{"/var/spool/jobs/new.dat", "0", "pdf"});
         }},
        {"profiles", "SJP_GetValueFromFile", false,
         [](const std::string& path) {
             CString value;
             return SJP_GetValueFromFile(path, InternalName(0), "Category", value);
         }},
        {"profiles", "SJP_GetAllValues", false,
         [](const std::string& path) {
             CStringList namesAndValues;
             return SJP_GetAllValues(path, InternalName(0), namesAndValues);
         }},
        {"profiles", "SJP_GetAllDestinationsFromFile", false,
         [](const std::string& path) {
             CStringList destinations;
             return SJP_GetAllDestinationsFromFile(destinations, path) == SJP_RESULT_SUCCESS;
         }},
        {"profiles", "SJP_NextDestination", false,
         [](const std::string& path) {
             CString next;
             CString value;
             int status = SJP_STATUS_FIRST;
             return SJP_NextDestination(path, "", next, status, "Category", value);
         }},
        {"profiles", "SJP_LoadXMLFile", false,
         [](const std::string& path) {
             CXmlCursor* cursor = nullptr;
             SJP_LoadXMLFile(path, &cursor);
             const bool loaded = cursor != nullptr;
             delete cursor;
             return loaded;
         }},
        {"profiles", "SJP_ModifyXMLFile", true,
         [](const std::string& path) {
             return SJP_ModifyXMLFile(path, InternalName(0), "Category", "other") == 1;
         }},
    };
    return calls;
}

int MeasureCall(const std::string& name, const char* path) {
    const MeasuredCall* call = nullptr;
    for (const MeasuredCall& candidate : MeasuredCalls())
        if (name == candidate.name) call = &candidate;
    if (call == nullptr) {
        std::cerr << "no call " << name << "\n";
        return 2;
    }
    // One-time set-up (the code page, libxml2's own) is part of the baseline.
    {
        zevxmlul::CXmlCursor cursor;
        cursor.ReadFromText("<warm-up/>");
        zevxmlul::CString version;
        zevxmlul::DIR_getVersion("/nonexistent/warm-up.xml", version);
    }
    const long peakBefore = PeakKib();
    const long residentBefore = ResidentKib();
    const bool done = call->run(path);
    const long held = ResidentKib() - residentBefore;
    const long peak = PeakKib() - peakBefore;
    if (!done) {
        std::cerr << name << " failed on " << path << "\n";
        return 1;
    }
    std::cout << peak << " " << held << "\n";
    return 0;
}

// A negative figure marks a load that failed; perByte and megabytes turn it into a dash or the
// word error.
struct Load {
    double peakKib = -1;
    double heldKib = -1;
};

std::string OwnExecutable() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

Load RunInFreshProcess(const std::string& option, const std::string& path) {
    const std::string command = "'" + OwnExecutable() + "' " + option + " '" + path + "'";
    Load load;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf %lf", &load.peakKib, &load.heldKib) != 2) load = Load{};
        ::pclose(pipe);
    }
    return load;
}

std::string PerByte(double kib, std::size_t bytes) {
    if (kib < 0) return "—";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", kib * 1024.0 / static_cast<double>(bytes));
    return text;
}

// The library's load peak of each document, by "family-layout".
using LoadPeaks = std::map<std::string, double>;

std::string LoadKey(const std::string& family, Layout layout) {
    return family + "-" + LayoutName(layout);
}

std::string Megabytes(double kib) {
    if (kib < 0) return "error";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", kib * 1024.0 / 1e6);
    return text;
}

// A document the calls run on: every family's in every layout at the target
// size, and a directory of 500,000 devices.
struct CallInput {
    const char* family;
    Layout layout;
    std::string bytes;
};

std::vector<CallInput> CallInputs(std::size_t target) {
    std::vector<CallInput> inputs;
    for (const Family& family : Families())
        for (Layout layout : Layouts())
            inputs.push_back({family.name, layout, MakeOfSize(family.maker, target, layout).bytes});
    inputs.push_back(
        {"directory-500k", Layout::Compact, MakeDeviceList(500'000, Layout::Compact).bytes});
    return inputs;
}

void WriteCallTableHead(std::ostream& table) {
    table << "\n### Memory of one call on a " << kSize << " document\n\n"
          << "Peak resident memory of a fresh process, less its peak just before the call, "
             "with the default settings, on a file last written a while before (an editing "
             "call's file is written again before each run). \"Beyond the load\" is the peak "
             "less that of loading the same file (the table above): the call's own work and "
             "result.\n\n"
          << "| call | layout | file | peak | bytes per input byte | beyond the load, per input "
             "byte | held after | ≤ 12 per byte |\n"
          << "|---|---|---|---|---|---|---|---|\n";
}

// One row of the call table: call on input, written afresh to path and
// measured in a fresh process; returns its peak bytes per input byte, or -1
// when it failed.
double MeasureCallRow(const MeasuredCall& call, const CallInput& input, const std::string& path,
                      const LoadPeaks& loadPeaks, std::ostream& table) {
    const std::string family = input.family;
    std::ofstream(path, std::ios::binary) << input.bytes;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Load load = RunInFreshProcess(std::string("--call=") + call.name, path);
    const double ratio =
        load.peakKib < 0 ? -1 : load.peakKib * 1024.0 / static_cast<double>(input.bytes.size());
    const auto loaded = loadPeaks.find(LoadKey(family, input.layout));
    const double beyond = load.peakKib < 0 || loaded == loadPeaks.end() || loaded->second < 0
                              ? -1
                              : std::max(0.0, load.peakKib - loaded->second);
    char size[32];
    std::snprintf(size, sizeof size, "%.2f MB", static_cast<double>(input.bytes.size()) / 1e6);
    table << "| `" << call.name << "`" << (family == "directory-500k" ? ", 500,000 devices" : "")
          << " | " << LayoutName(input.layout) << " | " << size << " | " << Megabytes(load.peakKib)
          << " | " << PerByte(load.peakKib, input.bytes.size()) << " | "
          << PerByte(beyond, input.bytes.size()) << " | " << Megabytes(load.heldKib) << " | "
          << (ratio < 0                        ? "—"
              : ratio <= kMaxBytesPerInputByte ? "PASS"
                                               : "**MISS**")
          << " |\n";
    return ratio;
}

// Every family's calls, each in a fresh process, on the 20 MB documents and
// on a directory of 500,000 devices; the worst bytes per input byte, or -1
// when a call failed.
double MeasureCalls(const std::string& folder, std::size_t target, const LoadPeaks& loadPeaks,
                    std::ostream& table) {
    WriteCallTableHead(table);
    double worst = 0;
    for (const CallInput& input : CallInputs(target)) {
        const std::string family = input.family;
        const std::string callFamily = family == "directory-500k" ? "directory" : family;
        const std::string path = folder + "/" + family + "-" + LayoutName(input.layout) + ".xml";
        for (const MeasuredCall& call : MeasuredCalls()) {
            if (callFamily != call.family) continue;
            const double ratio = MeasureCallRow(call, input, path, loadPeaks, table);
            if (ratio < 0 || worst < 0) {
                worst = -1;
            } else if (ratio > worst) {
                worst = ratio;
            }
        }
        std::filesystem::remove(path);
    }
    char worstText[32];
    std::snprintf(worstText, sizeof worstText, "%.1f", worst);
    table << "\nWorst call: " << worstText << " bytes per input byte (target ≤ 12): "
          << (worst >= 0 && worst <= kMaxBytesPerInputByte ? "PASS" : "**MISS**") << "\n";
    return worst;
}

// One row of the load table: a document of `family` in `layout` loaded in a
// fresh process by the library and by bare libxml2; returns the library's
// peak bytes per input byte, or -1 when it was not measured, and notes the
// library's peak in loadPeaks.
double MeasureLoadRow(const Family& family, Layout layout, const std::string& folder,
                      std::size_t target, LoadPeaks& loadPeaks, std::ostringstream& table) {
    const std::string path = folder + "/" + family.name + "-" + LayoutName(layout) + ".xml";
    std::size_t bytes = 0;
    {
        const Document document = MakeOfSize(family.maker, target, layout);
        bytes = document.bytes.size();
        std::ofstream(path, std::ios::binary) << document.bytes;
    }
    const Load library = RunInFreshProcess("--load=library", path);
    const Load bare = RunInFreshProcess("--load=libxml2", path);
    std::filesystem::remove(path);
    loadPeaks[LoadKey(family.name, layout)] = library.peakKib;
    const double ratio =
        library.peakKib < 0 ? -1 : library.peakKib * 1024.0 / static_cast<double>(bytes);
    char size[32];
    std::snprintf(size, sizeof size, "%.2f MB", static_cast<double>(bytes) / 1e6);
    table << "| " << family.title << " | " << LayoutName(layout) << " | " << size << " | "
          << Megabytes(library.peakKib) << " | " << PerByte(library.peakKib, bytes) << " | "
          << Megabytes(library.heldKib) << " | " << Megabytes(bare.peakKib) << " | "
          << PerByte(bare.peakKib, bytes) << " | "
          << (ratio < 0                        ? "—"
              : ratio <= kMaxBytesPerInputByte ? "PASS"
                                               : "**MISS**")
          << " |\n";
    return ratio;
}

int MeasureAll(const std::string& resultsPath) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "zevxmlul-memory-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("cannot create a temporary folder");
        return 1;
    }
    std::size_t target = 0;
    for (const SizeClass& size : SizeClasses())
        if (std::string(size.label) == kSize) target = size.targetBytes;

    std::ostringstream table;
    table << "### Memory of one loaded " << kSize << " document\n\n"
          << "Peak resident memory of a fresh process, less its peak just before the load; "
             "\"held\" is "
             "what stays resident while the document is loaded.\n\n"
          << "| document | layout | file | library peak | bytes per input byte | library held | "
             "bare libxml2 peak | bare bytes per input byte | ≤ 12 per byte |\n"
          << "|---|---|---|---|---|---|---|---|---|\n";
    double worst = -1;
    LoadPeaks loadPeaks;
    for (const Family& family : Families()) {
        for (Layout layout : Layouts())
            worst =
                std::max(worst, MeasureLoadRow(family, layout, folder, target, loadPeaks, table));
    }

    char worstText[32];
    std::snprintf(worstText, sizeof worstText, "%.1f", worst);
    table << "\nWorst: " << worstText << " bytes per input byte (target ≤ 12): "
          << (worst >= 0 && worst <= kMaxBytesPerInputByte ? "PASS" : "**MISS**") << "\n";

    const double worstCall = MeasureCalls(folder, target, loadPeaks, table);
    std::filesystem::remove_all(folder);
    if (worstCall < 0) worst = -1;
    std::cout << table.str();
    if (!resultsPath.empty()) {
        std::ofstream out(resultsPath);
        out << table.str();
        if (!out) {
            std::cerr << "cannot write " << resultsPath << "\n";
            return 1;
        }
    }
    return worst >= 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string resultsPath;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--load=", 0) == 0 && i + 1 < argc)
            return MeasureLoad(argument.substr(std::strlen("--load=")), argv[i + 1]);
        if (argument.rfind("--call=", 0) == 0 && i + 1 < argc)
            return MeasureCall(argument.substr(std::strlen("--call=")), argv[i + 1]);
        if (argument.rfind("--results-md=", 0) == 0) {
            resultsPath = argument.substr(std::strlen("--results-md="));
        } else {
            std::cerr << "usage: " << argv[0]
                      << " [--results-md=PATH] | --load=library|libxml2 PATH | --call=NAME PATH\n";
            return 2;
        }
    }
    return MeasureAll(resultsPath);
}
