/*
 * Turns a seed's results into CSV text and reads such text back. One table of names and member
 * pointers drives the header, the row writer and the record reader, so their column order can't
 * drift apart. Records carry one field more than CSV rows, the draws, so the reader takes records
 * and not plain CSV rows; turning records into CSV parses each one and writes it again without
 * that field.
 */
#include "summary/csv.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

namespace zetpa {
namespace {

// The CSV's columns after the seed, in order: the one place a row's layout is written.
constexpr std::array<std::pair<const char*, std::int64_t seed_row::*>, 7> csv_columns = {{
    {"spins", &seed_row::spins},
    {"jackpots", &seed_row::jackpots},
    {"kakuhen_entries", &seed_row::kakuhen_entries},
    {"chains", &seed_row::chains},
    {"chain_total", &seed_row::chain_total},
    {"longest_chain", &seed_row::longest_chain},
    {"longest_dry_spell", &seed_row::longest_dry_spell},
}};

// The CSV line without its line feed.
std::string csv_fields(const seed_row& r) {
    std::string line = std::to_string(r.seed);
    for (const auto& column : csv_columns) {
        line += ',';
        line += std::to_string(r.*column.second);
    }
    return line;
}

// One decimal number and the separator after it, off the front of `text`.
bool read_field(std::string_view& text, std::int64_t& value, char separator) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end is tested before `*end` is read, so a number cut off at the end of the text fails
    // rather than passing as a shorter one. On failure `text` stays where it was.
    if (error != std::errc() || end == text.data() + text.size() || *end != separator) return false;
    // The 1 takes the separator too: "12,7\n" leaves "7\n".
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    return true;
}

}  // namespace

std::string csv_header() {
    std::string line = "seed";
    for (const auto& column : csv_columns) line += std::string(",") + column.first;
    return line + '\n';
}

std::string csv_row(const seed_row& r) { return csv_fields(r) + '\n'; }

std::string row_record(const seed_row& r) {
    return csv_fields(r) + ',' + std::to_string(r.draws) + '\n';
}

std::vector<seed_row> read_row_records(std::string_view text) {
    std::vector<seed_row> rows;
    while (!text.empty()) {
        seed_row r;
        std::int64_t seed = 0;
        // After one failed field `&&` skips the remaining reads, and the half-filled row is
        // dropped while the rows before it are kept.
        bool whole = read_field(text, seed, ',');
        for (const auto& column : csv_columns)
            whole = whole && read_field(text, r.*column.second, ',');
        whole = whole && read_field(text, r.draws, '\n');
        if (!whole) break;
        r.seed = static_cast<std::int32_t>(seed);
        rows.push_back(r);
    }
    return rows;
}

std::string csv_of_records(std::string_view text) {
    std::string csv = csv_header();
    for (const seed_row& r : read_row_records(text)) csv += csv_row(r);
    return csv;
}

}  // namespace zetpa
