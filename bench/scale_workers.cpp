#include "scale_workers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zevxmlul::bench::scale {

namespace {

// What one worker reports: its calls and when its last call ended. calls
// is negative when a call failed.
struct Tally {
    std::int64_t calls = 0;
    std::int64_t endNanoseconds = 0;  // on the steady clock
};

std::int64_t Nanoseconds(Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

// Makes the worker, waits for the common start and calls until the
// deadline. Every worker has the same deadline whatever its set-up took.
Tally RunWorker(const MakeWorker& make, int index, Clock::time_point start,
                Clock::time_point deadline) {
    const std::unique_ptr<Worker> worker = make(index);
    std::this_thread::sleep_until(start);
    Tally tally;
    Clock::time_point now = Clock::now();
    while (now < deadline) {
        worker->Call();
        ++tally.calls;
        now = Clock::now();
    }
    tally.endNanoseconds = Nanoseconds(now);
    return tally;
}

// Room for the workers to be made (and, for processes, started) before the
// span begins, so that all of them start calling together.
Clock::time_point StartAfterSetUp(int workers) {
    return Clock::now() + std::chrono::milliseconds(50 + 5 * workers);
}

Clock::time_point DeadlineAfter(Clock::time_point start, double seconds) {
    return start +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

double Rate(const std::vector<Tally>& tallies, Clock::time_point start) {
    std::int64_t calls = 0;
    std::int64_t end = Nanoseconds(start);
    for (const Tally& tally : tallies) {
        if (tally.calls < 0) throw std::runtime_error("a worker's call failed");
        calls += tally.calls;
        end = std::max(end, tally.endNanoseconds);
    }
    return static_cast<double>(calls) / (static_cast<double>(end - Nanoseconds(start)) * 1e-9);
}

double FromThreads(const MakeWorker& make, int workers, double seconds) {
    const Clock::time_point start = StartAfterSetUp(workers);
    const Clock::time_point deadline = DeadlineAfter(start, seconds);
    std::vector<Tally> tallies(static_cast<std::size_t>(workers));
    std::vector<std::exception_ptr> failures(tallies.size());
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            const auto at = static_cast<std::size_t>(w);
            try {
                tallies[at] = RunWorker(make, w, start, deadline);
            } catch (...) {
                failures[at] = std::current_exception();
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    return Rate(tallies, start);
}

// The child's side: runs its worker and writes its tally into the pipe.
[[noreturn]] void RunChild(const MakeWorker& make, int index, Clock::time_point start,
                           Clock::time_point deadline, int channel) {
    Tally tally;
    try {
        tally = RunWorker(make, index, start, deadline);
    } catch (const std::exception& error) {
        std::cerr << "worker process " << index << ": " << error.what() << "\n";
        tally.calls = -1;
    } catch (...) {
        std::cerr << "worker process " << index << ": a call failed\n";
        tally.calls = -1;
    }
    const bool sent = ::write(channel, &tally, sizeof tally) == static_cast<ssize_t>(sizeof tally);
    ::_exit(sent && tally.calls >= 0 ? 0 : 1);
}

double FromProcesses(const MakeWorker& make, int workers, double seconds) {
    // The steady clock is the system's monotonic clock: one start for all.
    const Clock::time_point start = StartAfterSetUp(workers);
    const Clock::time_point deadline = DeadlineAfter(start, seconds);
    std::vector<std::pair<pid_t, int>> children;
    for (int w = 0; w < workers; ++w) {
        int channel[2];
        if (::pipe(channel) != 0) throw std::runtime_error("cannot make a pipe");
        std::cout.flush();
        const pid_t child = ::fork();
        if (child < 0) throw std::runtime_error("cannot start a worker process");
        if (child == 0) {
            ::close(channel[0]);
            RunChild(make, w, start, deadline, channel[1]);
        }
        ::close(channel[1]);
        children.emplace_back(child, channel[0]);
    }
    std::vector<Tally> tallies;
    for (const auto& [child, channel] : children) {
        Tally tally;
        if (::read(channel, &tally, sizeof tally) != static_cast<ssize_t>(sizeof tally))
            tally.calls = -1;
        ::close(channel);
        ::waitpid(child, nullptr, 0);
        tallies.push_back(tally);
    }
    return Rate(tallies, start);
}

}  // namespace

double CallsPerSecond(const MakeWorker& make, int workers, Spread spread, double seconds) {
    return spread == Spread::Threads ? FromThreads(make, workers, seconds)
                                     : FromProcesses(make, workers, seconds);
}

}  // namespace zevxmlul::bench::scale
