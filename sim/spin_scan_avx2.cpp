// The scan with AVX2: sixty-four draws a block, classified as 16-bit values in four
// vectors. Only these functions are compiled for AVX2; spin_scan.cpp calls them only on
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

// The lanes hold each state s as t = 2 s + 2^31 (mod 2^32). A step of the generator maps
// these like the states themselves, with the increment doubled: a t + 2 c is 2 (a s + c)
// + 2^31, since a is odd and so a 2^31 = 2^31 (mod 2^32). The upper 16 bits of t are then
// twice the draw's value v plus one bit of noise (bit 15 of s), with the top bit flipped:
// as a signed word that is 2 v + bit - 32768, in the order of v, so one signed compare
// tells accepted values from discarded ones, and flipping the top bit back gives 2 v + bit
// for the remainder's multiply.

constexpr lcg_stride doubled(lcg_stride k) { return {k.multiplier, k.increment * 2}; }
constexpr std::uint32_t doubled_state(std::uint32_t state) { return state * 2 + 0x80000000u; }

// The signed words of accepted values lie below this one.
constexpr std::int32_t accepted_word_limit = 2 * spin_draw_limit - 32768;

// For the bit of noise, a threshold's limit on the remainder's fraction (see
// spin_scan_blocks.h) is the smallest fraction that a remainder of the threshold or more
// can have; it holds for the run's thresholds, checked for every word below.
constexpr std::uint32_t noisy_fraction(std::uint32_t word) {
    return ((word * fraction_multiplier) >> 16) & fraction_mask;
}

constexpr std::int32_t noisy_fraction_limit(std::int32_t threshold) {
    std::uint32_t limit = fraction_mask + 1;
    for (std::uint32_t word = 0; word < 2 * static_cast<std::uint32_t>(spin_draw_limit); ++word)
        if (static_cast<std::int32_t>(word / 2 % spin_draw_divisor) >= threshold)
            limit = std::min(limit, noisy_fraction(word));
    return static_cast<std::int32_t>(limit);
}

constexpr bool noisy_fraction_is_exact(std::int32_t threshold) {
    const auto limit = static_cast<std::uint32_t>(noisy_fraction_limit(threshold));
    for (std::uint32_t word = 0; word < 2 * static_cast<std::uint32_t>(spin_draw_limit); ++word)
        if ((noisy_fraction(word) < limit) !=
            (static_cast<std::int32_t>(word / 2 % spin_draw_divisor) < threshold))
            return false;
    return true;
}
static_assert(noisy_fraction_is_exact(normal_threshold) &&
              noisy_fraction_is_exact(kakuhen_threshold));

// The run's two limits, as constants: worked out once by the compiler, not at every block
// of an unoptimised build.
constexpr std::int32_t normal_fraction_limit = noisy_fraction_limit(normal_threshold);
constexpr std::int32_t kakuhen_fraction_limit = noisy_fraction_limit(kakuhen_threshold);

constexpr std::size_t half_block = 32;

/// The lane (vector * 8 + element) that holds the state after draw `position` of a half
/// block. The 16-bit word w of the half's first sixteen values holds draw w % 8 + w / 8 * 16,
/// that of the second sixteen draw 8 + the same: packing their compare results to bytes
/// then puts the thirty-two results in draw order (the pack works per 128-bit lane).
constexpr std::size_t avx2_lane_of(std::size_t position) {
    const std::size_t half = position / 8 % 2;
    const std::size_t word = position % 8 + position / 16 * 8;
    return (half * 2 + word % 2) * 8 + word / 2;
}

constexpr lane_strides<half_block> avx2_starts() {
    lane_strides<half_block> s;
    for (std::size_t p = 0; p < half_block; ++p) {
        const lcg_stride k = doubled(random_source::stride(p + 1));
        s.multipliers[avx2_lane_of(p)] = k.multiplier;
        s.increments[avx2_lane_of(p)] = k.increment;
    }
    return s;
}

/// Sixty-four draws a block. The lanes keep the states of the first thirty-two, as four
/// vectors of eight: for each sixteen draws, `even` for the even 16-bit words and `odd` for
/// the odd ones, so that the upper halves of the two, interleaved, are the sixteen values
/// (avx2_lane_of says which draws). The second thirty-two are the first moved on by
/// thirty-two draws, made afresh for each classification: that keeps four vectors, not
/// eight, from block to block, few enough to stay in registers.
class avx2_lanes {
public:
    static constexpr int width = 2 * static_cast<int>(half_block);

    ZETPA_SCAN_TARGET explicit avx2_lanes(std::uint32_t state) {
        const __m256i t = _mm256_set1_epi32(static_cast<int>(doubled_state(state)));
        even_low_ = start(t, 0);
        odd_low_ = start(t, 1);
        even_high_ = start(t, 2);
        odd_high_ = start(t, 3);
    }

    /// At any threshold.
    ZETPA_SCAN_TARGET block_masks classify(std::int32_t threshold) const {
        const block_values b = values_of(_mm256_set1_epi16(static_cast<short>(0xFFFE)));
        const __m256i limit = broadcast(fraction_limit(threshold));
        const std::uint64_t accepted = b.accepted();
        return {accepted, b.below(limit) & accepted};
    }

    /// At the run's two thresholds, through the limits that allow for the bit of noise.
    /// Both limits are below 128, so the fractions are compared as bytes, packed with
    /// signed saturation first: one pack and two compares for thirty-two draws, where
    /// 16-bit compares would take four compares and two packs.
    [[gnu::always_inline]] ZETPA_SCAN_TARGET run_masks classify_run() const {
        static_assert(kakuhen_fraction_limit < 128 && normal_fraction_limit < 128);
        const block_values b = values_of(_mm256_set1_epi16(-1));
        const std::uint64_t accepted = b.accepted();
        const __m256i first = _mm256_packs_epi16(b.q[0].fraction, b.q[1].fraction);
        const __m256i second = _mm256_packs_epi16(b.q[2].fraction, b.q[3].fraction);
        return {accepted,
                {below_bytes(first, second, normal_fraction_limit) & accepted,
                 below_bytes(first, second, kakuhen_fraction_limit) & accepted}};
    }

    ZETPA_SCAN_TARGET void next() {
        even_low_ = step(even_low_, block_stride);
        odd_low_ = step(odd_low_, block_stride);
        even_high_ = step(even_high_, block_stride);
        odd_high_ = step(odd_high_, block_stride);
    }

    ZETPA_SCAN_TARGET void raw_values(std::uint16_t* out) const {
        const __m256i second[4] = {step(even_low_, half_stride), step(odd_low_, half_stride),
                                   step(even_high_, half_stride), step(odd_high_, half_stride)};
        raw_values_of_half(even_low_, odd_low_, even_high_, odd_high_, out);
        raw_values_of_half(second[0], second[1], second[2], second[3], out + half_block);
    }

private:
    static constexpr lane_strides<half_block> starts = avx2_starts();
    static constexpr lcg_stride half_stride = doubled(random_source::stride(half_block));
    static constexpr lcg_stride block_stride = doubled(random_source::stride(2 * half_block));

    struct quarter_values {
        __m256i accepted;  // all ones or all zeros
        __m256i fraction;  // the remainder's fraction, with the bit of noise unless masked off
    };

    /// The block's sixteen-draw quarters, in draw order within each half: first the first
    /// half's two, then the second's.
    struct block_values {
        quarter_values q[4];

        ZETPA_SCAN_TARGET std::uint64_t accepted() const {
            return bits(q[0].accepted, q[1].accepted) | bits(q[2].accepted, q[3].accepted) << half_block;
        }
        /// The draws whose fraction is below `limit`, accepted or not.
        ZETPA_SCAN_TARGET std::uint64_t below(__m256i limit) const {
            return bits(greater(limit, q[0].fraction), greater(limit, q[1].fraction)) |
                   bits(greater(limit, q[2].fraction), greater(limit, q[3].fraction)) << half_block;
        }
    };

    ZETPA_SCAN_TARGET block_values values_of(__m256i mask) const {
        const __m256i even_low = step(even_low_, half_stride), odd_low = step(odd_low_, half_stride);
        const __m256i even_high = step(even_high_, half_stride), odd_high = step(odd_high_, half_stride);
        return {{quarter(even_low_, odd_low_, mask), quarter(even_high_, odd_high_, mask),
                 quarter(even_low, odd_low, mask), quarter(even_high, odd_high, mask)}};
    }

    /// Vector `vector` of the first half after the state whose lanes' form is `t`.
    static ZETPA_SCAN_TARGET __m256i start(__m256i t, std::size_t vector) {
        const auto* multipliers = reinterpret_cast<const __m256i*>(starts.multipliers.data());
        const auto* increments = reinterpret_cast<const __m256i*>(starts.increments.data());
        return _mm256_add_epi32(_mm256_mullo_epi32(t, _mm256_loadu_si256(multipliers + vector)),
                                _mm256_loadu_si256(increments + vector));
    }

    static ZETPA_SCAN_TARGET void raw_values_of_half(__m256i even_low, __m256i odd_low,
                                                     __m256i even_high, __m256i odd_high,
                                                     std::uint16_t* out) {
        alignas(32) std::array<std::uint16_t, half_block> words;
        _mm256_store_si256(reinterpret_cast<__m256i*>(words.data()), values(even_low, odd_low));
        _mm256_store_si256(reinterpret_cast<__m256i*>(words.data() + 16), values(even_high, odd_high));
        // Word w of a sixteen holds the state of lane w of its two vectors taken together.
        for (std::size_t p = 0; p < half_block; ++p) {
            const std::size_t lane = avx2_lane_of(p);
            out[p] = words[lane / 16 * 16 + lane % 8 * 2 + lane / 8 % 2];
        }
    }

    static ZETPA_SCAN_TARGET __m256i step(__m256i t, lcg_stride k) {
        return _mm256_add_epi32(_mm256_mullo_epi32(t, _mm256_set1_epi32(static_cast<int>(k.multiplier))),
                                _mm256_set1_epi32(static_cast<int>(k.increment)));
    }

    static ZETPA_SCAN_TARGET __m256i broadcast(std::int32_t word) {
        return _mm256_set1_epi16(static_cast<short>(word));
    }

    /// The blend takes the even 16-bit slots from `even` shifted down two bytes and the
    /// odd ones from `odd` as it stands: both states' upper halves, in draw order.
    static ZETPA_SCAN_TARGET __m256i upper_halves(__m256i even, __m256i odd) {
        return _mm256_blend_epi16(_mm256_bsrli_epi128(even, 2), odd, 0xAA);
    }

    /// The raw values of sixteen draws: the upper halves' top bit flipped back, halved.
    static ZETPA_SCAN_TARGET __m256i values(__m256i even, __m256i odd) {
        return _mm256_srli_epi16(_mm256_xor_si256(upper_halves(even, odd), _mm256_set1_epi16(-32768)), 1);
    }

    /// Sixteen draws' acceptance and remainder fractions; `mask` takes off the noise or not.
    static ZETPA_SCAN_TARGET quarter_values quarter(__m256i even, __m256i odd, __m256i mask) {
        const __m256i upper = upper_halves(even, odd);
        const __m256i twice = _mm256_and_si256(_mm256_xor_si256(upper, _mm256_set1_epi16(-32768)), mask);
        return {greater(broadcast(accepted_word_limit), upper),
                _mm256_and_si256(
                    _mm256_mulhi_epu16(twice, broadcast(static_cast<short>(fraction_multiplier))),
                    broadcast(static_cast<std::int32_t>(fraction_mask)))};
    }

    /// The draws of two packed thirty-twos whose fraction byte is below `limit`.
    static ZETPA_SCAN_TARGET std::uint64_t below_bytes(__m256i first, __m256i second,
                                                       std::int32_t limit) {
        __m256i l = _mm256_set1_epi8(static_cast<char>(limit));
        asm("" : "+x"(l));  // as in greater()
        const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(l, first)));
        const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(l, second)));
        return std::uint64_t{low} | std::uint64_t{high} << half_block;
    }

    /// a > b on signed 16-bit words, as one instruction. The first operand is hidden from
    /// the compiler: seeing c > x with a constant c, GCC makes it x <= c - 1 and that a
    /// minimum and an equality test, two instructions where one does.
    static ZETPA_SCAN_TARGET __m256i greater(__m256i a, __m256i b) {
        asm("" : "+x"(a));
        return _mm256_cmpgt_epi16(a, b);
    }

    /// Thirty-two compare results, in draw order.
    static ZETPA_SCAN_TARGET std::uint64_t bits(__m256i first, __m256i second) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(first, second)));
    }

    __m256i even_low_, odd_low_, even_high_, odd_high_;  // the first half's
};

}  // namespace

scan_result scan_spins_avx2(std::uint32_t state, std::int32_t threshold, std::uint64_t max_spins) {
    return scan_blocks<avx2_lanes>(state, threshold, max_spins);
}

void vector_raw_draws_avx2(std::uint32_t state, std::span<std::uint16_t> out) {
    raw_draws_of_blocks<avx2_lanes>(state, out.data(), out.size());
}

void simulate_run_avx2(const run_options& options, random_source& rng, run_events& events) {
    run_in_lanes<avx2_lanes>(options, rng, events);
}

}  // namespace zetpa

#endif
