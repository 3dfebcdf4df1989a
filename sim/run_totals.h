#pragma once

// What a run counts and tells: the machine's constants, the totals of one run, the
// events at which the reports read them, and a jackpot's settling after its class draw.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zetpa {

/// What kind of jackpot came last; the report turns it into a colour.
enum class jackpot_class : std::uint8_t {
    normal,            // in normal mode, not kakuhen
    kakuhen,           // a kakuhen jackpot, in normal mode or during kakuhen
    plain_in_kakuhen,  // a plain jackpot that uses up one of kakuhen's jackpots
};

inline constexpr std::int32_t spin_draw_limit = 31941;  // 27 * 1183
inline constexpr std::int32_t spin_draw_divisor = 1183;
inline constexpr std::int32_t class_draw_limit = 30000;  // 10000 * 3, not the largest multiple
inline constexpr std::int32_t class_draw_divisor = 3;
inline constexpr std::int32_t normal_threshold = 3;
inline constexpr std::int32_t kakuhen_threshold = 22;
inline constexpr std::int32_t kakuhen_jackpots_granted = 2;
inline constexpr std::size_t histogram_cells = 50;

/// The counters of one run. Counts are 64-bit, so a run that no limit ends keeps
/// correct figures past 2^31 spins.
struct run_totals {
    std::int64_t spins = 0;
    std::int64_t jackpots = 0;
    std::int64_t dry_spins = 0;  // spins since the previous jackpot, this one's own included
    std::int64_t kakuhen_entries = 0;
    std::int64_t chains = 0;       // chains begun, one still running included
    std::int64_t chain_total = 0;  // sum of the lengths of the finished chains
    std::int64_t chain_length = 0;
    std::int64_t longest_chain = 0;
    std::int32_t kakuhen_left = 0;  // 0 in normal mode, else 1 or 2
    std::int32_t jackpot_threshold = normal_threshold;
    /// Finished chains by length; grows past 50 cells when a longer chain ends.
    std::vector<std::int64_t> chain_histogram = std::vector<std::int64_t>(histogram_cells);
    jackpot_class jackpot_marker = jackpot_class::normal;

    friend bool operator==(const run_totals&, const run_totals&) = default;
};

/// The points at which a run hands its totals to the reports.
///
/// A sink that does something only at every n-th jackpot says so when it is made, and the
/// run then calls jackpot_drawn and jackpot_settled only on the jackpots whose count is a
/// multiple of n: a run of millions of jackpots that prints one line in a thousand is
/// spared the calls on the others. Every jackpot by default.
class run_events {
public:
    /// `jackpots_per_call` is n above, at least 1.
    explicit run_events(std::int64_t jackpots_per_call = 1)
        : jackpots_per_call_(jackpots_per_call) {}
    virtual ~run_events() = default;
    /// Once, before the first spin.
    virtual void run_started(const run_totals& totals) = 0;
    /// On every n-th jackpot, after its updates and before `dry_spins` goes back to 0.
    virtual void jackpot_drawn(const run_totals& totals) = 0;
    /// On every n-th jackpot, right after `dry_spins` went back to 0.
    virtual void jackpot_settled(const run_totals& totals) = 0;
    /// Once, after the last spin; the last reader of the totals.
    virtual void run_finished(run_totals& totals) = 0;

    /// Every how many jackpots the two calls above come.
    std::int64_t jackpots_per_call() const { return jackpots_per_call_; }

private:
    std::int64_t jackpots_per_call_;
};

/// The end of a chain: its length goes into the statistics.
void finish_chain(run_totals& totals);

/// Applies the class draw `klass` (0 is kakuhen) to a jackpot already counted. Inline:
/// the spin loop runs it on every jackpot.
inline void settle_jackpot(run_totals& t, std::uint32_t klass) {
    if (klass == 0) {
        ++t.kakuhen_entries;
        if (t.kakuhen_left == 0) ++t.chains;
        t.kakuhen_left = kakuhen_jackpots_granted;
        t.jackpot_threshold = kakuhen_threshold;
        t.jackpot_marker = jackpot_class::kakuhen;
        ++t.chain_length;
    } else if (t.kakuhen_left > 0) {
        --t.kakuhen_left;
        t.jackpot_marker = jackpot_class::plain_in_kakuhen;
        ++t.chain_length;
        if (t.kakuhen_left == 0) finish_chain(t);
    } else {
        t.jackpot_threshold = normal_threshold;
        t.jackpot_marker = jackpot_class::normal;
    }
}

}  // namespace zetpa
