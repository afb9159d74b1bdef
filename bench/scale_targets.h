#pragma once

// The targets of the scale benchmark: each a ratio of two cells, taken
// within each round, and the table of their verdicts.

#include <ostream>
#include <string>
#include <vector>

#include "scale_cells.h"
#include "scale_profiles.h"

namespace zevxmlul::bench::scale {

struct Target {
    std::string text;
    std::string measured;   // cell name
    std::string reference;  // cell name
    double limit;
    bool atLeast;  // the ratio must reach the limit, else stay below it
};

// The reader targets ask for 8 times on 16 cores; a machine with fewer
// cores is asked for its share.
double ReaderScalingLimit();

// The targets of the run, for the readers' file sets given.
std::vector<Target> Targets(const std::vector<ProfileFiles>& readSets);

// The table of targets: each one's median ratio, quartiles, limit and
// verdict, or "not measured" where a cell did not run.
void WriteTargets(std::ostream& out, const std::vector<Target>& targets, const Figures& figures);

}  // namespace zevxmlul::bench::scale
