// The scan with AVX2: thirty-two draws a block, classified as 16-bit values in two vectors.
// Only these functions are compiled for AVX2; spin_scan.cpp calls them only on
// processors that have it.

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

#define ZETPA_SCAN_TARGET __attribute__((target("avx2,popcnt")))
#include "sim/spin_scan_blocks.h"
#include "sim/run_loop.h"

namespace zetpa {
namespace {

constexpr std::size_t avx2_lanes_total = 32;

/// The lane (vector * 8 + element) that holds the state after draw `position` of a block.
/// The 16-bit word w of the first half's values holds draw w % 8 + w / 8 * 16, that of the
/// second half draw 8 + the same: packing the two halves' compare results to bytes then
/// puts the block's thirty-two results in draw order (the pack works per 128-bit lane).
constexpr std::size_t avx2_lane_of(std::size_t position) {
    const std::size_t half = position / 8 % 2;
    const std::size_t word = position % 8 + position / 16 * 8;
    return (half * 2 + word % 2) * 8 + word / 2;
}

constexpr lane_strides<avx2_lanes_total> avx2_starts() {
    lane_strides<avx2_lanes_total> s;
    for (std::size_t p = 0; p < avx2_lanes_total; ++p) {
        lcg_stride k = random_source::stride(p + 1);
        s.multipliers[avx2_lane_of(p)] = k.multiplier;
        s.increments[avx2_lane_of(p)] = k.increment;
    }
    return s;
}

/// Thirty-two draws a block, in two halves of sixteen. Each half is two vectors of eight
/// 32-bit states, `even` for its even 16-bit words and `odd` for the odd ones, so that the
/// upper halves of the two, interleaved, are the half's sixteen values (avx2_lane_of says
/// which draws). Four independent vectors keep the multiplier busy while each waits on its
/// own multiply from the block before.
template <std::size_t advance>
class avx2_lanes_by {
public:
    static constexpr int width = static_cast<int>(avx2_lanes_total);

    ZETPA_SCAN_TARGET explicit avx2_lanes_by(std::uint32_t state) {
        const __m256i s = _mm256_set1_epi32(static_cast<int>(state));
        even_low_ = start(s, 0);
        odd_low_ = start(s, 1);
        even_high_ = start(s, 2);
        odd_high_ = start(s, 3);
    }

    ZETPA_SCAN_TARGET block_masks classify(std::int32_t threshold) const {
        const __m256i limit = _mm256_set1_epi16(static_cast<short>(fraction_limit(threshold)));
        const half_values low = half(even_low_, odd_low_);
        const half_values high = half(even_high_, odd_high_);
        const std::uint64_t accepted = bits(_mm256_packs_epi16(low.accepted, high.accepted));
        return {accepted, jackpots(low, high, limit) & accepted};
    }

    ZETPA_SCAN_TARGET run_masks classify_run() const {
        const half_values low = half(even_low_, odd_low_);
        const half_values high = half(even_high_, odd_high_);
        const std::uint64_t accepted = bits(_mm256_packs_epi16(low.accepted, high.accepted));
        return {accepted,
                {jackpots(low, high, limit_of(normal_threshold)) & accepted,
                 jackpots(low, high, limit_of(kakuhen_threshold)) & accepted}};
    }

    ZETPA_SCAN_TARGET std::uint32_t state_after(int position) const {
        alignas(32) std::array<std::uint32_t, lanes> states;
        _mm256_store_si256(reinterpret_cast<__m256i*>(states.data()), even_low_);
        _mm256_store_si256(reinterpret_cast<__m256i*>(states.data() + 8), odd_low_);
        _mm256_store_si256(reinterpret_cast<__m256i*>(states.data() + 16), even_high_);
        _mm256_store_si256(reinterpret_cast<__m256i*>(states.data() + 24), odd_high_);
        return states[avx2_lane_of(static_cast<std::size_t>(position))];
    }

    ZETPA_SCAN_TARGET void next() {
        const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(block_stride.multiplier));
        const __m256i increment = _mm256_set1_epi32(static_cast<int>(block_stride.increment));
        even_low_ = _mm256_add_epi32(_mm256_mullo_epi32(even_low_, multiplier), increment);
        odd_low_ = _mm256_add_epi32(_mm256_mullo_epi32(odd_low_, multiplier), increment);
        even_high_ = _mm256_add_epi32(_mm256_mullo_epi32(even_high_, multiplier), increment);
        odd_high_ = _mm256_add_epi32(_mm256_mullo_epi32(odd_high_, multiplier), increment);
    }

    ZETPA_SCAN_TARGET void raw_values(std::uint16_t* out) const {
        alignas(32) std::array<std::uint16_t, 2 * 16> words;
        _mm256_store_si256(reinterpret_cast<__m256i*>(words.data()), values(even_low_, odd_low_));
        _mm256_store_si256(reinterpret_cast<__m256i*>(words.data() + 16), values(even_high_, odd_high_));
        // Word w of a half holds the state of lane w of its two vectors taken together.
        for (std::size_t p = 0; p < lanes; ++p) {
            const std::size_t lane = avx2_lane_of(p);
            out[p] = words[lane / 16 * 16 + lane % 8 * 2 + lane / 8 % 2];
        }
    }

private:
    static constexpr std::size_t lanes = avx2_lanes_total;

    static constexpr lane_strides<lanes> starts = avx2_starts();
    static constexpr lcg_stride block_stride = random_source::stride(advance);

    struct half_values {
        __m256i accepted, fraction;
    };

    /// Vector `vector` of the block after `state` (broadcast).
    static ZETPA_SCAN_TARGET __m256i start(__m256i state, std::size_t vector) {
        const auto* multipliers = reinterpret_cast<const __m256i*>(starts.multipliers.data());
        const auto* increments = reinterpret_cast<const __m256i*>(starts.increments.data());
        return _mm256_add_epi32(_mm256_mullo_epi32(state, _mm256_loadu_si256(multipliers + vector)),
                                _mm256_loadu_si256(increments + vector));
    }

    static ZETPA_SCAN_TARGET std::uint64_t bits(__m256i mask) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask));
    }

    /// The blend takes the even 16-bit slots from `even` shifted down two bytes and the
    /// odd ones from `odd` as it stands: both states' upper halves, in draw order.
    static ZETPA_SCAN_TARGET __m256i upper_halves(__m256i even, __m256i odd) {
        return _mm256_blend_epi16(_mm256_bsrli_epi128(even, 2), odd, 0xAA);
    }

    static ZETPA_SCAN_TARGET __m256i values(__m256i even, __m256i odd) {
        return _mm256_and_si256(upper_halves(even, odd), _mm256_set1_epi16(0x7FFF));
    }

    /// A half's acceptance (all ones or all zeros) and remainder fractions, per 16-bit word.
    static ZETPA_SCAN_TARGET half_values half(__m256i even, __m256i odd) {
        const __m256i upper = upper_halves(even, odd);
        const __m256i value = _mm256_and_si256(upper, _mm256_set1_epi16(0x7FFF));
        // Doubling the upper half drops the state's top bit: twice the value.
        return {greater(_mm256_set1_epi16(spin_draw_limit), value),
                _mm256_and_si256(
                    _mm256_mulhi_epu16(_mm256_slli_epi16(upper, 1),
                                       _mm256_set1_epi16(static_cast<short>(fraction_multiplier))),
                    _mm256_set1_epi16(static_cast<short>(fraction_mask)))};
    }

    /// a > b on signed 16-bit words, as one instruction. The constant is hidden from the
    /// compiler: seeing c > x with a constant c, GCC makes it x <= c - 1 and that a minimum
    /// and an equality test, two instructions where one does.
    static ZETPA_SCAN_TARGET __m256i greater(__m256i a, __m256i b) {
        asm("" : "+x"(a));
        return _mm256_cmpgt_epi16(a, b);
    }

    static ZETPA_SCAN_TARGET __m256i limit_of(std::int32_t threshold) {
        return _mm256_set1_epi16(static_cast<short>(fraction_limit(threshold)));
    }

    /// The block's draws whose remainder is below the threshold whose limit is `limit`,
    /// accepted or not.
    static ZETPA_SCAN_TARGET std::uint64_t jackpots(const half_values& low, const half_values& high,
                                                    __m256i limit) {
        return bits(_mm256_packs_epi16(greater(limit, low.fraction), greater(limit, high.fraction)));
    }

    __m256i even_low_, odd_low_, even_high_, odd_high_;  // the two halves
};

/// Thirty-two draws a block, for scans that start anew at every jackpot.
using avx2_lanes = avx2_lanes_by<avx2_lanes_total>;

/// Sixty-four draws a block, as two blocks of thirty-two: the whole run walks these, so
/// the work per block that is not per draw (masks to bits, counts, the loop's test) is
/// spread over twice the draws.
class avx2_double_lanes {
public:
    static constexpr int width = 2 * static_cast<int>(avx2_lanes_total);

    ZETPA_SCAN_TARGET explicit avx2_double_lanes(std::uint32_t state)
        : first_(state), second_(random_source::stride(avx2_lanes_total).apply(state)) {}

    ZETPA_SCAN_TARGET block_masks classify(std::int32_t threshold) const {
        const block_masks a = first_.classify(threshold);
        const block_masks b = second_.classify(threshold);
        return {a.accepted | b.accepted << avx2_lanes_total, a.jackpot | b.jackpot << avx2_lanes_total};
    }

    ZETPA_SCAN_TARGET run_masks classify_run() const {
        const run_masks a = first_.classify_run();
        const run_masks b = second_.classify_run();
        constexpr std::size_t shift = avx2_lanes_total;
        return {a.accepted | b.accepted << shift,
                {a.jackpot[0] | b.jackpot[0] << shift, a.jackpot[1] | b.jackpot[1] << shift}};
    }

    ZETPA_SCAN_TARGET void next() {
        first_.next();
        second_.next();
    }

private:
    avx2_lanes_by<2 * avx2_lanes_total> first_, second_;
};

}  // namespace

scan_result scan_spins_avx2(std::uint32_t state, std::int32_t threshold, std::uint64_t max_spins) {
    return scan_blocks<avx2_lanes>(state, threshold, max_spins);
}

void vector_raw_draws_avx2(std::uint32_t state, std::span<std::uint16_t> out) {
    raw_draws_of_blocks<avx2_lanes>(state, out.data(), out.size());
}

void simulate_run_avx2(const run_options& options, random_source& rng, run_events& events) {
    run_in_lanes<avx2_double_lanes>(options, rng, events);
}

}  // namespace zetpa

#endif
