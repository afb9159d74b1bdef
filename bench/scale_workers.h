#pragma once

// Runs one kind of call from several workers at once, as threads of this
// process or as processes of their own, for a fixed span, and counts the
// calls they made: the calls per second a host with that many callers gets.

#include <chrono>
#include <functional>
#include <memory>

namespace zevxmlul::bench::scale {

using Clock = std::chrono::steady_clock;

// One caller: whatever it sets up (a connection, its file) is made before
// the timed span starts; each Call is one whole call and throws
// std::runtime_error when the call fails.
class Worker {
public:
    virtual ~Worker() = default;
    virtual void Call() = 0;
};

// Makes the worker of the given index (0-based); runs in the thread or the
// process that will call it.
using MakeWorker = std::function<std::unique_ptr<Worker>(int index)>;

enum class Spread { Threads, Processes };

// Calls per second of `workers` callers made by make, all started at the
// same moment and calling until `seconds` have passed: the calls of all of
// them over the span from the start to the end of the last call. Throws
// std::runtime_error when a call fails or a process cannot be started.
double CallsPerSecond(const MakeWorker& make, int workers, Spread spread, double seconds);

}  // namespace zevxmlul::bench::scale
