#include "survey/path_figures.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <limits>

namespace zetpa {
namespace {

std::uint16_t chain_end_of(std::uint8_t marks) { return marks & jackpot_marks::chain_end; }

// Blocks summed up by one job of the parallel pass.
constexpr std::size_t blocks_per_job = 1024;

// Level 0 holds each block's largest value; level k the larger of two entries of level
// k - 1 that are 2^(k-1) blocks apart, so that any stretch of blocks is covered by two
// entries of one level. Over blocks rather than jackpots, the table takes a sixty-fourth
// of the room, less a level or six: for the 20 million jackpots of a lap of the
// generator's cycle about 12 MB each, where a table over the jackpots would take 1 GB.
void add_levels(std::vector<std::vector<std::uint16_t>>& table) {
    const std::size_t blocks = table[0].size();
    for (std::size_t width = 2; width <= blocks; width *= 2) {
        const std::vector<std::uint16_t>& below = table.back();
        std::vector<std::uint16_t> level(blocks - width + 1);
        for (std::size_t b = 0; b < level.size(); ++b)
            level[b] = std::max(below[b], below[b + width / 2]);
        table.push_back(std::move(level));
    }
}

}  // namespace

path_figures::path_figures(std::size_t n, std::unique_ptr<std::uint16_t[]> dry_spells,
                           std::unique_ptr<std::uint8_t[]> marks, task_pool& pool)
    : n_(n), dry_(std::move(dry_spells)), marks_(std::move(marks)) {
    assert(n_ > 0);
    const std::size_t blocks = (n_ + block - 1) / block;
    sums_.resize(blocks + 1);
    dry_maxima_.assign(1, std::vector<std::uint16_t>(blocks));
    chain_maxima_.assign(1, std::vector<std::uint16_t>(blocks));
    // Each block's own sums and maxima, in parallel; the sums then run on from block to
    // block.
    parallel_for(pool, (blocks + blocks_per_job - 1) / blocks_per_job, [&](std::size_t job) {
        for (std::size_t b = job * blocks_per_job; b < std::min(blocks, (job + 1) * blocks_per_job);
             ++b) {
            block_sums s{};
            std::uint16_t dry = 0, chain = 0;
            for (std::size_t j = b * block; j < std::min(n_, (b + 1) * block); ++j) {
                assert(dry_[j] >= 1);
                s += block_sums::of(dry_[j], marks_[j]);
                dry = std::max(dry, dry_[j]);
                chain = std::max(chain, chain_end_of(marks_[j]));
            }
            sums_[b + 1] = s;
            dry_maxima_[0][b] = dry;
            chain_maxima_[0][b] = chain;
        }
    });
    for (std::size_t b = 1; b <= blocks; ++b) sums_[b] += sums_[b - 1];
    spins_before_block_.resize(blocks + 1);
    for (std::size_t b = 0; b <= blocks; ++b) spins_before_block_[b] = sums_[b].spins;
    add_levels(dry_maxima_);
    add_levels(chain_maxima_);
}

void path_figures::builder::reserve(std::size_t jackpots) {
    dry_.reserve(jackpots);
    marks_.reserve(jackpots);
    blocks_expected_ = (jackpots + block - 1) / block;
    sums_.reserve(blocks_expected_ + 1);
    for (maxima_table* table : {&dry_maxima_, &chain_maxima_})
        for (std::vector<std::uint16_t>& level : *table) level.reserve(blocks_expected_);
}

void path_figures::builder::append(const std::uint16_t* dry_spells, const std::uint8_t* marks,
                                   std::size_t count) {
    dry_.append(dry_spells, count);
    marks_.append(marks, count);
    for (; (blocks_ + 1) * block <= dry_.size(); ++blocks_)
        add_block(blocks_ * block, (blocks_ + 1) * block);
    add_entries(dry_maxima_);
    add_entries(chain_maxima_);
}

// Each level above 0 gains the entries that end with the blocks added since: as
// add_levels makes them, a level at a time.
void path_figures::builder::add_entries(maxima_table& table) const {
    const std::size_t blocks = table[0].size();
    for (std::size_t level = 1, width = 2; width <= blocks; ++level, width *= 2) {
        if (table.size() == level) {
            table.emplace_back();
            if (blocks_expected_ >= width) table.back().reserve(blocks_expected_ - width + 1);
        }
        const std::vector<std::uint16_t>& below = table[level - 1];
        std::vector<std::uint16_t>& here = table[level];
        const std::size_t from = here.size();
        here.resize(blocks - width + 1);
        for (std::size_t b = from; b < here.size(); ++b)
            here[b] = std::max(below[b], below[b + width / 2]);
    }
}

// A block's sums run on from those before it, its maxima go into level 0.
void path_figures::builder::add_block(std::size_t first, std::size_t end) {
    block_sums s = sums_.back();
    std::uint16_t dry = 0, chain = 0;
    for (std::size_t j = first; j < end; ++j) {
        assert(dry_[j] >= 1);
        s += block_sums::of(dry_[j], marks_[j]);
        dry = std::max(dry, dry_[j]);
        chain = std::max(chain, chain_end_of(marks_[j]));
    }
    sums_.push_back(s);
    dry_maxima_[0].push_back(dry);
    chain_maxima_[0].push_back(chain);
}

path_figures path_figures::builder::finish() {
    assert(dry_.size() > 0);
    if (blocks_ * block < dry_.size()) {
        add_block(blocks_ * block, dry_.size());
        add_entries(dry_maxima_);
        add_entries(chain_maxima_);
    }
    path_figures f;
    f.n_ = dry_.size();
    f.dry_ = dry_.release();
    f.marks_ = marks_.release();
    f.sums_ = std::move(sums_);
    f.dry_maxima_ = std::move(dry_maxima_);
    f.chain_maxima_ = std::move(chain_maxima_);
    f.spins_before_block_.resize(f.sums_.size());
    for (std::size_t b = 0; b < f.sums_.size(); ++b) f.spins_before_block_[b] = f.sums_[b].spins;
    *this = builder();
    return f;
}

path_figures::block_sums path_figures::sums_before(std::size_t at) const {
    assert(at <= n_);
    const std::size_t b = at / block;
    block_sums s = sums_[b];
    for (std::size_t j = b * block; j < at; ++j) s += block_sums::of(dry_[j], marks_[j]);
    return s;
}

path_figures::block_sums path_figures::sums_up_to(std::int64_t at) const {
    const auto n = static_cast<std::int64_t>(n_);
    return sums_before(static_cast<std::size_t>(at % n)) += at / n * sums_.back();
}

path_figures::place_sums path_figures::place_within(std::int64_t spins) const {
    const auto n = static_cast<std::int64_t>(n_);
    const block_sums& lap = sums_.back();
    const std::int64_t laps = spins / lap.spins;
    const std::int64_t rest = spins - laps * lap.spins;  // below a lap: the place is inside one
    // The last block that begins within `rest`, then jackpot by jackpot inside it.
    const auto after =
        std::upper_bound(spins_before_block_.begin(), spins_before_block_.end() - 1, rest);
    assert(after != spins_before_block_.begin());
    auto j = static_cast<std::size_t>(after - spins_before_block_.begin() - 1) * block;
    block_sums s = sums_[j / block];
    for (; j < n_ && s.spins + dry_[j] <= rest; ++j) s += block_sums::of(dry_[j], marks_[j]);
    return {laps * n + static_cast<std::int64_t>(j), s += laps * lap};
}

template <class value_of>
std::uint16_t path_figures::range_max(const maxima_table& table, std::size_t from, std::size_t to,
                                      const value_of& value) const {
    std::uint16_t m = 0;
    const std::size_t first_whole = (from + block - 1) / block, end_whole = to / block;
    if (first_whole >= end_whole) {
        for (std::size_t j = from; j < to; ++j) m = std::max(m, value(j));
        return m;
    }
    for (std::size_t j = from; j < first_whole * block; ++j) m = std::max(m, value(j));
    const auto level = static_cast<std::size_t>(std::bit_width(end_whole - first_whole) - 1);
    m = std::max(
        {m, table[level][first_whole], table[level][end_whole - (std::size_t{1} << level)]});
    for (std::size_t j = end_whole * block; j < to; ++j) m = std::max(m, value(j));
    return m;
}

window_figures path_figures::window(std::size_t start, std::optional<std::int64_t> spins,
                                    std::optional<std::int64_t> jackpots_asked) const {
    assert(start < n_ && (spins || jackpots_asked));
    std::int64_t count =
        jackpots_asked ? *jackpots_asked : std::numeric_limits<std::int64_t>::max();
    // The sums from the path's first jackpot up to the window's start and up to its end:
    // the spins limit's end is found with the sums up to it.
    const block_sums before = sums_before(start);
    std::optional<block_sums> up_to_end;
    if (spins) {
        const place_sums end = place_within(before.spins + *spins);
        const std::int64_t within = end.at - static_cast<std::int64_t>(start);
        if (within <= count) {
            count = within;
            up_to_end = end.before;
        }
    }
    window_figures w;
    if (count <= 0) return w;
    const block_sums s =
        (up_to_end ? *up_to_end : sums_up_to(static_cast<std::int64_t>(start) + count)) - before;
    w.jackpots = count;
    w.spins = s.spins;
    w.kakuhen_entries = s.kakuhen_entries;
    w.chains = s.chains;
    w.chain_total = s.chain_total;
    // A window of a lap or more holds every jackpot of the path; a shorter one is one
    // stretch of the path, or two where it passes the last jackpot.
    auto dry = [this](std::size_t j) { return dry_[j]; };
    auto chain = [this](std::size_t j) { return chain_end_of(marks_[j]); };
    auto both = [&](std::size_t from, std::size_t to) {
        w.longest_dry_spell =
            std::max<std::int64_t>(w.longest_dry_spell, range_max(dry_maxima_, from, to, dry));
        w.longest_chain =
            std::max<std::int64_t>(w.longest_chain, range_max(chain_maxima_, from, to, chain));
    };
    if (count >= static_cast<std::int64_t>(n_)) {
        both(0, n_);
    } else {
        const std::size_t end = start + static_cast<std::size_t>(count);
        both(start, std::min(end, n_));
        if (end > n_) both(0, end - n_);
    }
    return w;
}

}  // namespace zetpa
