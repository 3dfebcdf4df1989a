#pragma once

#include <string>

#include "survey/seed_run.h"

namespace zetpa {

/// The CSV header line (RFC 4180, with its line feed).
std::string csv_header();

/// One seed's CSV row, with its line feed.
std::string csv_row(const seed_row& row);

}  // namespace zetpa
