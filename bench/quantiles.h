#pragma once

// The figures of timed runs: seconds of a duration, quantiles and medians.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

namespace zevxmlul::bench::patterns {

inline double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The q-quantile, between the two nearest values in proportion.
inline double QuantileOf(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const std::size_t below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

inline double MedianOf(std::vector<double> values) { return QuantileOf(std::move(values), 0.5); }

}  // namespace zevxmlul::bench::patterns
