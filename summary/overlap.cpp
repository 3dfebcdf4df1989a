#include "summary/overlap.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "sim/random_source.h"

namespace zetpa {

draw_overlap overlap_of(std::span<const seed_row> rows) {
    // Each run covers a stretch of places: from the one after its seed's (its first draw)
    // for as many places as it read. A stretch that passes the end of the cycle goes on
    // from place 0, and one of the whole cycle covers every place, so it only adds to the
    // count of runs at each place.
    std::vector<std::pair<std::int64_t, int>> edges;  // place, runs beginning minus ending there
    edges.reserve(rows.size() * 4);
    int everywhere = 0;
    for (const seed_row& row : rows) {
        if (row.draws <= 0) continue;
        if (row.draws >= cycle_length) {
            ++everywhere;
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
    int runs = everywhere;  // the runs that read the places from `at` to the next edge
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

}  // namespace zetpa
