#pragma once

// Waiting out another program's hold on a file. Windows builds only.
//
// A file another program holds open without sharing it, or a lock file its
// last holder is just removing, makes a step fail for a moment; the step is
// tried again after pauses that grow from 1 ms to 16 ms, for as long as the
// lock timeout allows (zevxmlul/locking.h), so that such a hold is waited
// for exactly like another writer's lock.

#include <algorithm>
#include <chrono>
#include <thread>

namespace zevxmlul::frame {

class RetryWithin {
public:
    // timeoutMilliseconds: 0 gives no second try, a negative value no limit.
    explicit RetryWithin(int timeoutMilliseconds)
        : m_timeout(timeoutMilliseconds),
          m_deadline(Clock::now() + std::chrono::milliseconds(std::max(timeoutMilliseconds, 0))) {}

    // Waits for the next try: false, at once, when the time is up.
    bool Pause() {
        if (m_timeout >= 0) {
            const Clock::time_point now = Clock::now();
            if (now >= m_deadline) return false;
            m_pause = std::min<Clock::duration>(m_pause, m_deadline - now);
        }
        std::this_thread::sleep_for(m_pause);
        m_pause = std::min<Clock::duration>(m_pause * 2, std::chrono::milliseconds(16));
        return true;
    }

    int Timeout() const { return m_timeout; }

private:
    using Clock = std::chrono::steady_clock;

    int m_timeout;
    Clock::time_point m_deadline;
    Clock::duration m_pause = std::chrono::milliseconds(1);
};

}  // namespace zevxmlul::frame
