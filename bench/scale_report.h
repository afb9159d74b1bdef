#pragma once

// What the scale benchmark writes: its tables in Markdown and the data of
// bench/scale.gp.

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scale_cells.h"
#include "scale_options.h"
#include "scale_profiles.h"

namespace zevxmlul::bench::scale {

// The load of the machine, as /proc/loadavg gives it over the last minute.
std::optional<double> LoadAverage();

struct Load {
    std::optional<double> atStart;
    std::optional<double> atEnd;
};

// The targets, the reader, writer and pattern tables and the notes on the
// run, in Markdown.
void WriteMarkdown(std::ostream& out, const std::vector<ProfileFiles>& readSets,
                   std::size_t editedBytes, const Medians& medians, const Figures& figures,
                   const Options& options, const Load& load);

// scale-reads-N.dat and scale-writes.dat in folder; throws
// std::runtime_error when a file cannot be written.
void WritePlotData(const std::string& folder, const std::vector<ProfileFiles>& readSets,
                   const Medians& medians, const Options& options);

}  // namespace zevxmlul::bench::scale
