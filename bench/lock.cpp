// What the writer lock costs: taking and releasing it alone against a whole
// write call on a 10 KB file, and the calls per second that 1 and 8 writers
// (threads of one process, and processes) get through on one file.
//
//   zevxmlul_bench_lock [--results-md=PATH] [--seconds=S]

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <zevxmlul/zevxmlul.h>

#include "frame/file_lock.h"

namespace {

using Clock = std::chrono::steady_clock;
using zevxmlul::CString;

// A device directory of about 10 KB.
std::string SmallDirectory() {
    // The 100 entries carry the ids DEV-0 to DEV-99 and come to about 8.6 kB with the header and
    // root element. The ids that the measurements add, W0 onwards and DEV-NEW, do not clash with
    // them.
    std::string text = "<?xml version=\"1.0\"?>\n<DEVICES>\n";
    for (int i = 0; i < 100; ++i)
        text += "<DEVICE deviceType=\"printer\"><DEVICEID>DEV-" + std::to_string(i) +
                "</DEVICEID><NAME>Printer</NAME></DEVICE>\n";
    return text + "</DEVICES>\n";
}

void WritePlain(const std::string& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes it,
    // so the whole file is written before any measurement opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Median of `rounds` timings of `calls` runs of job, in microseconds per run.
template <class Job>
double MedianMicroseconds(int rounds, int calls, Job job) {
    std::vector<double> perCall;
    for (int r = 0; r < rounds; ++r) {
        // Two clock readings enclose the whole batch, so their own cost is spread over all its
        // calls and a job of a few microseconds can still be timed.
        const auto start = Clock::now();
        for (int c = 0; c < calls; ++c) job();
        const std::chrono::duration<double, std::micro> took = Clock::now() - start;
        perCall.push_back(took.count() / calls);
    }
    // Sorting puts the median at index size / 2: with 21 rounds that is index 10, with ten values
    // on either side. A few rounds disturbed by other work hardly move it, as they would a mean.
    // There must be at least one round.
    std::sort(perCall.begin(), perCall.end());
    return perCall[perCall.size() / 2];
}

// One writer's loop: adds its own device and removes it again, so that the
// file keeps its size; two calls a turn. Returns the calls made.
long EditUntil(const std::string& path, const std::string& id, Clock::time_point end) {
    // Writers on the same file need different ids, so that each removes just the device it added
    // itself.
    long calls = 0;
    while (Clock::now() < end) {
        // The removal runs only if the creation succeeded. A failure ends the calling process,
        // since a rate that includes failed calls would mean nothing.
        if (zevxmlul::DIR_createDevice(path, "printer", id, "Writer", "") !=
                zevxmlul::DIR_RESULT_SUCCESS ||
            zevxmlul::DIR_removeDevice(path, id) != zevxmlul::DIR_RESULT_SUCCESS) {
            std::cerr << "a call failed\n";
            std::exit(1);
        }
        calls += 2;
    }
    return calls;
}

double CallsPerSecondFromThreads(const std::string& path, int writers, double seconds) {
    // Starting from a fresh file gives every measurement the same content, whatever the one before
    // left behind.
    WritePlain(path, SmallDirectory());
    // Each thread adds its count once, after its loop, so the shared counter causes no contention
    // while calls are being made.
    std::atomic<long> total{0};
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while threads start. The rest is
    // captured by reference, which holds because all threads are joined before this function
    // returns.
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] { total += EditUntil(path, "W" + std::to_string(w), end); });
    for (std::thread& thread : threads) thread.join();
    return static_cast<double>(total) / seconds;
}

double CallsPerSecondFromProcesses(const std::string& path, int writers, double seconds) {
    WritePlain(path, SmallDirectory());
    // The deadline is fixed before the first fork and inherited by each child, so all of them stop
    // at the same moment however long the forking takes.
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    std::vector<std::pair<pid_t, int>> children;
    for (int w = 0; w < writers; ++w) {
        // Each child has a pipe of its own to send its count back, because after fork a change to
        // the parent's variables would not be seen there.
        int channel[2];
        if (::pipe(channel) != 0) std::exit(1);
        const pid_t child = ::fork();
        if (child == 0) {
            // The child leaves through _exit, so it neither flushes output buffers copied from the
            // parent nor runs the parent's exit handlers.
            const long calls = EditUntil(path, "W" + std::to_string(w), end);
            if (::write(channel[1], &calls, sizeof calls) != static_cast<ssize_t>(sizeof calls))
                ::_exit(1);
            ::_exit(0);
        }
        ::close(channel[1]);
        // The parent has closed its copy of the write end by now, before the next fork can pass it
        // on. A child that dies without writing therefore gives end of file instead of blocking
        // the read below.
        children.emplace_back(child, channel[0]);
    }
    long total = 0;
    for (const auto& [child, channel] : children) {
        long calls = 0;
        // This waits until the child reports or exits. A child without a full count adds nothing
        // to the total. One long fits in the pipe, so children read later do not block while they
        // wait their turn.
        if (::read(channel, &calls, sizeof calls) == static_cast<ssize_t>(sizeof calls))
            total += calls;
        ::close(channel);
        ::waitpid(child, nullptr, 0);
    }
    return static_cast<double>(total) / seconds;
}

std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::string resultsPath;
    double seconds = 3.0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // The offsets 13 here and 10 below are the lengths of the two option prefixes and must
        // change with them.
        if (argument.rfind("--results-md=", 0) == 0) resultsPath = argument.substr(13);
        if (argument.rfind("--seconds=", 0) == 0) seconds = std::atof(argument.c_str() + 10);
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zevxmlul-bench-lock-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so from here on pattern holds the name of the real
    // folder, which is removed at the end.
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const std::string path = pattern + "/devices.xml";
    const std::string bytes = SmallDirectory();
    WritePlain(path, bytes);

    const int rounds = 21;
    // The lock object lives for one run of the lambda, so each run is one acquisition and one
    // release. Nothing else uses the file now, which makes this the uncontended cost.
    const double lock =
        MedianMicroseconds(rounds, 2000, [&] { const zevxmlul::frame::FileLock taken(path); });
    const double call = MedianMicroseconds(rounds, 100,
                                           [&] {
                                               // Creating and removing the same device restores the
                                               // directory for the next run. The pair is two write
                                               // calls, hence the division by 2.
                                               zevxmlul::DIR_createDevice(
                                                   path, "printer", "DEV-NEW", "New printer", "");
                                               zevxmlul::DIR_removeDevice(path, "DEV-NEW");
                                           }) /
                        2;

    std::ostringstream out;
    out << "### Writer lock\n\n"
        << "A device directory of " << Fixed(static_cast<double>(bytes.size()) / 1000.0, 1)
        << " kB; medians of " << rounds << " rounds (`bench/lock.cpp`, `zevxmlul_bench_lock`).\n\n"
        << "| measure | value |\n|---|---|\n"
        << "| lock taken and released, uncontended | " << Fixed(lock, 1) << " µs |\n"
        << "| write call (`DIR_createDevice` / `DIR_removeDevice`), lock included | "
        << Fixed(call, 1) << " µs |\n"
        << "| lock share of the write call (limit 5 %) | " << Fixed(100.0 * lock / call, 2)
        << " % |\n\n";

    out << "Writers on one file, each adding its own device and removing it again for "
        << Fixed(seconds, 0) << " s; every update is kept, so the calls follow one another.\n\n"
        << "| writers | threads of one process: calls/s | processes: calls/s |\n|---|---|---|\n";
    // Each cell is measured while its row is being built, so the four runs follow one another and
    // take about 12 s at the default of 3 s each. The writer threads are joined before the
    // processes are forked.
    for (int writers : {1, 8})
        out << "| " << writers << " | "
            << Fixed(CallsPerSecondFromThreads(path, writers, seconds), 0) << " | "
            << Fixed(CallsPerSecondFromProcesses(path, writers, seconds), 0) << " |\n";

    std::cout << out.str();
    if (!resultsPath.empty()) std::ofstream(resultsPath) << out.str();
    std::filesystem::remove_all(pattern);
    return 0;
}
