// The scan with AVX-512 (F and BW): sixty-four draws a block, as 16-bit words in two
// vectors, with mask registers for the results. Only these functions are compiled
// for AVX-512; the table of scan paths
// (spin_scan.cpp) runs them only on processors that have it.

#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "sim/random_source.h"
#include "sim/spin_scan.h"
#include "sim/spin_scan_paths.h"

#define ZETPA_SCAN_TARGET __attribute__((target("avx512f,avx512bw,bmi,bmi2,popcnt")))
#include "sim/lane_walk.h"
#include "sim/spin_scan_blocks.h"
#include "sim/upper_half_lanes.h"

namespace zetpa {
namespace {

constexpr std::size_t avx512_word_of(std::size_t draw) { return draw; }

// Worked out by the compiler: a run of any length starts without building it.
constexpr addend_table<avx512_word_of> avx512_addends;

/// Sixty-four draws a block, in two vectors of thirty-two words in draw order (see
/// sim/upper_half_lanes.h), stepped a block at a time with the addends of the table. The
/// compares go straight into mask registers, a bit per draw in draw order.
class avx512_lanes {
public:
    static constexpr int width = block_draws;

    static ZETPA_SCAN_TARGET int lead(std::uint32_t state) { return lane_lead(state); }

    avx512_lanes() = default;

    /// The lanes of the block after `state`, which must have no lead.
    ZETPA_SCAN_TARGET explicit avx512_lanes(std::uint32_t state) {
        const block_words<avx512_word_of> first(state, 0);
        low_ = _mm512_load_si512(first.words.data());
        high_ = _mm512_load_si512(first.words.data() + 32);
        place_ = first.place;
    }

    [[gnu::always_inline]] ZETPA_SCAN_TARGET run_masks classify_run() const {
        // The draws whose value is below 31941: the words, 2 v, below twice that.
        const __m512i limit = _mm512_set1_epi16(static_cast<short>(2 * spin_draw_limit));
        const halves accepted = {_mm512_cmplt_epu16_mask(low_, limit),
                                 _mm512_cmplt_epu16_mask(high_, limit)};
        const __m512i low_fraction = fraction(low_), high_fraction = fraction(high_);
        return {joined(accepted),
                {below(accepted, low_fraction, high_fraction, normal_threshold),
                 below(accepted, low_fraction, high_fraction, kakuhen_threshold)}};
    }

    ZETPA_SCAN_TARGET void next() {
        const __m512i multiplier = _mm512_set1_epi16(static_cast<short>(block_multiplier));
        const std::uint16_t* addends = avx512_addends.words.data() + place_;
        low_ = _mm512_add_epi16(_mm512_mullo_epi16(low_, multiplier), _mm512_load_si512(addends));
        high_ = _mm512_add_epi16(_mm512_mullo_epi16(high_, multiplier),
                                 _mm512_load_si512(addends + 32));
        place_ = (place_ + block_draws) % low_cycle;
    }

    ZETPA_SCAN_TARGET void raw_values(std::uint16_t* out) const {
        _mm512_storeu_si512(out, _mm512_srli_epi16(low_, 1));
        _mm512_storeu_si512(out + 32, _mm512_srli_epi16(high_, 1));
    }

private:
    /// A mask of each vector's draws.
    struct halves {
        __mmask32 low, high;
    };

    /// The two as one mask of the block's draws, in one instruction.
    static ZETPA_SCAN_TARGET std::uint64_t joined(halves h) {
        return _cvtmask64_u64(_mm512_kunpackd(h.high, h.low));
    }

    /// The draws in `accepted` whose remainder fraction is below the limit of `threshold`.
    static ZETPA_SCAN_TARGET std::uint64_t below(halves accepted, __m512i low_fraction,
                                                 __m512i high_fraction, std::int32_t threshold) {
        const __m512i limit = _mm512_set1_epi16(static_cast<short>(fraction_limit(threshold)));
        return joined({_mm512_mask_cmplt_epu16_mask(accepted.low, low_fraction, limit),
                       _mm512_mask_cmplt_epu16_mask(accepted.high, high_fraction, limit)});
    }

    /// Each word's remainder fraction (see spin_scan_blocks.h).
    static ZETPA_SCAN_TARGET __m512i fraction(__m512i words) {
        return _mm512_and_si512(
            _mm512_mulhi_epu16(words, _mm512_set1_epi16(static_cast<short>(fraction_multiplier))),
            _mm512_set1_epi16(static_cast<short>(fraction_mask)));
    }

    __m512i low_, high_;   // draws 0 to 31, 32 to 63
    std::uint32_t place_;  // of the block in the lower half's cycle: a multiple of 64
};

}  // namespace

extern const scan_path_code avx512_code = lanes_code<avx512_lanes>();

}  // namespace zetpa

#endif
