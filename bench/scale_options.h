#pragma once

// What one run of the scale benchmark measures and where it writes.

#include <string>
#include <vector>

namespace zevxmlul::bench::scale {

struct Options {
    std::string resultsMarkdown;
    std::string plotFolder;
    int rounds = 7;
    double seconds = 0.5;
    std::vector<int> workers{1, 2, 4, 8, 16};
    std::string cells;
};

}  // namespace zevxmlul::bench::scale
