#pragma once

// The rows that a worker of the page made last, as it hands them to the page: the rows
// themselves as bytes, which only another instance of the same module reads back (the
// page's own, which keeps them for the summary), and their lines of zetpa-survey's CSV.

#include <span>
#include <type_traits>

#include "survey/seed_run.h"

namespace zetpa {

static_assert(std::is_trivially_copyable_v<seed_row>);

/// Keeps `rows` and makes their CSV lines, for zetpa_rows_made and zetpa_csv_made.
void rows_made(std::span<const seed_row> rows);

}  // namespace zetpa
