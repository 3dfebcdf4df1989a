#pragma once

#include <cstdint>
#include <span>

#include "survey/seed_run.h"

namespace zetpa {

/// How much of the generator's cycle of 2^32 states the runs read, and how much of that
/// more than one run reads: a run that reaches a place that another run has read draws
/// the same values from there on.
struct draw_overlap {
    std::int64_t read = 0;    // places on the cycle that at least one run reads
    std::int64_t shared = 0;  // places that two runs or more read
};

/// The overlap of the runs of `rows`, each starting at its seed's place on the cycle and
/// reading its `draws`; exact, from the places and the counts alone.
draw_overlap overlap_of(std::span<const seed_row> rows);

}  // namespace zetpa
