// The scan with AVX-512 (F and BW): sixty-four draws a block, as 16-bit words in two
// vectors packed to bytes, with mask registers for the results. Only these functions are
// compiled for AVX-512; the table of scan paths (spin_scan.cpp) runs them only on
// processors that have it.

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
#include "sim/packed_bytes.h"
#include "sim/spin_scan_blocks.h"
#include "sim/upper_half_lanes.h"

namespace zetpa {
namespace {

/// The 16-bit word (vector * 32 + element) that holds draw `draw` of a block. Packing two
/// vectors to bytes works per 128-bit lane, taking eight words of the first vector and then
/// eight of the second: so word w of the first vector holds draw w % 8 + w / 8 * 16, of the
/// second draw 8 + the same, and the sixty-four packed bytes come out in draw order.
constexpr std::size_t avx512_word_of(std::size_t draw) {
    return draw % 16 / 8 * 32 + draw / 16 * 8 + draw % 8;
}

// Worked out by the compiler: a run of any length starts without building it. Two blocks
// apart: the lanes hold a block and the one after it, and step each from the one before it.
// Read at the place of the block that becomes the current one, one block on from the block
// that is stepped.
constexpr addend_table<avx512_word_of, 2 * block_draws, 1> avx512_addends;

/// Sixty-four draws a block, in two vectors of thirty-two words (avx512_word_of says which
/// draws). A block is classified as sixty-four packed bytes in draw order
/// (sim/packed_bytes.h), whose sign bits and unsigned compares go straight into mask
/// registers, a bit per draw. The lanes hold the block after the current one as well, and
/// make the block after that from the current one, two blocks on: the multiply and add that
/// step the lanes, whose latency would otherwise bound the fill, then form two chains.
class avx512_lanes {
public:
    static constexpr int width = block_draws;

    static ZETPA_SCAN_TARGET int lead(std::uint32_t state) { return lane_lead(state); }

    avx512_lanes() = default;

    /// The lanes of the block after `state`, which must have no lead.
    ZETPA_SCAN_TARGET explicit avx512_lanes(std::uint32_t state) {
        const block_words<avx512_word_of> first(state, 0);
        const block_words<avx512_word_of> second(random_source::stride(block_draws).apply(state),
                                                 0);
        low_ = _mm512_load_si512(first.words.data());
        high_ = _mm512_load_si512(first.words.data() + 32);
        next_low_ = _mm512_load_si512(second.words.data());
        next_high_ = _mm512_load_si512(second.words.data() + 32);
        offset_ = first.place * sizeof(std::uint16_t);
    }

    [[gnu::always_inline]] ZETPA_SCAN_TARGET run_masks classify_run() const {
        const __m512i bytes = _mm512_packs_epi16(packed(low_), packed(high_));
        return {~_cvtmask64_u64(_mm512_movepi8_mask(bytes)),
                {below(bytes, normal_threshold), below(bytes, kakuhen_threshold)}};
    }

    /// The kakuhen classes (sim/spin_scan_blocks.h), packed to bytes in draw order as the
    /// spins' classification is.
    [[gnu::always_inline]] ZETPA_SCAN_TARGET std::uint64_t kakuhen_classes() const {
        const __m512i bytes = _mm512_packs_epi16(class_word(low_), class_word(high_));
        return _cvtmask64_u64(_mm512_test_epi8_mask(bytes, bytes));
    }

    ZETPA_SCAN_TARGET void next() {
        const __m512i multiplier = _mm512_set1_epi16(
            static_cast<short>(words_multiplier(2 * static_cast<std::uint64_t>(block_draws))));
        offset_ = (offset_ + sizeof avx512_addends.words / low_cycle * block_draws) %
                  sizeof avx512_addends.words;
        const char* addends = reinterpret_cast<const char*>(avx512_addends.words.data());
        const __m512i low = _mm512_add_epi16(_mm512_mullo_epi16(low_, multiplier),
                                             _mm512_load_si512(addends + offset_));
        const __m512i high = _mm512_add_epi16(_mm512_mullo_epi16(high_, multiplier),
                                              _mm512_load_si512(addends + offset_ + 64));
        low_ = next_low_;
        high_ = next_high_;
        next_low_ = low;
        next_high_ = high;
    }

    ZETPA_SCAN_TARGET void raw_values(std::uint16_t* out) const {
        alignas(64) std::array<std::uint16_t, block_draws> words;
        _mm512_store_si512(words.data(), _mm512_srli_epi16(low_, 1));
        _mm512_store_si512(words.data() + 32, _mm512_srli_epi16(high_, 1));
        for (std::size_t d = 0; d < block_draws; ++d) out[d] = words[avx512_word_of(d)];
    }

    /// Bit b set when `masks[b]` is not 0, for the 64 masks of a batch: eight at a time.
    static ZETPA_SCAN_TARGET std::uint64_t nonzero_masks(const std::uint64_t* masks) {
        std::uint64_t bits = 0;
        for (int i = 0; i < batch_blocks; i += 8) {
            const __m512i eight = _mm512_loadu_si512(masks + i);
            bits |= std::uint64_t{_mm512_test_epi64_mask(eight, eight)} << i;
        }
        return bits;
    }

private:
    /// Each word's classifying word (sim/packed_bytes.h).
    static ZETPA_SCAN_TARGET __m512i packed(__m512i words) {
        const __m512i fraction =
            _mm512_mulhi_epu16(words, _mm512_set1_epi16(static_cast<short>(packed_multiplier)));
        return _mm512_and_si512(
            _mm512_add_epi16(fraction, _mm512_set1_epi16(static_cast<short>(packed_addend))),
            _mm512_set1_epi16(static_cast<short>(packed_mask)));
    }

    /// Each word's kakuhen_class_word.
    static ZETPA_SCAN_TARGET __m512i class_word(__m512i words) {
        const __m512i x =
            _mm512_mullo_epi16(words, _mm512_set1_epi16(static_cast<short>(class_inverse)));
        return _mm512_subs_epu16(_mm512_set1_epi16(static_cast<short>(kakuhen_class_words)), x);
    }

    /// The jackpots at `threshold`: the bytes below its limit, read unsigned, which leaves
    /// out the discarded draws.
    static ZETPA_SCAN_TARGET std::uint64_t below(__m512i bytes, std::int32_t threshold) {
        const __m512i limit = _mm512_set1_epi8(static_cast<char>(packed_limit(threshold)));
        return _cvtmask64_u64(_mm512_cmplt_epu8_mask(bytes, limit));
    }

    __m512i low_, high_;            // words 0 to 31, 32 to 63 (avx512_word_of)
    __m512i next_low_, next_high_;  // the same of the block after
    // Of the block in the lower half's cycle, in bytes of the addend table: a multiple of 128.
    std::size_t offset_;
};

}  // namespace

extern const scan_path_code avx512_code = lanes_code<avx512_lanes>();

}  // namespace zetpa

#endif
