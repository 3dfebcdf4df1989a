// The scan with AVX-512 (F and BW): sixty-four draws a block, classified as 16-bit values
// in two vectors, with mask registers for the results. Only these functions are compiled
// for AVX-512; spin_scan.cpp calls them only on processors that have it.

#if defined(__x86_64__)

#include <immintrin.h>

#include <array>
#include <algorithm>
#include <bit>
#include <cstdint>

#include "sim/random_source.h"
#include "sim/run.h"
#include "sim/spin_scan.h"
#include "sim/spin_scan_paths.h"
#include "sim/stop_request.h"

#define ZETPA_SCAN_TARGET __attribute__((target("avx512f,avx512bw,popcnt")))
#include "sim/spin_scan_blocks.h"
#include "sim/run_loop.h"

namespace zetpa {
namespace {

constexpr std::size_t avx512_lanes_total = 64;

/// The lane (vector * 16 + element) that holds the state after draw `position` of a block.
constexpr std::size_t avx512_lane_of(std::size_t position) {
    return position / 32 * 32 + position % 2 * 16 + position % 32 / 2;
}

constexpr lane_strides<avx512_lanes_total> avx512_starts() {
    lane_strides<avx512_lanes_total> s;
    for (std::size_t p = 0; p < avx512_lanes_total; ++p) {
        lcg_stride k = random_source::stride(p + 1);
        s.multipliers[avx512_lane_of(p)] = k.multiplier;
        s.increments[avx512_lane_of(p)] = k.increment;
    }
    return s;
}

/// Sixty-four draws a block, in two halves of thirty-two. Each half is two vectors of
/// sixteen 32-bit states: `even` holds the states after the half's draws 0, 2, .., 30 and
/// `odd` those after 1, 3, .., 31, so that the upper halves of the two, interleaved, are
/// the half's thirty-two values in draw order. Four independent vectors keep the multiplier busy
/// while each waits on its own multiply from the block before.
class avx512_lanes {
public:
    static constexpr int width = static_cast<int>(avx512_lanes_total);

    ZETPA_SCAN_TARGET explicit avx512_lanes(std::uint32_t state) {
        const __m512i s = _mm512_set1_epi32(static_cast<int>(state));
        even_low_ = start(s, 0);
        odd_low_ = start(s, 1);
        even_high_ = start(s, 2);
        odd_high_ = start(s, 3);
    }

    ZETPA_SCAN_TARGET block_masks classify(std::int32_t threshold) const {
        const __m512i limit = limit_of(threshold);
        const half_values low = half(even_low_, odd_low_);
        const half_values high = half(even_high_, odd_high_);
        return {accepted(low, high), jackpots(low, high, limit)};
    }

    ZETPA_SCAN_TARGET run_masks classify_run() const {
        const half_values low = half(even_low_, odd_low_);
        const half_values high = half(even_high_, odd_high_);
        return {accepted(low, high),
                {jackpots(low, high, limit_of(normal_threshold)),
                 jackpots(low, high, limit_of(kakuhen_threshold))}};
    }

    ZETPA_SCAN_TARGET void next() {
        const __m512i multiplier = _mm512_set1_epi32(static_cast<int>(block_stride.multiplier));
        const __m512i increment = _mm512_set1_epi32(static_cast<int>(block_stride.increment));
        even_low_ = _mm512_add_epi32(_mm512_mullo_epi32(even_low_, multiplier), increment);
        odd_low_ = _mm512_add_epi32(_mm512_mullo_epi32(odd_low_, multiplier), increment);
        even_high_ = _mm512_add_epi32(_mm512_mullo_epi32(even_high_, multiplier), increment);
        odd_high_ = _mm512_add_epi32(_mm512_mullo_epi32(odd_high_, multiplier), increment);
    }

    ZETPA_SCAN_TARGET void raw_values(std::uint16_t* out) const {
        _mm512_storeu_si512(out, values(even_low_, odd_low_));
        _mm512_storeu_si512(out + 32, values(even_high_, odd_high_));
    }

private:
    static constexpr std::size_t lanes = avx512_lanes_total;

    static constexpr lane_strides<lanes> starts = avx512_starts();
    static constexpr lcg_stride block_stride = random_source::stride(width);

    struct half_values {
        __mmask32 accepted;
        __m512i fraction;
    };

    /// Vector `vector` of the block after `state` (broadcast).
    static ZETPA_SCAN_TARGET __m512i start(__m512i state, std::size_t vector) {
        const std::uint32_t* multipliers = starts.multipliers.data() + 16 * vector;
        const std::uint32_t* increments = starts.increments.data() + 16 * vector;
        return _mm512_add_epi32(_mm512_mullo_epi32(state, _mm512_loadu_si512(multipliers)),
                                _mm512_loadu_si512(increments));
    }

    /// The blend takes the even 16-bit slots from `even` shifted down two bytes and the
    /// odd ones from `odd` as it stands: both states' upper halves, in draw order.
    static ZETPA_SCAN_TARGET __m512i upper_halves(__m512i even, __m512i odd) {
        return _mm512_mask_blend_epi16(0xAAAAAAAA, _mm512_bsrli_epi128(even, 2), odd);
    }

    static ZETPA_SCAN_TARGET __m512i values(__m512i even, __m512i odd) {
        return _mm512_and_si512(upper_halves(even, odd), _mm512_set1_epi16(0x7FFF));
    }

    /// A half's acceptance and remainder fractions, per 16-bit word.
    static ZETPA_SCAN_TARGET half_values half(__m512i even, __m512i odd) {
        const __m512i value = values(even, odd);
        // Twice the value, the remainder's multiply wants.
        return {_mm512_cmplt_epu16_mask(value, _mm512_set1_epi16(spin_draw_limit)),
                _mm512_and_si512(
                    _mm512_mulhi_epu16(_mm512_slli_epi16(value, 1),
                                       _mm512_set1_epi16(static_cast<short>(fraction_multiplier))),
                    _mm512_set1_epi16(static_cast<short>(fraction_mask)))};
    }

    static ZETPA_SCAN_TARGET __m512i limit_of(std::int32_t threshold) {
        return _mm512_set1_epi16(static_cast<short>(fraction_limit(threshold)));
    }

    static ZETPA_SCAN_TARGET std::uint64_t accepted(const half_values& low, const half_values& high) {
        return std::uint64_t{low.accepted} | std::uint64_t{high.accepted} << 32;
    }

    /// The block's accepted draws whose remainder is below the threshold whose limit is
    /// `limit`.
    static ZETPA_SCAN_TARGET std::uint64_t jackpots(const half_values& low, const half_values& high,
                                                    __m512i limit) {
        const __mmask32 a = _mm512_mask_cmplt_epu16_mask(low.accepted, low.fraction, limit);
        const __mmask32 b = _mm512_mask_cmplt_epu16_mask(high.accepted, high.fraction, limit);
        return std::uint64_t{a} | std::uint64_t{b} << 32;
    }

    __m512i even_low_, odd_low_, even_high_, odd_high_;  // draws 0..31, then 32..63
};

}  // namespace

scan_result scan_spins_avx512(std::uint32_t state, std::int32_t threshold, std::uint64_t max_spins) {
    return scan_blocks<avx512_lanes>(state, threshold, max_spins);
}

void vector_raw_draws_avx512(std::uint32_t state, std::span<std::uint16_t> out) {
    raw_draws_of_blocks<avx512_lanes>(state, out.data(), out.size());
}

void simulate_run_avx512(const run_limits& limits, random_source& rng, run_events& events) {
    run_in_lanes<avx512_lanes>(limits, rng, events);
}

}  // namespace zetpa

#endif
