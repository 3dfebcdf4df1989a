// The window look-ups of path_figures against a plain walk from jackpot to jackpot, on
// small closed paths of every shape that the blocks meet: shorter than a block, a block
// and one either side, many blocks; windows inside a block, across blocks, across the
// path's end and over many laps.

#include "survey/path_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace zetpa {

void PrintTo(const window_figures& w, std::ostream* out) {
    *out << "{jackpots " << w.jackpots << ", spins " << w.spins << ", kakuhen " << w.kakuhen_entries
         << ", chains " << w.chains << ", chain total " << w.chain_total << ", longest chain "
         << w.longest_chain << ", longest dry spell " << w.longest_dry_spell << "}";
}

namespace {

struct closed_path {
    std::vector<std::uint16_t> dry;
    std::vector<std::uint8_t> marks;

    path_figures figures(int threads = 0) const {
        std::unique_ptr<std::uint16_t[]> d(new std::uint16_t[dry.size()]);
        std::unique_ptr<std::uint8_t[]> m(new std::uint8_t[marks.size()]);
        std::copy(dry.begin(), dry.end(), d.get());
        std::copy(marks.begin(), marks.end(), m.get());
        task_pool pool(threads);
        return path_figures(dry.size(), std::move(d), std::move(m), pool);
    }
    std::int64_t lap_spins() const {
        std::int64_t s = 0;
        for (std::uint16_t d : dry) s += d;
        return s;
    }
};

// Random dry spells and marks: the look-ups do not rely on the marks making sense as a
// run's would. Now and then a dry spell near the top of its range.
closed_path random_path(std::size_t n, std::mt19937& gen) {
    closed_path p;
    std::uniform_int_distribution<int> dry(1, 900), marks(0, 255), rare(0, 50);
    for (std::size_t i = 0; i < n; ++i) {
        p.dry.push_back(static_cast<std::uint16_t>(rare(gen) == 0 ? 65535 - rare(gen) : dry(gen)));
        p.marks.push_back(static_cast<std::uint8_t>(marks(gen)));
    }
    return p;
}

// The window, a jackpot at a time.
window_figures walk_window(const closed_path& p, std::size_t start,
                           std::optional<std::int64_t> spins,
                           std::optional<std::int64_t> jackpots) {
    window_figures w;
    for (std::size_t j = start;; j = (j + 1) % p.dry.size()) {
        if (jackpots && w.jackpots == *jackpots) break;
        if (spins && w.spins + p.dry[j] > *spins) break;
        ++w.jackpots;
        w.spins += p.dry[j];
        w.kakuhen_entries += (p.marks[j] & jackpot_marks::kakuhen) != 0;
        w.chains += (p.marks[j] & jackpot_marks::chain_begun) != 0;
        const std::int64_t chain = p.marks[j] & jackpot_marks::chain_end;
        w.chain_total += chain;
        w.longest_chain = std::max(w.longest_chain, chain);
        w.longest_dry_spell = std::max<std::int64_t>(w.longest_dry_spell, p.dry[j]);
    }
    return w;
}

TEST(PathFigures, WindowsEqualAWalkJackpotByJackpot) {
    std::mt19937 gen(22);
    for (std::size_t n : {1u, 2u, 63u, 64u, 65u, 127u, 128u, 129u, 1000u, 4097u}) {
        const closed_path p = random_path(n, gen);
        const path_figures f = p.figures(3);
        ASSERT_EQ(f.jackpots(), n);
        const std::int64_t lap = p.lap_spins();
        const auto jn = static_cast<std::int64_t>(n);
        std::vector<std::size_t> starts = {0, 1 % n, n / 2, n - 1};
        for (int i = 0; i < 4; ++i)
            starts.push_back(std::uniform_int_distribution<std::size_t>(0, n - 1)(gen));
        const std::vector<std::optional<std::int64_t>> jackpot_limits = {
            std::nullopt, 0, 1, 2, 63, 64, 65, jn - 1, jn, jn + 1, 3 * jn + 5};
        const std::vector<std::optional<std::int64_t>> spin_limits = {
            std::nullopt, 0, 1, 900, lap / 2, lap - 1, lap, lap + 1, 5 * lap / 2};
        for (std::size_t start : starts)
            for (const auto& jackpots : jackpot_limits)
                for (const auto& spins : spin_limits) {
                    if (!jackpots && !spins) continue;
                    SCOPED_TRACE("n " + std::to_string(n) + " start " + std::to_string(start) +
                                 " jackpots " + (jackpots ? std::to_string(*jackpots) : "-") +
                                 " spins " + (spins ? std::to_string(*spins) : "-"));
                    ASSERT_EQ(f.window(start, spins, jackpots),
                              walk_window(p, start, spins, jackpots));
                }
    }
}

TEST(PathFigures, WindowsOfManyLapsAtTheLargestLimits) {
    // Dry spells 1, 2, 3, a kakuhen jackpot first, a chain of 5 ending on the last: a lap
    // is 3 jackpots and 6 spins. 2147483647 jackpots from the first are 715827882 laps and
    // one jackpot; 2147483647 spins from the second are 357913941 laps and 1 spin, too few
    // for its dry spell of 2.
    closed_path p{{1, 2, 3}, {jackpot_marks::kakuhen | jackpot_marks::chain_begun, 0, 5}};
    const path_figures f = p.figures();
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    window_figures w = f.window(0, std::nullopt, most);
    EXPECT_EQ(w.jackpots, most);
    EXPECT_EQ(w.spins, 715827882ll * 6 + 1);
    EXPECT_EQ(w.kakuhen_entries, 715827883);
    EXPECT_EQ(w.chains, 715827883);
    EXPECT_EQ(w.chain_total, 715827882ll * 5);
    EXPECT_EQ(w.longest_chain, 5);
    EXPECT_EQ(w.longest_dry_spell, 3);
    w = f.window(1, most, std::nullopt);
    EXPECT_EQ(w.jackpots, 357913941ll * 3);
    EXPECT_EQ(w.spins, 357913941ll * 6);
    // Both limits: whichever the window meets first.
    EXPECT_EQ(f.window(1, most, 7).spins, 2 + 3 + 1 + 2 + 3 + 1 + 2);
    EXPECT_EQ(f.window(1, 11, most).jackpots, 5);
}

}  // namespace
}  // namespace zetpa
