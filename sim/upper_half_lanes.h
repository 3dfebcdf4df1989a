#pragma once

// What the vector paths share: lanes of 16-bit words that hold only the upper halves of the
// draws' states. Included by each vector path's source file.
//
// A step of the generator, or of any stride (a, c), maps the state h * 2^16 + l to one
// whose upper half is a_low * h + u(l) (mod 2^16), where u(l) = a_high * l + c_high +
// (a_low * l + c_low) / 2^16: the lower half l enters only through an addend. The lower
// halves go round a cycle of their own (random_source::low_half_position), so the addends
// of a block's lanes are a row of a table laid out by place in that cycle, read in order
// block after block: a 16-bit multiply and an add per vector of draws.
//
// A lane keeps twice the upper half, mod 2^16: that drops the top bit of h, which no other
// bit of any later state depends on, and leaves 2 v for the draw's value v, which is what
// the remainder's multiply takes (remainder_fraction). A step maps these words as
// a_low * w + 2 u(l).
//
// Blocks begin only where the lower half's place in its cycle is a multiple of 64, so that
// the table holds each block's addends in the lanes' own order. The block that holds the
// draw after some other state begins at the multiple of 64 before that state's place,
// `lead` draws earlier, and the walk skips those first draws.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "sim/random_source.h"
#include "sim/spin_scan.h"

namespace zetpa {
namespace {

constexpr std::uint32_t low_cycle = 65536;

constexpr lcg_stride block_stride = random_source::stride(block_draws);
constexpr std::uint16_t block_multiplier = block_stride.multiplier & 0xFFFF;

/// How many draws before `state` the block that holds the draw after it begins.
constexpr int lane_lead(std::uint32_t state) {
    return static_cast<int>(random_source::low_half_position(state) % block_draws);
}

/// The word that a lane holds for the draw whose state (after its step) is `state`: twice
/// the upper half, mod 2^16.
constexpr std::uint16_t lane_word(std::uint32_t state) {
    return static_cast<std::uint16_t>((state >> 15) & 0xFFFE);
}

/// The multiplier of the words over `draws` draws.
constexpr std::uint16_t words_multiplier(std::uint64_t draws) {
    return random_source::stride(draws).multiplier & 0xFFFF;
}

/// The addends of a block's words for every block that can begin: entry p + word_of(d) for
/// the block that begins at place p of the lower half's cycle (a multiple of 64) and its
/// draw d, whose lane holds the state at place p + d + 1, stepped on by `stride_draws`
/// draws (a block by default). `word_of` is the lanes' order. With `shift_blocks`, the
/// entries of the block at place p are found at p + 64 * shift_blocks instead (mod 65536),
/// so that lanes that move their place on before they step read them at their new place.
template <std::size_t (*word_of)(std::size_t), std::uint64_t stride_draws = block_draws,
          std::size_t shift_blocks = 0>
struct addend_table {
    alignas(64) std::array<std::uint16_t, low_cycle> words{};

    constexpr addend_table() {
        constexpr lcg_stride stride = random_source::stride(stride_draws);
        const std::uint32_t a_low = stride.multiplier & 0xFFFF;
        const std::uint32_t a_high = stride.multiplier >> 16;
        const std::uint32_t c_low = stride.increment & 0xFFFF;
        const std::uint32_t c_high = stride.increment >> 16;
        std::uint32_t low = 0;  // the lower half at place p + d + 1
        for (std::size_t p = 0; p < low_cycle; p += block_draws) {
            for (std::size_t d = 0; d < block_draws; ++d) {
                low = (low * random_source::multiplier + random_source::increment) & 0xFFFF;
                const std::uint32_t u = a_high * low + c_high + ((a_low * low + c_low) >> 16);
                words[(p + shift_blocks * block_draws) % low_cycle + word_of(d)] =
                    static_cast<std::uint16_t>(2 * u);
            }
        }
    }
};

/// The words of the block after `state`, in the lanes' order (`word_of`) and xor-ed with
/// `bias`, ready to load; and the block's place in the lower half's cycle, which must be a
/// multiple of 64: any other would make the lanes read the addend table out of line, and
/// past its end.
template <std::size_t (*word_of)(std::size_t)>
struct block_words {
    alignas(64) std::array<std::uint16_t, block_draws> words;
    std::uint32_t place;

    block_words(std::uint32_t state, std::uint16_t bias)
        : place(random_source::low_half_position(state)) {
        assert(place % block_draws == 0);
        for (std::size_t d = 0; d < block_draws; ++d) {
            state = state * random_source::multiplier + random_source::increment;
            words[word_of(d)] = lane_word(state) ^ bias;
        }
    }
};

}  // namespace
}  // namespace zetpa
