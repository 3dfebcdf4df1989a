#include "summary/overlap.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "sim/random_source.h"
#include "survey/cycle_place.h"

namespace zetpa {
namespace {

/// A stretch of places that a run reads, as one number: its first place in the upper 32
/// bits, how many places in the lower (fewer than 2^32: a run of the whole cycle is
/// counted apart), so that stretches in the order of the numbers are in the order of
/// their starts.
using stretch = std::uint64_t;
stretch stretch_of(std::int64_t start, std::int64_t places) {
    assert(start >= 0 && start < cycle_length && places > 0 && places < cycle_length);
    return static_cast<std::uint64_t>(start) << 32 | static_cast<std::uint64_t>(places);
}
std::int64_t start_of(stretch s) { return static_cast<std::int64_t>(s >> 32); }
std::int64_t end_of(stretch s) { return start_of(s) + static_cast<std::int64_t>(s & 0xFFFFFFFF); }

/// In the order of their starts, by two passes of a counting sort, on the lower half of
/// the start and then on the upper: some hundred microseconds for 65536 runs, where a
/// comparison sort takes milliseconds.
void sort_by_start(std::vector<stretch>& s) {
    std::vector<stretch> other(s.size());
    std::vector<std::uint32_t> first(65537);  // where each half's stretches go
    for (int shift : {32, 48}) {
        std::fill(first.begin(), first.end(), 0);
        for (stretch x : s) ++first[(x >> shift & 0xFFFF) + 1];
        for (std::size_t h = 1; h < first.size(); ++h) first[h] += first[h - 1];
        for (stretch x : s) other[first[x >> shift & 0xFFFF]++] = x;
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
        stretches.push_back(stretch_of(first, std::min(end, cycle_length) - first));
        if (end > cycle_length) stretches.push_back(stretch_of(0, end - cycle_length));
    }
    sort_by_start(stretches);

    // From each start to the next, the places that at least one and at least two of the
    // stretches begun so far read: those below the largest end met and below the second
    // largest, for a place is read by as many stretches begun before it as end after it.
    std::array<std::int64_t, 2> covered{};  // by one stretch or more, by two or more
    std::int64_t largest = 0, second = 0;
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        const std::int64_t start = start_of(stretches[i]), end = end_of(stretches[i]);
        if (end > largest)
            second = largest, largest = end;
        else if (end > second)
            second = end;
        const std::int64_t next =
            i + 1 < stretches.size() ? start_of(stretches[i + 1]) : cycle_length;
        covered[0] += std::max<std::int64_t>(std::min(largest, next) - start, 0);
        covered[1] += std::max<std::int64_t>(std::min(second, next) - start, 0);
    }
    // The runs of the whole cycle read every place besides.
    draw_overlap o;
    o.read = everywhere >= 1 ? cycle_length : covered[0];
    o.shared = everywhere >= 2 ? cycle_length : everywhere == 1 ? covered[0] : covered[1];
    return o;
}

}  // namespace zetpa
