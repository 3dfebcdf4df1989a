#include "summary/overlap.h"

#include <gtest/gtest.h>

#include <algorithm>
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
