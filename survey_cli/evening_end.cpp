#include "survey_cli/evening_end.h"

#include <algorithm>

namespace zetpa {

bool is_evening_end(const run_limits& evening, const evening_end& end) {
    return end.at_spin && evening.spin_limit > 0 && *end.at_spin == evening.spin_limit;
}

run_limits end_search_limits(const run_limits& evening, const evening_end& end) {
    // At the evening's last spin the point is its end (a table's closing row): the
    // jackpots of the whole evening, the last of them on any spin up to there.
    if (!end.at_jackpot || is_evening_end(evening, end)) return evening;
    // The evening's run up to that jackpot: the same spins as the whole evening's there.
    return {evening.spin_limit, *end.at_jackpot};
}

bool ends_as_asked(const seed_row& row, const run_limits& limits, const evening_end& end,
                   const row_source& rows) {
    if (end.jackpots && row.jackpots != *end.jackpots) return false;
    if (end.kakuhen_entries && row.kakuhen_entries != *end.kakuhen_entries) return false;
    if (end.chains && row.chains != *end.chains) return false;
    if (end.at_jackpot) {
        // The run must reach that jackpot, at that spin where one is given.
        if (row.jackpots != *end.at_jackpot) return false;
        if (end.at_spin && row.spins != *end.at_spin) return false;
    }
    const auto spells = static_cast<std::int64_t>(end.last_dry_spells.size());
    if (row.jackpots < spells) return false;
    // The spins at jackpot q: a run to that jackpot ends on it. From the last jackpot
    // back, so that most runs are told apart by their last dry spell.
    auto spins_at = [&](std::int64_t q) -> std::int64_t {
        if (q == 0) return 0;
        if (q == row.jackpots && limits.jackpot_limit == q) return row.spins;
        return rows({limits.spin_limit, static_cast<std::int32_t>(q)}, row.seed).spins;
    };
    std::int64_t after = spins_at(row.jackpots);
    for (std::int64_t i = spells - 1, q = row.jackpots; i >= 0; --i, --q) {
        const std::int64_t before = spins_at(q - 1);
        if (after - before != end.last_dry_spells[static_cast<std::size_t>(i)]) return false;
        after = before;
    }
    return true;
}

std::vector<std::function<void()>> end_search_tasks(
    std::span<const seed_row> rows, const run_limits& limits, const evening_end& end,
    const row_source& source, std::vector<char>& ends, const std::atomic<bool>& stop) {
    // Stretches of 1024 rows: each of a few milliseconds, enough for any thread count.
    constexpr std::size_t stretch = 1024;
    std::vector<std::function<void()>> tasks;
    for (std::size_t first = 0; first < rows.size(); first += stretch) {
        const std::size_t last = std::min(rows.size(), first + stretch);
        tasks.emplace_back([=, &end, &ends, &stop] {
            for (std::size_t i = first; i < last; ++i) {
                if (stop.load(std::memory_order_relaxed)) {
                    std::fill(ends.begin() + static_cast<std::ptrdiff_t>(i),
                              ends.begin() + static_cast<std::ptrdiff_t>(last), 0);
                    return;
                }
                ends[i] = ends_as_asked(rows[i], limits, end, source) ? 1 : 0;
            }
        });
    }
    return tasks;
}

}  // namespace zetpa
