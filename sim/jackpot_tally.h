#pragma once

// The totals that a jackpot changes, as the vector paths' walk keeps them from call to call
// of the events (sim/lane_walk.h), and the kakuhen rules of settle_jackpot as a table that
// settles a jackpot without a branch on its class. Plain integer code, with internal
// linkage as the headers that each path compiles for its own instruction set.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "sim/run_totals.h"

namespace zetpa {
namespace {

/// The kakuhen rules of settle_jackpot as a table over the state before a jackpot and its
/// class, `2 * kakuhen_left + k` (k 1 for a kakuhen jackpot), so that a jackpot settles
/// with a few loads and adds and no branch on its class.
struct kakuhen_rules {
    std::array<std::uint64_t, 6> counts{};  // kakuhen entries + chains begun * 2^32
    std::array<std::int64_t, 6> ends{};     // -1 when the jackpot ends a chain, else 0
    std::array<std::uint8_t, 6> left_after{}, lengthens{};
    std::array<jackpot_class, 6> marker{};

    constexpr kakuhen_rules() {
        for (std::uint32_t left = 0; left <= 2; ++left) {
            for (std::uint32_t k = 0; k <= 1; ++k) {
                const std::size_t s = 2 * left + k;
                const bool kakuhen = k == 1, in_kakuhen = left > 0;
                counts[s] =
                    (kakuhen ? 1 : 0) + (kakuhen && !in_kakuhen ? std::uint64_t{1} << 32 : 0);
                ends[s] = !kakuhen && left == 1 ? -1 : 0;
                left_after[s] = static_cast<std::uint8_t>(kakuhen      ? kakuhen_jackpots_granted
                                                          : in_kakuhen ? left - 1
                                                                       : 0);
                lengthens[s] = kakuhen || in_kakuhen ? 1 : 0;
                marker[s] = kakuhen      ? jackpot_class::kakuhen
                            : in_kakuhen ? jackpot_class::plain_in_kakuhen
                                         : jackpot_class::normal;
            }
        }
    }
};
constexpr kakuhen_rules rules;

/// The totals that a jackpot changes, copied out of run_totals for a walk of jackpots and
/// back after it, so that they stay in registers, settled by the table above. A walk makes
/// fewer than 2^32 jackpots (its spins are spins_before_check's), so the counts of kakuhen
/// entries and chains begun fit in one word as the table adds them. The chain histogram is
/// written in place: a jackpot that ends no chain adds 0 to cell 0, which stays 0.
struct jackpot_tally {
    std::uint64_t counts = 0;  // since the copy, as in kakuhen_rules::counts
    std::int64_t chain_total, chain_length, longest_chain;
    std::int64_t* cells;      // run_totals::chain_histogram's
    std::int64_t cell_limit;  // the chain length from which a chain's end could need a new cell
    std::uint32_t kakuhen_left;
    std::uint32_t last = 0;  // the state and class of the last jackpot, as the table reads it

    explicit jackpot_tally(run_totals& t)
        : chain_total(t.chain_total),
          chain_length(t.chain_length),
          longest_chain(t.longest_chain),
          cells(t.chain_histogram.data()),
          cell_limit(static_cast<std::int64_t>(t.chain_histogram.size()) - 1),
          kakuhen_left(static_cast<std::uint32_t>(t.kakuhen_left)) {}

    /// The masks' kind of the threshold now: 1 for the kakuhen threshold.
    int kind() const { return kakuhen_left != 0 ? 1 : 0; }

    /// In bit 0, the kind after a jackpot whose class is kakuhen when bit 0 of `kakuhen` is
    /// set: kakuhen, or two jackpots of kakuhen left before it. One instruction, the walk's
    /// only wait on the class.
    std::uint64_t kind_after(std::uint64_t kakuhen) const { return kakuhen | kakuhen_left >> 1; }

    /// Whether the chain under way could, by ending at the next jackpot, need a cell that
    /// the histogram does not have yet.
    bool needs_more_cells() const { return chain_length >= cell_limit; }

    /// Settles a jackpot whose class is kakuhen when `kakuhen` is 1, plain when it is 0, as
    /// settle_jackpot does, the histogram holding a cell for every chain it can end.
    void settle(std::uint32_t kakuhen) {
        assert(kakuhen <= 1 && kakuhen_left <= 2 && (kakuhen_left == 0) == (chain_length == 0));
        assert(!needs_more_cells());
        const std::uint32_t s = 2 * kakuhen_left + kakuhen;
        counts += rules.counts[s];
        kakuhen_left = rules.left_after[s];
        chain_length += rules.lengthens[s];
        const std::int64_t finished = chain_length & rules.ends[s];
        chain_total += finished;
        longest_chain = std::max(longest_chain, finished);
        cells[finished] -= rules.ends[s];
        chain_length -= finished;
        last = s;
    }

    /// Settles a jackpot of class `klass` through settle_jackpot itself, which grows the
    /// histogram as a chain longer than its cells ends.
    void settle_in(run_totals& t, std::uint32_t klass) {
        const std::uint32_t s = 2 * kakuhen_left + (klass == 0 ? 1 : 0);
        store(t);
        settle_jackpot(t, klass);
        *this = jackpot_tally(t);
        last = s;
    }

    /// Settles a jackpot of class `klass` (0 is kakuhen) by the table, or through
    /// settle_jackpot when the histogram may need a new cell.
    void settle(run_totals& t, std::uint32_t klass) {
        if (needs_more_cells()) [[unlikely]]
            settle_in(t, klass);
        else
            settle(klass == 0 ? 1 : 0);
    }

    /// Back into `t`, with the threshold and the marker of the last jackpot, after at least
    /// one.
    void store(run_totals& t) const {
        t.kakuhen_entries += static_cast<std::int64_t>(counts & 0xFFFFFFFF);
        t.chains += static_cast<std::int64_t>(counts >> 32);
        t.chain_total = chain_total;
        t.chain_length = chain_length;
        t.longest_chain = longest_chain;
        t.kakuhen_left = static_cast<std::int32_t>(kakuhen_left);
        t.jackpot_threshold = kakuhen_left != 0 ? kakuhen_threshold : normal_threshold;
        t.jackpot_marker = rules.marker[last];
    }
};

}  // namespace
}  // namespace zetpa
