#include "summary/overlap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/random_source.h"

namespace zetpa {
namespace {

seed_row run_of(std::int32_t seed, std::int64_t draws) {
    seed_row r;
    r.seed = seed;
    r.draws = draws;
    return r;
}

// The overlap counted place by place: the runs at each place the runs read.
draw_overlap counted(const std::vector<seed_row>& rows) {
    std::unordered_map<std::uint32_t, int> runs_at;
    for (const seed_row& r : rows) {
        random_source rng;
        rng.seed_random(static_cast<std::uint16_t>(r.seed));
        for (std::int64_t d = 0; d < r.draws; ++d) {
            rng.draw_raw();
            ++runs_at[rng.state()];
        }
    }
    draw_overlap o;
    for (const auto& [state, runs] : runs_at) {
        o.read += 1;
        o.shared += runs >= 2;
    }
    return o;
}

// The seeds in the order of their places on the cycle.
std::vector<std::int32_t> seeds_by_place() {
    std::vector<std::pair<std::uint32_t, std::int32_t>> places;
    for (std::int32_t seed = 0; seed < 65536; ++seed)
        places.emplace_back(random_source::cycle_position(static_cast<std::uint32_t>(seed)), seed);
    std::sort(places.begin(), places.end());
    std::vector<std::int32_t> seeds;
    for (const auto& [place, seed] : places) seeds.push_back(seed);
    return seeds;
}

TEST(Overlap, EqualsThePlacesCountedOneByOne) {
    std::vector<std::int32_t> order = seeds_by_place();
    auto place = [](std::int32_t seed) {
        return std::int64_t{random_source::cycle_position(static_cast<std::uint32_t>(seed))};
    };
    std::int32_t a = order[100], b = order[101], c = order[102];
    std::int64_t gap = place(b) - place(a);
    // Neighbours on the cycle: apart, just touching, overlapping, one inside another, and
    // the last seed's run going on past the end of the cycle into the first one's.
    const std::vector<std::vector<seed_row>> cases = {
        {run_of(a, gap / 2), run_of(b, 1000)},
        {run_of(a, gap), run_of(b, 1000)},
        {run_of(a, gap + 500), run_of(b, 1000)},
        {run_of(a, gap + 5000), run_of(b, 1000), run_of(c, 70000)},
        {run_of(a, 200000), run_of(b, 200000), run_of(c, 200000), run_of(a, 0)},
        {run_of(order.back(), cycle_length - place(order.back()) + place(order[0]) + 300),
         run_of(order[0], 1000)},
    };
    for (const std::vector<seed_row>& rows : cases) {
        draw_overlap fast = overlap_of(rows), slow = counted(rows);
        EXPECT_EQ(fast.read, slow.read) << rows.size();
        EXPECT_EQ(fast.shared, slow.shared) << rows.size();
    }
    draw_overlap touching = overlap_of(cases[1]);
    EXPECT_EQ(touching.shared, 0);
    EXPECT_EQ(touching.read, gap + 1000);
}

// The overlap from every stretch's two ends sorted together, each place between two
// ends read by as many runs as have begun and not yet ended there; each seed's place
// found bit by bit.
draw_overlap by_sorted_ends(const std::vector<seed_row>& rows) {
    std::vector<std::pair<std::int64_t, int>> edges;  // place, runs beginning minus ending
    int runs = 0;
    for (const seed_row& row : rows) {
        if (row.draws <= 0) continue;
        if (row.draws >= cycle_length) {
            ++runs;
            continue;
        }
        std::int64_t first =
            (std::int64_t{random_source::cycle_position(static_cast<std::uint16_t>(row.seed))} +
             1) %
            cycle_length;
        std::int64_t end = first + row.draws;
        edges.emplace_back(first, 1);
        if (end <= cycle_length) {
            edges.emplace_back(end, -1);
        } else {
            edges.emplace_back(cycle_length, -1);
            edges.emplace_back(0, 1);
            edges.emplace_back(end - cycle_length, -1);
        }
    }
    std::sort(edges.begin(), edges.end());
    draw_overlap o;
    std::int64_t at = 0;
    auto cover = [&](std::int64_t to) {
        if (runs >= 1) o.read += to - at;
        if (runs >= 2) o.shared += to - at;
        at = to;
    };
    for (const auto& [place, change] : edges) {
        cover(place);
        runs += change;
    }
    cover(cycle_length);
    return o;
}

TEST(Overlap, EqualsTheSortedEndsForEverySeed) {
    std::mt19937_64 gen(29);
    // Every seed, or a stretch of them, reading up to 2^12, 2^16 or 2^20 draws (from runs
    // far apart to most of them overlapping, some past the end of the cycle), and with
    // none, one or two runs of the whole cycle among them.
    for (std::int32_t seeds : {65536, 1000})
        for (int bits : {12, 16, 20})
            for (int whole : {0, 1, 2}) {
                SCOPED_TRACE(std::to_string(seeds) + " seeds, " + std::to_string(bits) + " bits, " +
                             std::to_string(whole) + " whole");
                std::vector<seed_row> rows;
                for (std::int32_t seed = 65536 - seeds; seed < 65536; ++seed)
                    rows.push_back(run_of(seed, static_cast<std::int64_t>(gen() >> (64 - bits))));
                for (int i = 0; i < whole; ++i)
                    rows[static_cast<std::size_t>(i) * 7].draws = cycle_length + i;
                const draw_overlap fast = overlap_of(rows), plain = by_sorted_ends(rows);
                EXPECT_EQ(fast.read, plain.read);
                EXPECT_EQ(fast.shared, plain.shared);
            }
}

TEST(Overlap, AWholeCycleRunSharesEveryPlaceAnotherReads) {
    draw_overlap o = overlap_of(std::vector<seed_row>{run_of(7, cycle_length), run_of(9, 12345)});
    EXPECT_EQ(o.read, cycle_length);
    EXPECT_EQ(o.shared, 12345);
    o = overlap_of(std::vector<seed_row>{run_of(7, cycle_length), run_of(9, cycle_length)});
    EXPECT_EQ(o.shared, cycle_length);
    o = overlap_of(std::vector<seed_row>{run_of(7, cycle_length)});
    EXPECT_EQ(o.shared, 0);
}

}  // namespace
}  // namespace zetpa
