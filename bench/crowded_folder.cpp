// What the entries beside a file cost its writer: a write call on a 10 KB
// device directory alone in its folder against the same call on the same
// file in a folder of 100,000 other entries. The writer finds what a dead
// writer left by its name, never by listing the folder, so the two should
// cost the same (limit: 1.1 times). Runs of the two alternate, each pair in
// a changing order, and the ratio is the median of the pairs' ratios.
//
//   zevxmlul_bench_folder [--results-md=PATH] [--entries=N] [--rounds=R]

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <zevxmlul/zevxmlul.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string SmallDirectory() {
    std::string text = "<?xml version=\"1.0\"?>\n<DEVICES>\n";
    for (int i = 0; i < 100; ++i)
        text += "<DEVICE deviceType=\"printer\"><DEVICEID>DEV-" + std::to_string(i) +
                "</DEVICEID><NAME>Printer</NAME></DEVICE>\n";
    return text + "</DEVICES>\n";
}

// Microseconds per write call of calls pairs of an added and a removed device.
double MicrosecondsPerCall(const std::string& path, int calls) {
    const auto start = Clock::now();
    for (int c = 0; c < calls; ++c) {
        if (zevxmlul::DIR_createDevice(path, "printer", "DEV-NEW", "New", "") != 1 ||
            zevxmlul::DIR_removeDevice(path, "DEV-NEW") != 1) {
            std::cerr << "a call failed on " << path << "\n";
            std::exit(1);
        }
    }
    const std::chrono::duration<double, std::micro> took = Clock::now() - start;
    return took.count() / (2.0 * calls);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Entries such as a busy folder holds, several of them the temporary names
// of other files; false when one could not be made.
bool FillFolder(const std::string& folder, int entries) {
    for (int n = 0; n < entries; ++n) {
        const std::string name = n % 10 == 0 ? "/.file-" + std::to_string(n) + ".xml.tmp"
                                             : "/file-" + std::to_string(n) + ".xml";
        const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return false;
        ::close(fd);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string resultsPath;
    int entries = 100000;
    int rounds = 31;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--results-md=", 0) == 0) resultsPath = argument.substr(13);
        if (argument.rfind("--entries=", 0) == 0) entries = std::atoi(argument.c_str() + 10);
        if (argument.rfind("--rounds=", 0) == 0) rounds = std::atoi(argument.c_str() + 9);
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zevxmlul-bench-folder-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const std::string alone = pattern + "/alone";
    const std::string crowded = pattern + "/crowded";
    std::filesystem::create_directory(alone);
    std::filesystem::create_directory(crowded);
    if (!FillFolder(crowded, entries)) return 1;
    const std::string bytes = SmallDirectory();
    const std::string paths[] = {alone + "/devices.xml", crowded + "/devices.xml"};
    for (const std::string& path : paths) std::ofstream(path, std::ios::binary) << bytes;

    constexpr int kCalls = 50;
    for (const std::string& path : paths) MicrosecondsPerCall(path, kCalls);  // warm-up
    std::vector<double> aloneTimes;
    std::vector<double> crowdedTimes;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        double time[2];
        const int first = round % 2;
        time[first] = MicrosecondsPerCall(paths[first], kCalls);
        time[1 - first] = MicrosecondsPerCall(paths[1 - first], kCalls);
        aloneTimes.push_back(time[0]);
        crowdedTimes.push_back(time[1]);
        ratios.push_back(time[1] / time[0]);
    }

    std::ostringstream out;
    out << "### Write call in a crowded folder\n\n"
        << "A device directory of " << Fixed(static_cast<double>(bytes.size()) / 1000.0, 1)
        << " kB written (`DIR_createDevice` / `DIR_removeDevice`) alone in its folder and among "
        << entries << " other entries; " << rounds << " alternating pairs of runs of " << 2 * kCalls
        << " calls, medians (`bench/crowded_folder.cpp`, `zevxmlul_bench_folder`).\n\n"
        << "| measure | value |\n|---|---|\n"
        << "| write call, folder without other entries | " << Fixed(Median(aloneTimes), 1)
        << " µs |\n"
        << "| write call, folder of " << entries << " entries | " << Fixed(Median(crowdedTimes), 1)
        << " µs |\n"
        << "| ratio, median of the pairs (limit 1.1) | " << Fixed(Median(ratios), 3) << " |\n\n";
    std::cout << out.str();
    if (!resultsPath.empty()) std::ofstream(resultsPath) << out.str();
    std::filesystem::remove_all(pattern);
    return 0;
}
