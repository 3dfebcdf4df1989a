// The scan in plain C++, for processors without the vector paths: draw by draw, as the
// plain loop draws, but with nothing per spin besides the jackpot draw and its count.
// (Lanes in arrays, left to the compiler, measured slower than this loop.)

#include <algorithm>
#include <cstdint>
#include <span>

#include "sim/random_source.h"
#include "sim/run.h"
#include "sim/spin_scan.h"
#include "sim/spin_scan_paths.h"
#include "sim/stop_request.h"

#define ZETPA_SCAN_TARGET
#include "sim/spin_scan_blocks.h"
#include "sim/run_loop.h"

namespace zetpa {
namespace {

/// One raw draw at a time; `vector_raw_draws` needs a block, of one draw here.
class portable_lanes {
public:
    static constexpr int width = 1;

    explicit portable_lanes(std::uint32_t state) { rng_.set_state(state); }
    void raw_values(std::uint16_t* out) { *out = static_cast<std::uint16_t>(rng_.draw_raw()); }
    void next() {}

private:
    random_source rng_;
};

scan_result scan_draw_by_draw(std::uint32_t state, std::int32_t threshold,
                              std::uint64_t max_spins) {
    random_source rng;
    rng.set_state(state);
    for (std::uint64_t spins = 1;; ++spins) {
        auto r = static_cast<std::int32_t>(rng.draw_below(spin_draw_limit, spin_draw_divisor));
        if (r < threshold) return {rng.state(), spins, true};
        if (spins == max_spins) return {rng.state(), spins, false};
    }
}

}  // namespace

scan_result scan_spins_portable(std::uint32_t state, std::int32_t threshold,
                                std::uint64_t max_spins) {
    return scan_draw_by_draw(state, threshold, max_spins);
}

void vector_raw_draws_portable(std::uint32_t state, std::span<std::uint16_t> out) {
    raw_draws_of_blocks<portable_lanes>(state, out.data(), out.size());
}

void simulate_run_portable(const run_limits& limits, random_source& rng, run_events& events) {
    run_in_blocks<scan_draw_by_draw>(limits, rng, events);
}

}  // namespace zetpa
