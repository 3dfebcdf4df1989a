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
#include "sim/packed_bytes.h"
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

// WebAssembly has no 16-bit upper-half multiply, and i16x8.q15mulr_sat_s, which rounds one,
// costs V8 three instructions more than its one for the pair of operands that saturates. So
// the upper halves come from i32x4.dot_i16x8_s, one instruction (pmaddwd) for four 32-bit
// products: one with the multiplier in the even words of the other operand, shifted down by
// 16, gives the upper halves of the even words' products in place; one with it in the odd
// words gives the odd ones', where they already are; a shuffle that V8 makes one blend puts
// the two together. On the biased word w = 2 v - 2^15 and the AVX2 path's multiplier 28364
// (sim/packed_bytes.h), an even number, the upper half of w * 28364 is the upper half of
// 2 v * 28364 less 14182 exactly, so adding 14182 more than that path's addend gives its
// word, whose bytes and limits are proved there for every value; the check below proves
// the product for every value too.
constexpr std::uint32_t lane_product_offset = packed_multiplier / 2;
constexpr std::uint32_t lane_packed_addend = packed_addend + lane_product_offset;
static_assert(packed_multiplier % 2 == 0 && packed_multiplier < 0x8000);

/// The upper half of i32x4.dot_i16x8_s's product of the lane word of `value` and the
/// multiplier, with the word that the other operand holds 0 in the pair, as a 16-bit word.
constexpr std::uint32_t lane_upper_half(std::uint32_t value) {
    const std::int32_t w = static_cast<std::int32_t>(2 * value) - 0x8000;  // 2 v ^ lane_bias
    const std::int32_t product = w * static_cast<std::int32_t>(packed_multiplier);
    // Bits 16 to 31 of the product: the even products' after their shift, the odd ones'
    // word in place.
    return static_cast<std::uint32_t>(product >> 16) & 0xFFFF;
}

constexpr bool lane_words_are_packed_words() {
    for (std::uint32_t value = 0; value < 32768; ++value) {
        const std::uint32_t lanes = (lane_upper_half(value) + lane_packed_addend) & packed_mask;
        const std::uint32_t avx2 =
            (((2 * value * packed_multiplier) >> 16) + packed_addend) & packed_mask;
        if (lanes != avx2) return false;
    }
    return true;
}
static_assert(lane_words_are_packed_words());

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
        std::uint64_t discarded = 0, jackpot_normal = 0, jackpot_kakuhen = 0;
        for (std::size_t s = 0; s < vectors / 2; ++s) {
            const v128_t bytes = wasm_i8x16_narrow_i16x8(packed(w_[2 * s]), packed(w_[2 * s + 1]));
            const std::size_t shift = 16 * s;
            discarded |= std::uint64_t{wasm_i8x16_bitmask(bytes)} << shift;
            jackpot_normal |=
                std::uint64_t{wasm_i8x16_bitmask(wasm_i8x16_gt(k_.normal_limit, bytes))} << shift;
            jackpot_kakuhen |=
                std::uint64_t{wasm_i8x16_bitmask(wasm_i8x16_gt(k_.kakuhen_limit, bytes))} << shift;
        }
        const std::uint64_t accepted = ~discarded;
        return {accepted, {jackpot_normal & accepted, jackpot_kakuhen & accepted}};
    }

    void next() {
        for (std::size_t v = 0; v < vectors; ++v)
            w_[v] = wasm_i16x8_add(wasm_i16x8_mul(w_[v], k_.step_multiplier),
                                   wasm_v128_load(wasm_addends.words.data() + place_ + 8 * v));
        place_ = (place_ + block_draws) % low_cycle;
    }

    void raw_values(std::uint16_t* out) const {
        const v128_t bias = wasm_i16x8_splat(static_cast<std::int16_t>(lane_bias));
        for (std::size_t v = 0; v < vectors; ++v)
            wasm_v128_store(out + 8 * v, wasm_u16x8_shr(wasm_v128_xor(w_[v], bias), 1));
    }

    /// Bit i set when masks[i] is not 0, for the 64 blocks of a batch: sixteen blocks a
    /// vector of bytes, each a block's mask compared with 0 and narrowed three times.
    static std::uint64_t nonzero_masks(const std::uint64_t* masks) {
        const v128_t zero = wasm_i64x2_const(0, 0);
        std::uint64_t bits = 0;
        for (int i = 0; i < batch_blocks; i += 16) {
            v128_t empty[8];
            for (int j = 0; j < 8; ++j)
                empty[j] = wasm_i64x2_eq(wasm_v128_load(masks + i + 2 * j), zero);
            v128_t words[4];
            for (int j = 0; j < 4; ++j)
                words[j] = wasm_i16x8_narrow_i32x4(empty[2 * j], empty[2 * j + 1]);
            const v128_t pairs = wasm_i8x16_narrow_i16x8(words[0], words[1]);
            const v128_t more = wasm_i8x16_narrow_i16x8(words[2], words[3]);
            // Each block is two equal bytes of `pairs` or `more`, so one word of 0 or -1,
            // which narrowing makes one byte.
            const v128_t one_each = wasm_i8x16_narrow_i16x8(pairs, more);
            bits |= std::uint64_t{static_cast<std::uint16_t>(~wasm_i8x16_bitmask(one_each))} << i;
        }
        return bits;
    }

private:
    /// The splat constants, kept beside the lanes: a copy of the lanes then holds them in
    /// variables that the loop reads, where constants written in place are made again in
    /// every block by V8 (three instructions each).
    struct constants {
        v128_t step_multiplier = wasm_i16x8_splat(static_cast<std::int16_t>(block_multiplier));
        v128_t even_multiplier = wasm_i32x4_splat(static_cast<std::int32_t>(packed_multiplier));
        v128_t odd_multiplier =
            wasm_i32x4_splat(static_cast<std::int32_t>(packed_multiplier << 16));
        v128_t addend = wasm_i16x8_splat(static_cast<std::int16_t>(lane_packed_addend));
        v128_t mask = wasm_i16x8_splat(static_cast<std::int16_t>(packed_mask));
        v128_t normal_limit =
            wasm_i8x16_splat(static_cast<std::int8_t>(packed_limit(normal_threshold)));
        v128_t kakuhen_limit =
            wasm_i8x16_splat(static_cast<std::int8_t>(packed_limit(kakuhen_threshold)));
    };

    /// Each word's classifying word (above).
    v128_t packed(v128_t words) const {
        const v128_t even = wasm_u32x4_shr(wasm_i32x4_dot_i16x8(words, k_.even_multiplier), 16);
        const v128_t odd = wasm_i32x4_dot_i16x8(words, k_.odd_multiplier);
        const v128_t upper = wasm_i16x8_shuffle(even, odd, 0, 9, 2, 11, 4, 13, 6, 15);
        return wasm_v128_and(wasm_i16x8_add(upper, k_.addend), k_.mask);
    }

    std::array<v128_t, vectors> w_;  // words 8 v to 8 v + 7 in vector v
    std::uint32_t place_;            // of the block in the lower half's cycle: a multiple of 64
    constants k_;
};

}  // namespace

extern const scan_path_code wasm_simd_code = lanes_code<wasm_lanes>();

}  // namespace zetpa

#endif
