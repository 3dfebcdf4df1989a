// The scan with AVX-512 (F and BW): thirty-two draws a block, classified as 16-bit values
// in one vector, with mask registers for the results. Only these functions are compiled
// for AVX-512; spin_scan.cpp calls them only on processors that have it.

#if defined(__x86_64__)

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>

#include "sim/random_source.h"
#include "sim/run.h"
#include "sim/spin_scan.h"
#include "sim/spin_scan_paths.h"

#define ZETPA_SCAN_TARGET __attribute__((target("avx512f,avx512bw,popcnt")))
#include "sim/spin_scan_blocks.h"

namespace zetpa {
namespace {

/// Two vectors of sixteen 32-bit states: `even_` holds the states after the block's draws
/// 0, 2, .., 30 and `odd_` those after 1, 3, .., 31, so that the upper halves of the two,
/// interleaved, are the block's thirty-two values in draw order.
class avx512_lanes {
public:
    static constexpr int width = 32;
    static constexpr int mask_bits = 1;

    ZETPA_SCAN_TARGET avx512_lanes(std::uint32_t state, std::int32_t threshold)
        : threshold_(_mm512_set1_epi16(static_cast<short>(threshold))) {
        const __m512i s = _mm512_set1_epi32(static_cast<int>(state));
        even_ = _mm512_add_epi32(_mm512_mullo_epi32(s, load(even_starts.multipliers)),
                                 load(even_starts.increments));
        odd_ = _mm512_add_epi32(_mm512_mullo_epi32(s, load(odd_starts.multipliers)),
                                load(odd_starts.increments));
    }

    ZETPA_SCAN_TARGET block_masks classify() const {
        const __m512i value = values();
        const __mmask32 accepted = _mm512_cmplt_epu16_mask(value, _mm512_set1_epi16(spin_draw_limit));
        const __m512i quotient = _mm512_srli_epi16(
            _mm512_mulhi_epu16(value, _mm512_set1_epi16(static_cast<short>(quotient_multiplier))),
            quotient_shift);
        const __m512i remainder = _mm512_sub_epi16(
            value, _mm512_mullo_epi16(quotient, _mm512_set1_epi16(spin_draw_divisor)));
        const __mmask32 jackpot = _mm512_mask_cmplt_epu16_mask(accepted, remainder, threshold_);
        return {accepted, jackpot};
    }

    ZETPA_SCAN_TARGET std::uint32_t state_after(int position) const {
        alignas(64) std::array<std::uint32_t, 16> states;
        _mm512_store_si512(states.data(), position % 2 ? odd_ : even_);
        return states[static_cast<std::size_t>(position / 2)];
    }

    ZETPA_SCAN_TARGET void next() {
        const __m512i multiplier = _mm512_set1_epi32(static_cast<int>(block_stride.multiplier));
        const __m512i increment = _mm512_set1_epi32(static_cast<int>(block_stride.increment));
        even_ = _mm512_add_epi32(_mm512_mullo_epi32(even_, multiplier), increment);
        odd_ = _mm512_add_epi32(_mm512_mullo_epi32(odd_, multiplier), increment);
    }

    ZETPA_SCAN_TARGET void raw_values(std::uint16_t* out) const {
        _mm512_storeu_si512(out, values());
    }

private:
    static constexpr lane_strides<16> even_starts = strides_of<16>(1, 2);
    static constexpr lane_strides<16> odd_starts = strides_of<16>(2, 2);
    static constexpr lcg_stride block_stride = random_source::stride(width);

    static ZETPA_SCAN_TARGET __m512i load(const std::array<std::uint32_t, 16>& words) {
        return _mm512_loadu_si512(words.data());
    }

    /// The blend takes the even 16-bit slots from `even_` shifted down two bytes and the
    /// odd ones from `odd_` as it stands: both states' upper halves, in draw order.
    ZETPA_SCAN_TARGET __m512i values() const {
        const __m512i upper = _mm512_mask_blend_epi16(0xAAAAAAAA, _mm512_bsrli_epi128(even_, 2), odd_);
        return _mm512_and_si512(upper, _mm512_set1_epi16(0x7FFF));
    }

    __m512i even_, odd_;
    __m512i threshold_;
};

}  // namespace

scan_result scan_spins_avx512(std::uint32_t state, std::int32_t threshold, std::uint64_t max_spins) {
    return scan_blocks<avx512_lanes>(state, threshold, max_spins);
}

void vector_raw_draws_avx512(std::uint32_t state, std::span<std::uint16_t> out) {
    raw_draws_of_blocks<avx512_lanes>(state, out.data(), out.size());
}

}  // namespace zetpa

#endif
