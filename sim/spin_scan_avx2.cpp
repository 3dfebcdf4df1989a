// The scan with AVX2: sixty-four draws a block, classified as 16-bit values in four
// vectors. Only these functions are compiled for AVX2; spin_scan.cpp calls them only on
// processors that have it.

#if defined(__x86_64__)

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>

#include "sim/random_source.h"
#include "sim/spin_scan.h"
#include "sim/spin_scan_paths.h"

#define ZETPA_SCAN_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))
#include "sim/lane_walk.h"
#include "sim/packed_bytes.h"
#include "sim/spin_scan_blocks.h"
#include "sim/upper_half_lanes.h"

namespace zetpa {
namespace {

// The lanes hold the upper halves of the states as 16-bit words (sim/upper_half_lanes.h),
// sixteen draws to a vector, and classify them as packed bytes (sim/packed_bytes.h): the
// bytes' sign bits are the discarded draws, and a signed compare of the bytes against a
// threshold's limit gives its jackpots once the accepted mask is and-ed in (AVX2 has no
// unsigned byte compare). One chain of blocks, each stepped from the one before: the fill
// is bound by its count of instructions here, not by the step's latency, and two chains, as
// the AVX-512 path has, leave too few registers.

/// The 16-bit word (vector * 16 + element) that holds draw `draw` of a block. Word w of a
/// thirty-two's first vector holds draw w % 8 + w / 8 * 16, of its second draw 8 + the
/// same: packing two vectors' compare results to bytes, which works per 128-bit lane, then
/// puts the thirty-two results in draw order.
constexpr std::size_t avx2_word_of(std::size_t draw) {
    const std::size_t r = draw % 32;
    return draw / 32 * 32 + r / 8 % 2 * 16 + r % 8 + r / 16 * 8;
}

// Worked out by the compiler: a run of any length starts without building it. Read at the
// place of the block that the step makes, to which the lanes move their place first.
constexpr addend_table<avx2_word_of, block_draws, 1> avx2_addends;

/// Sixty-four draws a block, in four vectors of sixteen words (avx2_word_of says which
/// draws), stepped a block at a time with the addends of the table.
class avx2_lanes {
public:
    static constexpr int width = block_draws;

    static ZETPA_SCAN_TARGET int lead(std::uint32_t state) { return lane_lead(state); }

    avx2_lanes() = default;

    /// The lanes of the block after `state`, which must have no lead.
    ZETPA_SCAN_TARGET explicit avx2_lanes(std::uint32_t state) {
        const block_words<avx2_word_of> first(state, 0);
        const auto* vectors = reinterpret_cast<const __m256i*>(first.words.data());
        w0_ = _mm256_load_si256(vectors);
        w1_ = _mm256_load_si256(vectors + 1);
        w2_ = _mm256_load_si256(vectors + 2);
        w3_ = _mm256_load_si256(vectors + 3);
        offset_ = first.place * sizeof(std::uint16_t);
    }

    /// At the run's two thresholds: thirty-two draws a pack of two vectors' bytes, whose
    /// sign bits are the discarded draws and whose values below a limit are the jackpots,
    /// among the accepted draws.
    [[gnu::always_inline]] ZETPA_SCAN_TARGET run_masks classify_run() const {
        const __m256i first = _mm256_packs_epi16(packed(w0_), packed(w1_));
        const __m256i second = _mm256_packs_epi16(packed(w2_), packed(w3_));
        const std::uint64_t accepted =
            ~(std::uint64_t{sign_bits(first)} | std::uint64_t{sign_bits(second)} << 32);
        return {accepted,
                {below_bytes(first, second, packed_limit(normal_threshold)) & accepted,
                 below_bytes(first, second, packed_limit(kakuhen_threshold)) & accepted}};
    }

    ZETPA_SCAN_TARGET void next() {
        const __m256i multiplier = _mm256_set1_epi16(static_cast<short>(block_multiplier));
        offset_ = (offset_ + sizeof avx2_addends.words / low_cycle * block_draws) %
                  sizeof avx2_addends.words;
        const auto* addends = reinterpret_cast<const __m256i*>(
            reinterpret_cast<const char*>(avx2_addends.words.data()) + offset_);
        w0_ = _mm256_add_epi16(_mm256_mullo_epi16(w0_, multiplier), _mm256_load_si256(addends));
        w1_ = _mm256_add_epi16(_mm256_mullo_epi16(w1_, multiplier), _mm256_load_si256(addends + 1));
        w2_ = _mm256_add_epi16(_mm256_mullo_epi16(w2_, multiplier), _mm256_load_si256(addends + 2));
        w3_ = _mm256_add_epi16(_mm256_mullo_epi16(w3_, multiplier), _mm256_load_si256(addends + 3));
    }

    ZETPA_SCAN_TARGET void raw_values(std::uint16_t* out) const {
        alignas(32) std::array<std::uint16_t, block_draws> words;
        auto* vectors = reinterpret_cast<__m256i*>(words.data());
        _mm256_store_si256(vectors, _mm256_srli_epi16(w0_, 1));
        _mm256_store_si256(vectors + 1, _mm256_srli_epi16(w1_, 1));
        _mm256_store_si256(vectors + 2, _mm256_srli_epi16(w2_, 1));
        _mm256_store_si256(vectors + 3, _mm256_srli_epi16(w3_, 1));
        for (std::size_t d = 0; d < block_draws; ++d) out[d] = words[avx2_word_of(d)];
    }

    /// Bit b set when `masks[b]` is not 0, for the 64 masks of a batch: four at a time.
    static ZETPA_SCAN_TARGET std::uint64_t nonzero_masks(const std::uint64_t* masks) {
        std::uint64_t zero = 0;
        for (int i = 0; i < batch_blocks; i += 4) {
            const __m256i four = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(masks + i));
            const __m256i empty = _mm256_cmpeq_epi64(four, _mm256_setzero_si256());
            zero |= std::uint64_t{static_cast<std::uint32_t>(
                        _mm256_movemask_pd(_mm256_castsi256_pd(empty)))}
                    << i;
        }
        return ~zero;
    }

private:
    /// Each word's classifying word (sim/packed_bytes.h).
    static ZETPA_SCAN_TARGET __m256i packed(__m256i words) {
        const __m256i fraction =
            _mm256_mulhi_epu16(words, broadcast(static_cast<std::int32_t>(packed_multiplier)));
        return _mm256_and_si256(
            _mm256_add_epi16(fraction, broadcast(static_cast<std::int32_t>(packed_addend))),
            broadcast(static_cast<std::int32_t>(packed_mask)));
    }

    static ZETPA_SCAN_TARGET __m256i broadcast(std::int32_t word) {
        return _mm256_set1_epi16(static_cast<short>(word));
    }

    /// The sign bits of thirty-two packed bytes, in draw order.
    static ZETPA_SCAN_TARGET std::uint32_t sign_bits(__m256i bytes) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
    }

    /// The draws of two packed thirty-twos whose fraction byte is below `limit`.
    static ZETPA_SCAN_TARGET std::uint64_t below_bytes(__m256i first, __m256i second,
                                                       std::int32_t limit) {
        __m256i l = _mm256_set1_epi8(static_cast<char>(limit));
        // Hidden from the compiler: seeing c > x with a constant c, GCC makes it x <= c - 1
        // and that a minimum and an equality test, two instructions where one does.
        asm("" : "+x"(l));
        const auto low =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(l, first)));
        const auto high =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(l, second)));
        return std::uint64_t{low} | std::uint64_t{high} << 32;
    }

    __m256i w0_, w1_, w2_, w3_;  // words 0 to 15, 16 to 31, ... (avx2_word_of)
    // Of the block in the lower half's cycle, in bytes of the addend table: a multiple of 128.
    std::size_t offset_;
};

}  // namespace

extern const scan_path_code avx2_code = lanes_code<avx2_lanes>();

}  // namespace zetpa

#endif
