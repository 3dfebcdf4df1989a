#pragma once

// The jackpots of a closed path in the order it makes them, kept so that the figures of
// any window of consecutive jackpots (around the path as often as it takes) come from a
// few look-ups: running sums and range maxima, in blocks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/task_pool.h"
#include "survey/growing_array.h"

namespace zetpa {

/// A jackpot's marks, one byte: the length of the chain it ends (0 when it ends none) in
/// the low bits, and two flags.
namespace jackpot_marks {
inline constexpr std::uint8_t chain_end = 0x3F;    // chains up to 63 jackpots
inline constexpr std::uint8_t kakuhen = 0x40;      // a kakuhen jackpot
inline constexpr std::uint8_t chain_begun = 0x80;  // it begins a chain
}  // namespace jackpot_marks

/// The figures of a window of jackpots, as a run's totals count them.
struct window_figures {
    std::int64_t jackpots = 0;
    std::int64_t spins = 0;  // up to and including the window's last jackpot
    std::int64_t kakuhen_entries = 0;
    std::int64_t chains = 0;         // begun
    std::int64_t chain_total = 0;    // the lengths of the chains that end in the window
    std::int64_t longest_chain = 0;  // of those
    std::int64_t longest_dry_spell = 0;

    friend bool operator==(const window_figures&, const window_figures&) = default;
};

/// The jackpots of a closed path: after the last comes the first again.
class path_figures {
public:
    /// Jackpots per block of the running sums and the range maxima.
    static constexpr std::size_t block = 64;

    path_figures() = default;
    /// From each of `n` jackpots' dry spell (at least 1) and marks, in the path's order;
    /// the blocks are summed up on `pool`'s threads and this one.
    path_figures(std::size_t n, std::unique_ptr<std::uint16_t[]> dry_spells,
                 std::unique_ptr<std::uint8_t[]> marks, task_pool& pool);

    std::size_t jackpots() const { return n_; }
    std::uint16_t dry_spell(std::size_t at) const { return dry_[at]; }

    /// The same figures made as the jackpots come, in the path's order, for a path that is
    /// joined while it is walked: each block summed as soon as it is whole.
    class builder;

    /// The window that begins at jackpot `start` and goes on for at most `jackpots`
    /// jackpots and at most `spins` spins, whichever comes first (no value: no such limit;
    /// at least one is given). Its jackpots are those that come within the spins.
    window_figures window(std::size_t start, std::optional<std::int64_t> spins,
                          std::optional<std::int64_t> jackpots) const;

private:
    /// Running sums from the path's first jackpot up to a block's first, or the sums of
    /// any stretch of jackpots.
    struct block_sums {
        std::int64_t spins = 0, kakuhen_entries = 0, chains = 0, chain_total = 0;

        /// One jackpot's.
        static block_sums of(std::uint16_t dry_spell, std::uint8_t marks) {
            return {dry_spell, (marks & jackpot_marks::kakuhen) != 0,
                    (marks & jackpot_marks::chain_begun) != 0, marks & jackpot_marks::chain_end};
        }
        block_sums& operator+=(const block_sums& b) {
            spins += b.spins;
            kakuhen_entries += b.kakuhen_entries;
            chains += b.chains;
            chain_total += b.chain_total;
            return *this;
        }
        friend block_sums operator*(std::int64_t times, const block_sums& b) {
            return {times * b.spins, times * b.kakuhen_entries, times * b.chains,
                    times * b.chain_total};
        }
        friend block_sums operator-(block_sums a, const block_sums& b) { return a += -1 * b; }
    };
    // Level k, entry b: the largest value in blocks b to b + 2^k - 1.
    using maxima_table = std::vector<std::vector<std::uint16_t>>;

    block_sums sums_before(std::size_t at) const;  // of jackpots 0 to at - 1, at <= jackpots()
    block_sums sums_up_to(std::int64_t at) const;  // the same counted over laps, at >= 0
    /// The place, counted from the path's first jackpot over as many laps as it takes,
    /// where the spins from the first jackpot would first go past `spins`, and the sums
    /// of the jackpots before it.
    struct place_sums {
        std::int64_t at;
        block_sums before;
    };
    place_sums place_within(std::int64_t spins) const;
    template <class value_of>
    std::uint16_t range_max(const maxima_table& table, std::size_t from, std::size_t to,
                            const value_of& value) const;  // of jackpots [from, to)

    std::size_t n_ = 0;
    std::unique_ptr<std::uint16_t[]> dry_;
    std::unique_ptr<std::uint8_t[]> marks_;
    std::vector<block_sums> sums_;  // one per block, and the whole path's after the last
    // The spins of sums_ alone, for the search for a window's end: a quarter of the
    // memory to go through, where the search meets a cache miss at nearly every step.
    std::vector<std::int64_t> spins_before_block_;
    maxima_table dry_maxima_, chain_maxima_;
};

class path_figures::builder {
public:
    /// Room for about `jackpots` jackpots, to be had at once.
    void reserve(std::size_t jackpots);
    std::size_t jackpots() const { return dry_.size(); }
    /// The next `count` jackpots of the path.
    void append(const std::uint16_t* dry_spells, const std::uint8_t* marks, std::size_t count);
    /// The figures of the jackpots appended (at least one), as path_figures(n, dry, marks)
    /// makes them; the builder is left empty.
    path_figures finish();

private:
    void add_block(std::size_t first, std::size_t end);
    void add_entries(maxima_table& table) const;

    growing_array<std::uint16_t> dry_;
    growing_array<std::uint8_t> marks_;
    std::size_t blocks_ = 0;           // summed up
    std::size_t blocks_expected_ = 0;  // room asked for
    std::vector<block_sums> sums_ = std::vector<block_sums>(1);
    maxima_table dry_maxima_ = maxima_table(1), chain_maxima_ = maxima_table(1);
};

}  // namespace zetpa
