// Peak resident memory of loading one 20 MB document, per input byte.
//
// Without arguments: generates the 20 MB documents of every kind and layout
// into a temporary folder and measures each load in a fresh process of its
// own (this program again, with --load), so that no earlier allocation hides
// in the peak. Options: --results-md=PATH writes the table as Markdown.
//
// --load=library PATH   loads PATH with CXmlCursor::ReadFromFile
// --load=libxml2 PATH   reads PATH and parses it with xmlReadMemory
// prints "<peak growth KiB> <held growth KiB>" over the figures taken just
// before the load.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <zevxmlul/xml_cursor.h>

#include "catalogue.h"
#include "documents.h"
#include "frame/file_io.h"

namespace {

using namespace zevxmlul::bench;

constexpr double kMaxBytesPerInputByte = 12.0;
// This must equal one of the labels in SizeClasses(), where measureAll looks up the target size by
// this text.
constexpr const char* kSize = "20MB";

// On Linux ru_maxrss is the highest resident size so far, in KiB. It does not fall when memory is
// freed, so a load shows only as far as it rises above everything the process did before.
long peakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// statm counts in pages and gives the total size first, which is read only to reach the resident
// figure. With 4,096-byte pages, 1,000 resident pages are 4,000 KiB.
long residentKib() {
    long pages = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Runs in the child process. The line it prints on success is what loadInFreshProcess scans; a
// failure prints to stderr only, so the parent finds no numbers.
int measureLoad(const std::string& loader, const char* path) {
    // Both loaders parse a tiny document first, so that one-time set-up is
    // part of the baseline and not of the load.
    zevxmlul::CXmlCursor cursor;
    cursor.ReadFromText("<warm-up/>");
    xmlFreeDoc(xmlReadMemory("<warm-up/>", 10, nullptr, nullptr, XML_PARSE_NONET));

    const long peakBefore = peakKib();
    const long residentBefore = residentKib();
    xmlDocPtr doc = nullptr;
    bool loaded = false;
    // Any loader name other than "library" takes the libxml2 branch.
    if (loader == "library") {
        loaded = cursor.ReadFromFile(path);
    } else {
        // This buffer ends with the branch: it counts towards the peak, as file bytes and tree
        // exist together, but it is freed before the held figure is taken.
        std::string bytes;
        if (zevxmlul::frame::ReadWholeFile(path, bytes) == 0)
            doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        loaded = doc != nullptr;
    }
    // Both figures are taken before xmlFreeDoc and while cursor is still alive, since held means
    // memory in use with the document loaded.
    const long held = residentKib() - residentBefore;
    const long peak = peakKib() - peakBefore;
    if (doc != nullptr) xmlFreeDoc(doc);
    if (!loaded) {
        std::cerr << "cannot load " << path << "\n";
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

// readlink adds no terminating null, so the string is built from the returned length. A failure
// gives an empty string.
std::string ownExecutable() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

Load loadInFreshProcess(const std::string& loader, const std::string& path) {
    // popen hands the command to a shell; the quotes keep a path with spaces in one argument.
    const std::string command = "'" + ownExecutable() + "' --load=" + loader + " '" + path + "'";
    Load load;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        // If only the first number was read, peakKib is already overwritten, so both go back to -1
        // together.
        if (std::fscanf(pipe, "%lf %lf", &load.peakKib, &load.heldKib) != 2) load = Load{};
        ::pclose(pipe);
    }
    return load;
}

// 97,656 KiB for a file of 20,000,000 bytes is 99,999,744 / 20,000,000, printed as 5.0.
std::string perByte(double kib, std::size_t bytes) {
    if (kib < 0) return "—";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", kib * 1024.0 / static_cast<double>(bytes));
    return text;
}

// MB here is a million bytes, as in the file column, so 97,656 KiB prints as 100.0 MB.
std::string megabytes(double kib) {
    if (kib < 0) return "error";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", kib * 1024.0 / 1e6);
    return text;
}

int measureAll(const std::string& resultsPath) {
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
    for (const Family& family : Families()) {
        for (Layout layout : Layouts()) {
            const std::string path = folder + "/" + family.name + "-" + LayoutName(layout) + ".xml";
            std::size_t bytes = 0;
            {
                // The document lives only in this block, so the parent has let go of it before the
                // children run. Its real length is kept, because the ratios divide by the bytes
                // written and not by the target.
                const Document document = MakeOfSize(family.maker, target, layout);
                bytes = document.bytes.size();
                std::ofstream(path, std::ios::binary) << document.bytes;
            }
            const Load library = loadInFreshProcess("library", path);
            const Load bare = loadInFreshProcess("libxml2", path);
            // Removed at once, so that one large document at a time is on the disk.
            std::filesystem::remove(path);
            // A failed load gives -1, which cannot raise worst; it shows in its own row instead.
            const double ratio =
                library.peakKib < 0 ? -1 : library.peakKib * 1024.0 / static_cast<double>(bytes);
            if (ratio > worst) worst = ratio;
            char size[32];
            std::snprintf(size, sizeof size, "%.2f MB", static_cast<double>(bytes) / 1e6);
            table << "| " << family.title << " | " << LayoutName(layout) << " | " << size << " | "
                  << megabytes(library.peakKib) << " | " << perByte(library.peakKib, bytes) << " | "
                  << megabytes(library.heldKib) << " | " << megabytes(bare.peakKib) << " | "
                  << perByte(bare.peakKib, bytes) << " | "
                  << (ratio < 0                        ? "—"
                      : ratio <= kMaxBytesPerInputByte ? "PASS"
                                                       : "**MISS**")
                  << " |\n";
        }
    }
    std::filesystem::remove_all(folder);

    char worstText[32];
    std::snprintf(worstText, sizeof worstText, "%.1f", worst);
    table << "\nWorst: " << worstText << " bytes per input byte (target ≤ 12): "
          << (worst >= 0 && worst <= kMaxBytesPerInputByte ? "PASS" : "**MISS**") << "\n";
    std::cout << table.str();
    if (!resultsPath.empty()) {
        std::ofstream out(resultsPath);
        out << table.str();
        if (!out) {
            std::cerr << "cannot write " << resultsPath << "\n";
            return 1;
        }
    }
    // The status tells whether at least one library load was measured. Missing the limit shows in
    // the table but does not change the status.
    return worst >= 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string resultsPath;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // The path is the argument after --load=; with none there, the option falls through to the
        // usage message and status 2.
        if (argument.rfind("--load=", 0) == 0 && i + 1 < argc)
            return measureLoad(argument.substr(std::strlen("--load=")), argv[i + 1]);
        if (argument.rfind("--results-md=", 0) == 0) {
            resultsPath = argument.substr(std::strlen("--results-md="));
        } else {
            std::cerr << "usage: " << argv[0]
                      << " [--results-md=PATH] | --load=library|libxml2 PATH\n";
            return 2;
        }
    }
    return measureAll(resultsPath);
}
