#include "survey/shared_path.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

#include "sim/no_events.h"
#include "sim/opening_check.h"
#include "sim/random_source.h"
#include "survey/cycle_place.h"

namespace zetpa {

struct shared_path::joining {
    std::vector<std::size_t> entry, leave;
    std::vector<char> met;  // stretch i with stretch i + 1
    std::size_t parts = 0;  // joined
    bool failed = false;
    path_figures::builder figures;
    growing_array<fresh_start> fresh_starts;
    std::size_t buckets = 0;  // of the directory, filled
};

struct shared_path::meeting {
    std::size_t at;  // the path's jackpot
    std::int64_t spins, jackpots, kakuhen_entries, chains, chain_total, longest_chain,
        longest_dry_spell;
};

namespace {

constexpr std::uint64_t cycle_draws = std::uint64_t{1} << 32;
constexpr int directory_bits = 16;  // about 140 fresh starts an entry over a lap
constexpr int directory_shift = 32 - directory_bits;

// A spin takes at least one draw, and only values below 31941 of the 32768 make one: a
// stretch of the cycle holds at most that share of its draws as spins, and somewhat
// fewer, since each jackpot's class draw takes at least one more.
constexpr double spins_per_draw = static_cast<double>(spin_draw_limit) / 32768.0;

// Each jackpot's record, from the totals' changes since the one before.
class stretch_sink final : public run_events {
public:
    stretch_sink(const random_source& rng, shared_path::walked_stretch& out)
        : rng_(rng), out_(out) {}

    void run_started(const run_totals&) override {}
    void jackpot_drawn(const run_totals& t) override {
        const std::int64_t ended = t.chain_total - before_.chain_total;
        if (ended > jackpot_marks::chain_end || t.dry_spins > 0xFFFF) out_.unfit = true;
        auto marks = static_cast<std::uint8_t>(ended & jackpot_marks::chain_end);
        if (t.kakuhen_entries != before_.kakuhen_entries) marks |= jackpot_marks::kakuhen;
        if (t.chains != before_.chains) marks |= jackpot_marks::chain_begun;
        // The state for now: walk_stretch turns it into its place.
        if (t.kakuhen_left == 0)
            out_.fresh_starts.push_back(
                {rng_.state(), static_cast<std::uint32_t>(out_.marks.size())});
        out_.dry_spells.push_back(static_cast<std::uint16_t>(t.dry_spins));
        out_.marks.push_back(marks);
        before_.kakuhen_entries = t.kakuhen_entries;
        before_.chains = t.chains;
        before_.chain_total = t.chain_total;
    }
    void jackpot_settled(const run_totals&) override {}
    void run_finished(run_totals&) override {}

private:
    const random_source& rng_;
    shared_path::walked_stretch& out_;
    run_totals before_;
};

// Where stretch `from` falls into step with stretch `to`: a fresh start of `from` that is
// also one of `to`'s within its first `meeting_spins` spins, as the two indexes into the
// stretches' lists of fresh starts. Any such pair would do, since from either jackpot on
// the two walks are the same walk; the first is taken. Only the fresh starts of `from`
// after its first `before_meeting` spins are looked at: its walk reaches the place where
// `to` begins only after that many.
struct meeting_point {
    std::size_t from, to;
};
std::optional<meeting_point> find_meeting(const shared_path::walked_stretch& from,
                                          const shared_path::walked_stretch& to,
                                          std::int64_t meeting_spins, std::int64_t before_meeting) {
    std::vector<std::pair<std::uint32_t, std::size_t>> starts;  // place, index
    std::int64_t spins = 0;
    std::size_t j = 0;
    for (std::size_t k = 0; k < to.fresh_starts.size(); ++k) {
        for (; j <= to.fresh_starts[k].jackpot; ++j) spins += to.dry_spells[j];
        if (spins > meeting_spins) break;
        starts.emplace_back(to.fresh_starts[k].place, k);
    }
    std::sort(starts.begin(), starts.end());
    // The first jackpot of `from` by which its spins pass `before_meeting`, found a block of
    // dry spells at a time (every dry spell is at least 1, so the spins only grow), and its
    // first fresh start there or after.
    constexpr std::size_t run = 256;
    const std::vector<std::uint16_t>& dry = from.dry_spells;
    spins = 0;
    j = 0;
    for (; j + run <= dry.size(); j += run) {
        std::int64_t sum = 0;
        for (std::size_t q = j; q < j + run; ++q) sum += dry[q];
        if (spins + sum > before_meeting) break;
        spins += sum;
    }
    for (; j < dry.size() && spins + dry[j] <= before_meeting; ++j) spins += dry[j];
    const auto after = std::lower_bound(
        from.fresh_starts.begin(), from.fresh_starts.end(), j,
        [](const shared_path::fresh_start& f, std::size_t at) { return f.jackpot < at; });
    for (auto k = static_cast<std::size_t>(after - from.fresh_starts.begin());
         k < from.fresh_starts.size(); ++k) {
        const std::uint32_t place = from.fresh_starts[k].place;
        auto hit = std::lower_bound(starts.begin(), starts.end(),
                                    std::pair<std::uint32_t, std::size_t>{place, 0});
        if (hit != starts.end() && hit->first == place) return meeting_point{k, hit->second};
    }
    return std::nullopt;
}

// A run from a seed's state, up to where it meets the path: the run's counts at the first
// jackpot it shares with the path, and the counts at its end.
class meeting_sink final : public run_events {
public:
    meeting_sink(const random_source& rng, const shared_path& path,
                 std::span<const std::int64_t> asked)
        : opening(asked), rng_(rng), path_(path) {}

    std::optional<shared_path::meeting> met;
    seed_row last;  // the run's counts at its end
    std::int64_t longest_dry_spell = 0;
    opening_check opening;

    void run_started(const run_totals&) override {}
    void jackpot_drawn(const run_totals& t) override;
    void jackpot_settled(const run_totals&) override {}
    void run_finished(run_totals& t) override { copy_counts(t, last); }

private:
    const random_source& rng_;
    const shared_path& path_;
};

// The start of a run is looked at for this many jackpots at first: nearly every run meets
// the path within its first chain. A run that has not met it by then is made again with
// eight times as many.
constexpr std::int32_t first_look = 16;

}  // namespace

void meeting_sink::jackpot_drawn(const run_totals& t) {
    longest_dry_spell = std::max(longest_dry_spell, t.dry_spins);
    opening.jackpot_drawn(t);
    if (met || t.kakuhen_left != 0) return;
    if (std::optional<std::size_t> at = path_.fresh_start_at(rng_.state()))
        met = shared_path::meeting{*at,      t.spins,       t.jackpots,      t.kakuhen_entries,
                                   t.chains, t.chain_total, t.longest_chain, longest_dry_spell};
}

shared_path::shared_path(int stretches, std::int32_t overlap)
    : walked_(static_cast<std::size_t>(std::max(stretches, 2))) {
    const double arc = static_cast<double>(cycle_draws) / static_cast<double>(walked_.size());
    spins_per_stretch_ = static_cast<std::int32_t>(
        std::min(arc * spins_per_draw + overlap,
                 static_cast<double>(std::numeric_limits<std::int32_t>::max())));
    // A stretch makes at least 95% of its arc's draws as spins before it reaches the
    // next one's start (the class draws take about 0.5%, and the share of accepted draws
    // strays by far less than the rest in arcs of this length), so it walks at most this
    // many spins past that start.
    spins_before_meeting_ = static_cast<std::int64_t>(arc * 0.95);
    meeting_spins_ = spins_per_stretch_ - spins_before_meeting_ + overlap;
}

shared_path::~shared_path() = default;

std::uint32_t shared_path::stretch_start(int i) const {
    const std::uint64_t at =
        cycle_draws * static_cast<std::uint64_t>(i) / static_cast<std::uint64_t>(stretches());
    return random_source::stride(at).apply(0);
}

void shared_path::walk_stretch(int i) {
    // The records go into vectors of this thread's own, moved in at the end: the stretches'
    // vectors lie side by side, and another thread's growing its neighbour's would take
    // the cache line away at every jackpot.
    walked_stretch out;
    try {
        const auto expected = static_cast<std::size_t>(spins_per_stretch_ / 200);
        out.dry_spells.reserve(expected);
        out.marks.reserve(expected);
        out.fresh_starts.reserve(expected / 2);
        random_source rng;
        rng.set_state(stretch_start(i));
        stretch_sink sink(rng, out);
        simulate_run({.spin_limit = spins_per_stretch_, .jackpot_limit = -1}, rng, sink);
        // In a loop of their own rather than at each jackpot, the look-ups find the table
        // in the cache, where the walk's own data would push it out.
        const cycle_places& places = cycle_places::table();
        for (fresh_start& f : out.fresh_starts) f.place = places.place(f.place);
    } catch (const std::bad_alloc&) {
        // No room for the records: the path will not close, and the runs are made whole.
        out = walked_stretch();
        out.unfit = true;
        short_of_memory_.store(true, std::memory_order_relaxed);
    }
    out.in = true;
    walked_[static_cast<std::size_t>(i)] = std::move(out);
    spins_walked_.fetch_add(spins_per_stretch_, std::memory_order_relaxed);
}

void shared_path::join_so_far() {
    const std::size_t n = walked_.size();
    if (!joining_) {
        joining_ = std::make_unique<joining>();
        joining_->entry.assign(n, 0);
        joining_->leave.assign(n, 0);
        joining_->met.assign(n, 0);
    }
    joining& j = *joining_;
    if (j.failed) return;
    try {
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t next = (i + 1) % n;
            const walked_stretch &from = walked_[i], &to = walked_[next];
            if (j.met[i] || !from.in || !to.in) continue;
            const auto m = from.unfit || to.unfit
                               ? std::nullopt
                               : find_meeting(from, to, meeting_spins_, spins_before_meeting_);
            if (!m) {
                j.failed = true;
                return;
            }
            j.met[i] = 1;
            j.leave[i] = m->from;
            j.entry[next] = m->to;
        }
        // The parts in the path's order, each once it has met both its neighbours.
        for (; j.parts < n; ++j.parts) {
            const std::size_t i = (j.parts + 1) % n;
            if (!j.met[(i + n - 1) % n] || !j.met[i]) break;
            if (!join_part(i)) {
                j.failed = true;
                return;
            }
        }
    } catch (const std::bad_alloc&) {
        short_of_memory_.store(true, std::memory_order_relaxed);
        j.failed = true;
    }
}

// Stretch i's part appended to the path, its fresh starts to their directories; false
// where the path does not close.
bool shared_path::join_part(std::size_t i) {
    joining& j = *joining_;
    walked_stretch& w = walked_[i];
    if (j.entry[i] >= j.leave[i]) return false;
    if (j.parts == 0) {
        // The path ends at stretch 0's jackpot where it meets stretch 1: its place comes
        // last, and every other one lies after it, once around. Each stretch holds about
        // its share of the path.
        base_place_ = walked_[0].fresh_starts[j.leave[0]].place + 1;
        j.figures.reserve(w.dry_spells.size() * walked_.size());
        j.fresh_starts.reserve(w.fresh_starts.size() * walked_.size());
        directory_.assign((std::size_t{1} << directory_bits) + 1, 0);
        fresh_by_block_.clear();
    }
    const std::size_t first = w.fresh_starts[j.entry[i]].jackpot + std::size_t{1};
    const std::size_t last = w.fresh_starts[j.leave[i]].jackpot;
    const std::size_t before = j.figures.jackpots();
    if (before + (last + 1 - first) > std::numeric_limits<std::uint32_t>::max()) return false;
    j.figures.append(w.dry_spells.data() + first, w.marks.data() + first, last + 1 - first);
    std::size_t count = j.fresh_starts.size();
    std::uint32_t last_place = count > 0 ? j.fresh_starts[count - 1].place : 0;
    fresh_start* out = j.fresh_starts.extend(j.leave[i] - j.entry[i]);
    for (std::size_t k = j.entry[i] + 1; k <= j.leave[i]; ++k, ++count) {
        const fresh_start f{w.fresh_starts[k].place - base_place_,
                            static_cast<std::uint32_t>(before + w.fresh_starts[k].jackpot - first)};
        // Going once around, the places only increase; anything else is a fault.
        if (count > 0 && f.place <= last_place) return false;
        last_place = f.place;
        for (; j.buckets <= f.place >> directory_shift; ++j.buckets)
            directory_[j.buckets] = static_cast<std::uint32_t>(count);
        while (fresh_by_block_.size() <= f.jackpot / path_figures::block)
            fresh_by_block_.push_back(static_cast<std::uint32_t>(count));
        *out++ = f;
    }
    w = walked_stretch();
    return true;
}

// The last of join_so_far's work, once every stretch is in.
bool shared_path::finish_joining() {
    join_so_far();
    joining& j = *joining_;
    if (j.failed || j.parts < walked_.size()) return false;
    figures_ = j.figures.finish();
    fresh_count_ = j.fresh_starts.size();
    fresh_starts_ = j.fresh_starts.release();
    for (; j.buckets < directory_.size(); ++j.buckets)
        directory_[j.buckets] = static_cast<std::uint32_t>(fresh_count_);
    const std::size_t blocks =
        (figures_.jackpots() + path_figures::block - 1) / path_figures::block;
    while (fresh_by_block_.size() <= blocks)
        fresh_by_block_.push_back(static_cast<std::uint32_t>(fresh_count_));
    joining_.reset();
    return true;
}

bool shared_path::close(task_pool& pool) {
    try {
        parts p;
        if (joining_
                ? finish_joining()
                : std::none_of(walked_.begin(), walked_.end(),
                               [](const auto& w) { return w.unfit; }) &&
                      meet_stretches(pool, p) && join_stretches(pool, p) && index_fresh_starts())
            return true;
    } catch (const std::bad_alloc&) {
        short_of_memory_.store(true, std::memory_order_relaxed);
    }
    // The path does not close, or there is no room for it: what it took goes back, and
    // the runs are made whole.
    joining_.reset();
    for (walked_stretch& w : walked_) w = walked_stretch();
    fresh_starts_.reset();
    fresh_count_ = 0;
    directory_ = std::vector<std::uint32_t>();
    fresh_by_block_ = std::vector<std::uint32_t>();
    figures_ = path_figures();
    return false;
}

// Stretch i's part of the path: its jackpots after its fresh start entry[i], where
// stretch i - 1 falls into step with it, up to and including its fresh start leave[i],
// where it falls into step with stretch i + 1 (indexes into its list of fresh starts).
bool shared_path::meet_stretches(task_pool& pool, parts& p) const {
    const std::size_t n = walked_.size();
    p.entry.assign(n, 0);
    p.leave.assign(n, 0);
    std::vector<char> met(n);
    parallel_for(pool, n, [&](std::size_t i) {
        const std::size_t next = (i + 1) % n;
        auto m = find_meeting(walked_[i], walked_[next], meeting_spins_, spins_before_meeting_);
        if (!m) return;
        met[i] = 1;
        p.leave[i] = m->from;
        p.entry[next] = m->to;
    });
    if (std::find(met.begin(), met.end(), 0) != met.end()) return false;
    // Where each part begins in the path, in jackpots and in fresh starts.
    p.jackpots_before.assign(n + 1, 0);
    p.fresh_before.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (p.entry[i] >= p.leave[i]) return false;
        const auto& starts = walked_[i].fresh_starts;
        p.jackpots_before[i + 1] =
            p.jackpots_before[i] + starts[p.leave[i]].jackpot - starts[p.entry[i]].jackpot;
        p.fresh_before[i + 1] = p.fresh_before[i] + p.leave[i] - p.entry[i];
    }
    return p.jackpots_before[n] <= std::numeric_limits<std::uint32_t>::max();
}

// The parts copied into the path's records side by side; each stretch's own records go
// back as soon as they are copied.
bool shared_path::join_stretches(task_pool& pool, const parts& p) {
    const std::size_t n = walked_.size(), length = p.jackpots_before[n];
    // The path ends at stretch n - 1's jackpot where it meets stretch 0: its place comes
    // last, and every other one lies after it, once around.
    base_place_ = walked_[n - 1].fresh_starts[p.leave[n - 1]].place + 1;
    std::unique_ptr<std::uint16_t[]> dry(new std::uint16_t[length]);
    std::unique_ptr<std::uint8_t[]> marks(new std::uint8_t[length]);
    fresh_count_ = p.fresh_before[n];
    fresh_starts_.reset(new fresh_start[fresh_count_]);
    parallel_for(pool, n, [&](std::size_t i) {
        walked_stretch& w = walked_[i];
        const std::size_t first = w.fresh_starts[p.entry[i]].jackpot + std::size_t{1};
        const std::size_t last = w.fresh_starts[p.leave[i]].jackpot;
        std::copy(w.dry_spells.begin() + static_cast<std::ptrdiff_t>(first),
                  w.dry_spells.begin() + static_cast<std::ptrdiff_t>(last + 1),
                  dry.get() + p.jackpots_before[i]);
        std::copy(w.marks.begin() + static_cast<std::ptrdiff_t>(first),
                  w.marks.begin() + static_cast<std::ptrdiff_t>(last + 1),
                  marks.get() + p.jackpots_before[i]);
        for (std::size_t k = p.entry[i] + 1; k <= p.leave[i]; ++k)
            fresh_starts_[p.fresh_before[i] + k - p.entry[i] - 1] = {
                w.fresh_starts[k].place - base_place_,
                static_cast<std::uint32_t>(p.jackpots_before[i] + w.fresh_starts[k].jackpot -
                                           first)};
        w = walked_stretch();
    });
    figures_ = path_figures(length, std::move(dry), std::move(marks), pool);
    return true;
}

// The directory of the fresh starts by the upper bits of their places. Going once around,
// the places only increase; anything else is a fault.
bool shared_path::index_fresh_starts() {
    directory_.resize((std::size_t{1} << directory_bits) + 1);
    std::size_t bucket = 0;
    for (std::size_t k = 0; k < fresh_count_; ++k) {
        if (k > 0 && fresh_starts_[k].place <= fresh_starts_[k - 1].place) return false;
        for (; bucket <= fresh_starts_[k].place >> directory_shift; ++bucket)
            directory_[bucket] = static_cast<std::uint32_t>(k);
    }
    for (; bucket < directory_.size(); ++bucket)
        directory_[bucket] = static_cast<std::uint32_t>(fresh_count_);
    const std::size_t blocks =
        (figures_.jackpots() + path_figures::block - 1) / path_figures::block;
    fresh_by_block_.resize(blocks + 1);
    std::size_t b = 0;
    for (std::size_t k = 0; k < fresh_count_; ++k)
        for (; b <= fresh_starts_[k].jackpot / path_figures::block; ++b)
            fresh_by_block_[b] = static_cast<std::uint32_t>(k);
    for (; b <= blocks; ++b) fresh_by_block_[b] = static_cast<std::uint32_t>(fresh_count_);
    return true;
}

std::optional<std::size_t> shared_path::fresh_start_at(std::uint32_t state) const {
    return fresh_start_at_place(cycle_places::table().place(state));
}

std::optional<std::size_t> shared_path::fresh_start_at_place(std::uint32_t at) const {
    // The directory has an entry past the last bucket, which ends it.
    assert(directory_.size() == (std::size_t{1} << directory_bits) + 1);
    const std::uint32_t place = at - base_place_;
    const fresh_start* begin = fresh_starts_.get() + directory_[place >> directory_shift];
    const fresh_start* end = fresh_starts_.get() + directory_[(place >> directory_shift) + 1];
    const auto hit = std::lower_bound(
        begin, end, place, [](const fresh_start& f, std::uint32_t p) { return f.place < p; });
    if (hit == end || hit->place != place) return std::nullopt;
    return hit->jackpot;
}

// Walked again from the last fresh start at or before `last`, a few jackpots back at most:
// the path keeps the states of its fresh starts alone.
std::uint32_t shared_path::state_at_end(std::size_t last, std::int64_t more) const {
    return walk_end(end_of(last, more));
}

std::uint32_t shared_path::walk_end(const row_end& end) {
    random_source rng;
    rng.set_state(end.state);
    if (end.jackpot_limit == 0) return rng.state();
    no_events none;
    simulate_run({.spin_limit = end.spin_limit, .jackpot_limit = end.jackpot_limit}, rng, none);
    return rng.state();
}

shared_path::row_end shared_path::end_of(std::size_t last, std::int64_t more) const {
    // A lap holds at least one fresh start, which the look-up below falls back on.
    assert(fresh_count_ > 0);
    const fresh_start* begin = fresh_starts_.get();
    const fresh_start* end = begin + fresh_count_;
    // Those before the block of `last` come before it, those after the block after it.
    const std::size_t b = last / path_figures::block;
    const fresh_start* after =
        std::upper_bound(begin + fresh_by_block_[b], begin + fresh_by_block_[b + 1], last,
                         [](std::size_t j, const fresh_start& f) { return j < f.jackpot; });
    // None at or before it: the last one of the path, a lap before.
    const fresh_start& from = after == begin ? *(end - 1) : *(after - 1);
    const std::size_t n = figures_.jackpots();
    const auto jackpots = static_cast<std::int64_t>((last + n - from.jackpot) % n);
    const std::uint32_t state = random_source::stride(from.place + base_place_).apply(0);
    // A fresh run from there makes the path's spins: to the jackpot `last` (none: it is
    // there), or on for `more` spins after it, which have no jackpot.
    run_limits to_end{.spin_limit = -1, .jackpot_limit = static_cast<std::int32_t>(jackpots)};
    if (more > 0) {
        // Their dry spells, a few jackpots' worth.
        std::int64_t spins = 0;
        for (std::size_t j = from.jackpot, left = static_cast<std::size_t>(jackpots); left > 0;
             --left) {
            j = j + 1 == n ? 0 : j + 1;
            spins += figures_.dry_spell(j);
        }
        to_end = {.spin_limit = static_cast<std::int32_t>(spins + more), .jackpot_limit = -1};
    }
    return {state, to_end.spin_limit, to_end.jackpot_limit, 1};
}

void shared_path::end_rows(std::span<seed_row> rows, std::span<const row_end> ends) {
    for (std::size_t i = 0; i < rows.size() && i < ends.size(); ++i) {
        if (!ends[i].walk) continue;
        seed_row& row = rows[i];
        row.draws = draws_read(static_cast<std::uint16_t>(row.seed), walk_end(ends[i]),
                               row.spins + row.jackpots);
    }
}

namespace {

// The row of a run that ended before it met the path, from its start's sink.
seed_row row_before_meeting(std::int32_t seed, const random_source& rng, const meeting_sink& sink) {
    seed_row row = sink.last;
    row.seed = seed;
    row.draws = draws_read(static_cast<std::uint16_t>(seed), rng.state(), row.spins + row.jackpots);
    row.longest_dry_spell = sink.longest_dry_spell;
    row.begins_as_asked = sink.opening.begins_as_asked(row.jackpots);
    return row;
}

}  // namespace

seed_row shared_path::row(const run_limits& limits, std::int32_t seed,
                          std::span<const std::int64_t> opening) const {
    // A jackpot limit of 0 is met before the first spin, which the path has no part in.
    if (limits.jackpot_limit == 0) return survey_seed(limits, seed, opening);
    const bool spin_limit = limits.spin_limit > 0, jackpot_limit = limits.jackpot_limit > 0;
    constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
    for (std::int32_t look = first_look;; look = look > most / 8 ? most : look * 8) {
        // The run's start, cut at `look` jackpots unless its own limits end it first.
        run_limits start = limits;
        const bool cut = !jackpot_limit || limits.jackpot_limit > look;
        if (cut) start.jackpot_limit = look;
        random_source rng;
        rng.seed_random(static_cast<std::uint16_t>(seed));
        meeting_sink sink(rng, *this, opening);
        simulate_run(start, rng, sink);
        if (sink.met)
            return row_from_meeting(limits, seed, *sink.met, sink.opening.mismatch(),
                                    sink.last.jackpots, opening);
        const bool ended_by_spins = spin_limit && sink.last.spins == limits.spin_limit;
        if (cut && !ended_by_spins) continue;  // the run goes on: look further
        return row_before_meeting(seed, rng, sink);
    }
}

// From the meeting on, the run is the path's window after the path's jackpot there.
seed_row shared_path::row_from_meeting(const run_limits& limits, std::int32_t seed,
                                       const meeting& m, bool mismatch, std::int64_t checked,
                                       std::span<const std::int64_t> opening, row_end* end) const {
    std::optional<std::int64_t> spins_left, jackpots_left;
    if (limits.spin_limit > 0) spins_left = limits.spin_limit - m.spins;
    if (limits.jackpot_limit > 0) jackpots_left = limits.jackpot_limit - m.jackpots;
    const std::size_t n = figures_.jackpots(), first = (m.at + 1) % n;
    const window_figures w = figures_.window(first, spins_left, jackpots_left);
    seed_row row;
    row.seed = seed;
    row.jackpots = m.jackpots + w.jackpots;
    // The run ends at its last jackpot when that is the one the jackpot limit asks for,
    // else at the spin limit.
    row.spins =
        jackpots_left && w.jackpots == *jackpots_left ? m.spins + w.spins : limits.spin_limit;
    row.kakuhen_entries = m.kakuhen_entries + w.kakuhen_entries;
    row.chains = m.chains + w.chains;
    row.chain_total = m.chain_total + w.chain_total;
    row.longest_chain = std::max(m.longest_chain, w.longest_chain);
    row.longest_dry_spell = std::max(m.longest_dry_spell, w.longest_dry_spell);
    // The draws it read, from the state where it ends, unless it read the whole cycle.
    const std::int64_t accepted = row.spins + row.jackpots;
    if (accepted >= cycle_length) {
        row.draws = cycle_length;
    } else {
        const std::size_t last =
            w.jackpots > 0 ? (first + static_cast<std::size_t>((w.jackpots - 1) %
                                                               static_cast<std::int64_t>(n))) %
                                 n
                           : m.at;
        const std::int64_t more = row.spins - m.spins - w.spins;
        if (end)
            *end = end_of(last, more);
        else
            row.draws =
                draws_read(static_cast<std::uint16_t>(seed), state_at_end(last, more), accepted);
    }
    // The opening's dry spells beyond the `checked` jackpots that the start made are the
    // path's.
    bool as_asked = !mismatch && row.jackpots >= static_cast<std::int64_t>(opening.size());
    for (auto q = static_cast<std::size_t>(checked); as_asked && q < opening.size(); ++q)
        as_asked = figures_.dry_spell((m.at + q + 1 - static_cast<std::size_t>(m.jackpots)) % n) ==
                   opening[q];
    row.begins_as_asked = as_asked;
    return row;
}

namespace {

// A fresh start of a run's start, as seed_starts keeps it: the state's place and the run's
// counts there, the meeting's figures but the path's jackpot. All fit 32 bits: a start
// makes at most first_look jackpots, and its spins are within its spin limit.
struct start_record {
    std::uint32_t place;
    std::int32_t spins, jackpots, kakuhen_entries, chains, chain_total, longest_chain,
        longest_dry_spell;
};

class start_sink final : public run_events {
public:
    explicit start_sink(const random_source& rng) : rng_(rng) {}

    std::vector<start_record> fresh_starts;

    void run_started(const run_totals&) override {}
    void jackpot_drawn(const run_totals& t) override {
        longest_dry_spell_ = std::max(longest_dry_spell_, t.dry_spins);
        if (t.kakuhen_left != 0) return;
        auto in32 = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
        fresh_starts.push_back({rng_.state(), in32(t.spins), in32(t.jackpots),
                                in32(t.kakuhen_entries), in32(t.chains), in32(t.chain_total),
                                in32(t.longest_chain), in32(longest_dry_spell_)});
    }
    void jackpot_settled(const run_totals&) override {}
    void run_finished(run_totals&) override {}

private:
    const random_source& rng_;
    std::int64_t longest_dry_spell_ = 0;
};

}  // namespace

// Each seed's fresh starts as a count and that many records.
std::vector<std::uint8_t> shared_path::seed_starts(const run_limits& limits,
                                                   std::int32_t first_seed, std::int32_t count) {
    std::vector<std::uint8_t> out;
    run_limits start = limits;
    if (start.jackpot_limit < 0 || start.jackpot_limit > first_look)
        start.jackpot_limit = first_look;
    const cycle_places& places = cycle_places::table();
    for (std::int32_t seed = first_seed; seed < first_seed + count; ++seed) {
        random_source rng;
        rng.seed_random(static_cast<std::uint16_t>(seed));
        start_sink sink(rng);
        if (limits.jackpot_limit != 0) simulate_run(start, rng, sink);
        for (start_record& r : sink.fresh_starts) r.place = places.place(r.place);
        const auto n = static_cast<std::uint32_t>(sink.fresh_starts.size());
        const std::size_t at = out.size();
        out.resize(at + sizeof n + n * sizeof(start_record));
        std::memcpy(out.data() + at, &n, sizeof n);
        if (n > 0)
            std::memcpy(out.data() + at + sizeof n, sink.fresh_starts.data(),
                        n * sizeof(start_record));
    }
    return out;
}

std::vector<seed_row> shared_path::rows_from_starts(const run_limits& limits,
                                                    std::int32_t first_seed, std::int32_t count,
                                                    std::span<const std::uint8_t> starts,
                                                    std::vector<row_end>* ends) const {
    std::vector<seed_row> rows;
    if (ends) ends->assign(static_cast<std::size_t>(std::max(count, 0)), row_end{});
    rows.reserve(static_cast<std::size_t>(std::max(count, 0)));
    std::size_t at = 0;
    bool readable = true;
    for (std::int32_t seed = first_seed; seed < first_seed + count; ++seed) {
        std::uint32_t n = 0;
        readable = readable && starts.size() - at >= sizeof n;
        if (readable) std::memcpy(&n, starts.data() + at, sizeof n);
        readable = readable && n <= static_cast<std::uint32_t>(first_look) &&
                   (starts.size() - at - sizeof n) / sizeof(start_record) >= n;
        std::optional<meeting> met;
        if (readable && limits.jackpot_limit != 0) {
            for (std::uint32_t k = 0; k < n && !met; ++k) {
                start_record r;
                std::memcpy(&r, starts.data() + at + sizeof n + k * sizeof r, sizeof r);
                if (std::optional<std::size_t> path_at = fresh_start_at_place(r.place))
                    met = meeting{*path_at, r.spins,       r.jackpots,      r.kakuhen_entries,
                                  r.chains, r.chain_total, r.longest_chain, r.longest_dry_spell};
            }
        }
        if (readable) at += sizeof n + n * sizeof(start_record);
        row_end* end = ends ? &(*ends)[rows.size()] : nullptr;
        rows.push_back(met ? row_from_meeting(limits, seed, *met, false, met->jackpots, {}, end)
                           : row(limits, seed));
    }
    return rows;
}

}  // namespace zetpa
