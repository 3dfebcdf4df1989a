// The scan in plain C++: sixteen lanes of states in an array, which compilers may turn
// into whatever vector instructions every processor of the target has.

#include <array>
#include <algorithm>
#include <bit>
#include <cstdint>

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

/// Lane j holds the state after draw j of the block.
class portable_lanes {
public:
    static constexpr int width = 16;

    explicit portable_lanes(std::uint32_t state) {
        for (std::size_t j = 0; j < lanes; ++j)
            states_[j] = starts.multipliers[j] * state + starts.increments[j];
    }

    block_masks classify(std::int32_t threshold) const {
        const auto below = static_cast<std::uint32_t>(threshold);
        std::uint64_t accepted = 0, jackpot = 0;
        for (std::size_t j = 0; j < lanes; ++j) {
            const std::uint32_t value = raw_value(states_[j]);
            const bool kept = value < spin_draw_limit;
            accepted |= std::uint64_t{kept} << j;
            jackpot |= std::uint64_t{kept && value % spin_draw_divisor < below} << j;
        }
        return {accepted, jackpot};
    }

    std::uint32_t state_after(int position) const {
        return states_[static_cast<std::size_t>(position)];
    }

    void next() {
        for (std::uint32_t& s : states_) s = block_stride.apply(s);
    }

    void raw_values(std::uint16_t* out) const {
        for (std::size_t j = 0; j < lanes; ++j)
            out[j] = static_cast<std::uint16_t>(raw_value(states_[j]));
    }

private:
    static constexpr std::size_t lanes = width;
    static constexpr lane_strides<lanes> starts = strides_of<lanes>(1, 1);
    static constexpr lcg_stride block_stride = random_source::stride(width);

    std::array<std::uint32_t, lanes> states_{};
};

}  // namespace

scan_result scan_spins_portable(std::uint32_t state, std::int32_t threshold,
                                std::uint64_t max_spins) {
    return scan_blocks<portable_lanes>(state, threshold, max_spins);
}

void vector_raw_draws_portable(std::uint32_t state, std::span<std::uint16_t> out) {
    raw_draws_of_blocks<portable_lanes>(state, out.data(), out.size());
}

void simulate_run_portable(const run_options& options, random_source& rng, run_events& events) {
    run_in_blocks<portable_lanes>(options, rng, events);
}

}  // namespace zetpa
