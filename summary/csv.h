#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "survey/seed_run.h"

namespace zetpa {

/// The CSV header line (RFC 4180, with its line feed).
std::string csv_header();

/// One seed's CSV row, with its line feed.
std::string csv_row(const seed_row& row);

/// One seed's row as the page passes it between its workers: the CSV row with the draws
/// the run read after its last field (the summary's overlap needs them; the CSV leaves
/// them out), with its line feed. Only `read_row_records` reads it.
std::string row_record(const seed_row& row);

/// The rows of records one after another, as `row_record` writes them; reading stops at
/// the first line that is not one.
std::vector<seed_row> read_row_records(std::string_view text);

/// The CSV file of rows given as records: the header and each row's CSV line.
std::string csv_of_records(std::string_view text);

}  // namespace zetpa
