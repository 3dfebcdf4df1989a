// The scan with WebAssembly's 128-bit SIMD: sixty-four draws a block in eight vectors of
// 16-bit words, packed to bytes in four, as the AVX2 path packs them in two. Compiled with
// -msimd128 into the page's SIMD module only; the page loads that module where the
// browser validates its instructions, and the plain one elsewhere.

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

#include <array>
#include <cstdint>

#include "sim/random_source.h"
#include "sim/spin_scan.h"
#include "sim/spin_scan_paths.h"

#define ZETPA_SCAN_TARGET
#include "sim/lane_walk.h"
#include "sim/spin_scan_blocks.h"
#include "sim/upper_half_lanes.h"

namespace zetpa {
namespace {

// A lane keeps w = 2 v ^ 0x8000 for the draw's value v (sim/upper_half_lanes.h keeps 2 v):
// as a signed word that is 2 v - 2^15, which grows with v over the whole range, as a signed
// multiply needs. The step keeps the bias: the block's multiplier a is odd, so
// a (w + 2^15) = a w + 2^15 (mod 2^16), and adding 2^15 is flipping the top bit; the lanes
// step with the addends of the unbiased words.
constexpr std::uint16_t lane_bias = 0x8000;
static_assert(block_multiplier % 2 == 1);

// WebAssembly has no 16-bit upper-half multiply. Its i16x8.q15mulr_sat_s gives
// (a b + 2^14) >> 15 for signed words, saturated (only -2^15 * -2^15 saturates, and no
// multiplier here is -2^15). On the biased word and 14182 (about 2^24 / 1183) it is
// round(v * 14182 / 2^14) - 14182, where v * 14182 / 2^14 is about 1024 v / 1183. Adding
// 19302 = 5120 + 14182 then gives a word whose low ten bits are v's remainder mod 1183
// scaled to ten bits and whose bits above them count the periods of 1183, plus five: the
// count carries into the sign bit exactly from the first discarded value, 31941 =
// 27 * 1183, on. Kept with the and, the sign and the fraction make the word that the AVX2
// path packs (sim/spin_scan_avx2.cpp): as a signed byte after narrowing with saturation, a
// discarded draw is negative and an accepted draw's byte is its fraction, below the limit
// of a threshold exactly when its remainder is below the threshold. Among the multipliers
// from 13000 to 15499, with any addend, this pair alone does it for the thresholds 3 and
// 22, and with no margin: the check below goes through every value.
constexpr std::int32_t packed_multiplier = 14182;
constexpr std::int32_t packed_addend = 19302;
constexpr std::uint32_t packed_mask = 0x83FF;

/// i16x8.q15mulr_sat_s of one pair of words.
constexpr std::int32_t q15_product(std::int32_t a, std::int32_t b) {
    const std::int32_t p = (a * b + 0x4000) >> 15;
    return p > 32767 ? 32767 : p;  // the only product out of range is 2^30 (-2^15 squared)
}

/// The signed byte that classifies value `value`, as the lanes make it.
constexpr std::int32_t packed_byte(std::uint32_t value) {
    const std::int32_t w = static_cast<std::int32_t>(2 * value) - 0x8000;  // 2 v ^ lane_bias
    const auto z =
        static_cast<std::uint32_t>(q15_product(w, packed_multiplier) + packed_addend) & packed_mask;
    // As a signed word: negative with the sign bit, saturated to a byte either way.
    return z >= 0x8000 ? -128 : z > 127 ? 127 : static_cast<std::int32_t>(z);
}

/// The bytes of the jackpots at `threshold` lie below this one: the byte of the smallest
/// value whose remainder is the threshold.
constexpr std::int32_t packed_limit(std::int32_t threshold) {
    return packed_byte(static_cast<std::uint32_t>(threshold));
}

// Every value, in few enough of the compiler's evaluation steps for its default limit.
constexpr bool packed_bytes_are_exact() {
    const std::int32_t normal_limit = packed_limit(normal_threshold);
    const std::int32_t kakuhen_limit = packed_limit(kakuhen_threshold);
    for (std::uint32_t value = 0; value < 32768; ++value) {
        const std::int32_t byte = packed_byte(value);
        const auto r = static_cast<std::int32_t>(value % spin_draw_divisor);
        const bool ok = value >= static_cast<std::uint32_t>(spin_draw_limit)
                            ? byte < 0
                            : byte >= 0 && (byte < normal_limit) == (r < normal_threshold) &&
                                  (byte < kakuhen_limit) == (r < kakuhen_threshold);
        if (!ok) return false;
    }
    return true;
}
static_assert(packed_bytes_are_exact());

// Word d holds draw d: narrowing two vectors of words to bytes keeps their order, so the
// bytes are in draw order.
constexpr std::size_t wasm_word_of(std::size_t draw) { return draw; }

// Worked out by the compiler, as the AVX2 path's.
constexpr addend_table<wasm_word_of> wasm_addends;

/// Sixty-four draws a block in eight vectors of eight words, word d holding draw d,
/// stepped a block at a time with the addends of the table.
class wasm_lanes {
public:
    static constexpr int width = block_draws;
    static constexpr std::size_t vectors = block_draws / 8;

    static int lead(std::uint32_t state) { return lane_lead(state); }

    wasm_lanes() = default;

    /// The lanes of the block after `state`, which must have no lead.
    explicit wasm_lanes(std::uint32_t state) {
        const block_words<wasm_word_of> first(state, lane_bias);
        for (std::size_t v = 0; v < vectors; ++v)
            w_[v] = wasm_v128_load(first.words.data() + 8 * v);
        place_ = first.place;
    }

    /// At the run's two thresholds: sixteen draws a pack of two vectors' bytes, whose sign
    /// bits are the discarded draws and whose values below a limit are the jackpots, among
    /// the accepted draws.
    [[gnu::always_inline]] run_masks classify_run() const {
        const v128_t normal =
            wasm_i8x16_splat(static_cast<std::int8_t>(packed_limit(normal_threshold)));
        const v128_t kakuhen =
            wasm_i8x16_splat(static_cast<std::int8_t>(packed_limit(kakuhen_threshold)));
        std::uint64_t discarded = 0, jackpot_normal = 0, jackpot_kakuhen = 0;
        for (std::size_t s = 0; s < vectors / 2; ++s) {
            const v128_t bytes = wasm_i8x16_narrow_i16x8(packed(w_[2 * s]), packed(w_[2 * s + 1]));
            const std::size_t shift = 16 * s;
            discarded |= std::uint64_t{wasm_i8x16_bitmask(bytes)} << shift;
            jackpot_normal |= std::uint64_t{wasm_i8x16_bitmask(wasm_i8x16_gt(normal, bytes))}
                              << shift;
            jackpot_kakuhen |= std::uint64_t{wasm_i8x16_bitmask(wasm_i8x16_gt(kakuhen, bytes))}
                               << shift;
        }
        const std::uint64_t accepted = ~discarded;
        return {accepted, {jackpot_normal & accepted, jackpot_kakuhen & accepted}};
    }

    void next() {
        const v128_t multiplier = wasm_i16x8_splat(static_cast<std::int16_t>(block_multiplier));
        const std::uint16_t* addends = wasm_addends.words.data() + place_;
        for (std::size_t v = 0; v < vectors; ++v)
            w_[v] =
                wasm_i16x8_add(wasm_i16x8_mul(w_[v], multiplier), wasm_v128_load(addends + 8 * v));
        place_ = (place_ + block_draws) % low_cycle;
    }

    void raw_values(std::uint16_t* out) const {
        const v128_t bias = wasm_i16x8_splat(static_cast<std::int16_t>(lane_bias));
        for (std::size_t v = 0; v < vectors; ++v)
            wasm_v128_store(out + 8 * v, wasm_u16x8_shr(wasm_v128_xor(w_[v], bias), 1));
    }

private:
    /// Each word's classifying word (above).
    static v128_t packed(v128_t words) {
        const v128_t product = wasm_i16x8_q15mulr_sat(words, wasm_i16x8_splat(packed_multiplier));
        return wasm_v128_and(wasm_i16x8_add(product, wasm_i16x8_splat(packed_addend)),
                             wasm_i16x8_splat(static_cast<std::int16_t>(packed_mask)));
    }

    std::array<v128_t, vectors> w_;  // words 8 v to 8 v + 7 in vector v
    std::uint32_t place_;            // of the block in the lower half's cycle: a multiple of 64
};

}  // namespace

extern const scan_path_code wasm_simd_code = lanes_code<wasm_lanes>();

}  // namespace zetpa

#endif
