#include "summary/overlap.h"

#include <algorithm>
#include <array>
#include <vector>

#include "sim/random_source.h"
#include "survey/cycle_place.h"

namespace zetpa {
namespace {

/// The places from `start` up to `end`, not included, that a run reads.
struct stretch {
    std::uint32_t start;
    std::int64_t end;
};

/// In the order of their starts, by two passes of a counting sort on the starts' halves:
/// a few hundred microseconds for 65536 runs, where a comparison sort takes milliseconds.
void sort_by_start(std::vector<stretch>& s) {
    std::vector<stretch> other(s.size());
    std::vector<std::size_t> first(65537);  // where each half's stretches go
    for (int shift : {0, 16}) {
        std::fill(first.begin(), first.end(), 0);
        for (const stretch& x : s) ++first[(x.start >> shift & 0xFFFF) + 1];
        for (std::size_t h = 1; h < first.size(); ++h) first[h] += first[h - 1];
        for (const stretch& x : s) other[first[x.start >> shift & 0xFFFF]++] = x;
        s.swap(other);
    }
}

}  // namespace

draw_overlap overlap_of(std::span<const seed_row> rows) {
    // Each run covers a stretch of places: from the one after its seed's (its first draw)
    // for as many places as it read. A stretch that passes the end of the cycle goes on
    // from place 0, and one of the whole cycle covers every place, so it only adds to the
    // count of runs at each place. A seed's state is its lower 16 bits.
    const cycle_places& places = cycle_places::table();
    std::vector<stretch> stretches;
    stretches.reserve(rows.size() + 1);
    int everywhere = 0;
    for (const seed_row& row : rows) {
        if (row.draws <= 0) continue;
        if (row.draws >= cycle_length) {
            ++everywhere;
            continue;
        }
        const std::int64_t first =
            (std::int64_t{places.place(static_cast<std::uint16_t>(row.seed))} + 1) % cycle_length;
        const std::int64_t end = first + row.draws;
        stretches.push_back({static_cast<std::uint32_t>(first), std::min(end, cycle_length)});
        if (end > cycle_length) stretches.push_back({0, end - cycle_length});
    }
    sort_by_start(stretches);

    // From each start to the next, the places that at least one and at least two of the
    // stretches begun so far read: those below the largest end met and below the second
    // largest, for a place is read by as many stretches begun before it as end after it.
    std::array<std::int64_t, 2> covered{};  // by one stretch or more, by two or more
    std::int64_t largest = 0, second = 0;
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        const stretch& s = stretches[i];
        if (s.end > largest)
            second = largest, largest = s.end;
        else if (s.end > second)
            second = s.end;
        const std::int64_t next = i + 1 < stretches.size() ? stretches[i + 1].start : cycle_length;
        covered[0] += std::max<std::int64_t>(std::min(largest, next) - s.start, 0);
        covered[1] += std::max<std::int64_t>(std::min(second, next) - s.start, 0);
    }
    // The runs of the whole cycle read every place besides.
    draw_overlap o;
    o.read = everywhere >= 1 ? cycle_length : covered[0];
    o.shared = everywhere >= 2 ? cycle_length : everywhere == 1 ? covered[0] : covered[1];
    return o;
}

}  // namespace zetpa
