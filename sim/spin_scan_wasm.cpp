// The scan with WebAssembly's 128-bit SIMD: sixty-four draws a block, classified as 16-bit
// values in eight vectors, as the AVX2 path classifies them in four. Compiled with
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

// A lane keeps w = 2 v (mod 2^16) for the draw's value v, unbiased: WebAssembly compares
// 16-bit words unsigned, so accepted values are the words below 2 * 31941, and narrowing
// to bytes keeps words in order, so that the draws stay in draw order throughout.
constexpr std::size_t wasm_word_of(std::size_t draw) { return draw; }

constexpr std::uint16_t accepted_word_limit = 2 * spin_draw_limit;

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
        const block_words<wasm_word_of> first(state, 0);
        for (std::size_t v = 0; v < vectors; ++v)
            w_[v] = wasm_v128_load(first.words.data() + 8 * v);
        place_ = first.place;
    }

    /// At the run's two thresholds. Both limits are below 128, so the fractions are
    /// compared as bytes, narrowed with signed saturation first (a fraction of 2047 at
    /// most saturates to 127, still above both limits).
    [[gnu::always_inline]] run_masks classify_run() const {
        constexpr std::int32_t normal_limit = fraction_limit(normal_threshold);
        constexpr std::int32_t kakuhen_limit = fraction_limit(kakuhen_threshold);
        static_assert(normal_limit < 128 && kakuhen_limit < 128);
        const v128_t normal = wasm_i8x16_splat(static_cast<std::int8_t>(normal_limit));
        const v128_t kakuhen = wasm_i8x16_splat(static_cast<std::int8_t>(kakuhen_limit));
        const v128_t accepted_limit = wasm_u16x8_splat(accepted_word_limit);
        std::uint64_t accepted = 0, jackpot_normal = 0, jackpot_kakuhen = 0;
        for (std::size_t s = 0; s < vectors / 2; ++s) {
            const v128_t a = w_[2 * s], b = w_[2 * s + 1];
            const v128_t fractions = wasm_i8x16_narrow_i16x8(fraction(a), fraction(b));
            const v128_t taken = wasm_i8x16_narrow_i16x8(wasm_u16x8_lt(a, accepted_limit),
                                                         wasm_u16x8_lt(b, accepted_limit));
            const std::size_t shift = 16 * s;
            accepted |= std::uint64_t{wasm_i8x16_bitmask(taken)} << shift;
            jackpot_normal |= std::uint64_t{wasm_i8x16_bitmask(wasm_i8x16_gt(normal, fractions))}
                              << shift;
            jackpot_kakuhen |= std::uint64_t{wasm_i8x16_bitmask(wasm_i8x16_gt(kakuhen, fractions))}
                               << shift;
        }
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
        for (std::size_t v = 0; v < vectors; ++v)
            wasm_v128_store(out + 8 * v, wasm_u16x8_shr(w_[v], 1));
    }

private:
    /// Each word's remainder fraction (see spin_scan_blocks.h): the upper half of
    /// w * 56728, which WebAssembly has no 16-bit instruction for, through 32-bit products
    /// whose upper halves one shuffle gathers, in word order (the lanes are little-endian).
    static v128_t fraction(v128_t words) {
        const v128_t m = wasm_u16x8_splat(fraction_multiplier);
        const v128_t low = wasm_u32x4_extmul_low_u16x8(words, m);
        const v128_t high = wasm_u32x4_extmul_high_u16x8(words, m);
        const v128_t upper = wasm_i8x16_shuffle(low, high, 2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 22,
                                                23, 26, 27, 30, 31);
        return wasm_v128_and(upper, wasm_u16x8_splat(static_cast<std::uint16_t>(fraction_mask)));
    }

    std::array<v128_t, vectors> w_;  // words 8 v to 8 v + 7 in vector v
    std::uint32_t place_;            // of the block in the lower half's cycle: a multiple of 64
};

}  // namespace

extern const scan_path_code wasm_simd_code = lanes_code<wasm_lanes>();

}  // namespace zetpa

#endif
