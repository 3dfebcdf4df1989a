#pragma once

// What a truly random machine with zetpa's odds gives over one run at the survey's limits,
// worked out exactly rather than simulated: for every figure of a run its mean and
// population standard deviation, and for the count figures their whole law, from which
// the percentiles, the standing of a value and the expected share of a histogram's bin
// follow. Plain arithmetic only (no threads, no files, no platform calls), so that any
// front end can call it: limits in, numbers out.
//
// Every entry point is safe to call from any thread, several at once: the theory keeps no
// state between calls and shares nothing mutable. Its work comes in parts that do not
// depend on each other (theory_part): whoever has threads may plan the theory once and
// work the parts out side by side into one survey_theory, each part writing its own
// figures alone, and may hand the parts' long loops a theory_spread that takes their
// steps side by side too; theory_at does it all on the calling thread.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/run.h"

namespace zetpa {

/// The figures that the summary describes, one value per run, in the summary's order.
enum class figure {
    jackpots,
    average_dry_spell,
    kakuhen_entries,
    entry_rate,
    chains,
    average_chain_length,
    longest_chain,
    longest_dry_spell,
};
inline constexpr std::array all_figures = {
    figure::jackpots,        figure::average_dry_spell,
    figure::kakuhen_entries, figure::entry_rate,
    figure::chains,          figure::average_chain_length,
    figure::longest_chain,   figure::longest_dry_spell,
};

inline constexpr std::array<int, 7> percentile_points = {1, 5, 25, 50, 75, 95, 99};

/// The law of a figure over a range of values: chance[i] is P(X = value_of(i)). Outside
/// the range the chances are below 1e-18 in all (1e-11 for the averages', whose values
/// of chance below 1e-16 are left out).
struct figure_law {
    std::int64_t first = 0;      // the value of chance[0], for whole-number figures
    std::vector<double> values;  // the values themselves where they are not whole
    std::vector<double> chance;  // the chance of each value, adding up to 1
    double value_of(std::size_t i) const {
        return values.empty() ? static_cast<double>(first + static_cast<std::int64_t>(i))
                              : values[i];
    }
};

/// Why a part of a figure's theory is missing.
enum class theory_gap : std::uint8_t {
    none,        // it is given
    no_method,   // the theory has no method for it at such limits
    too_costly,  // its method would pass the theory's bounds of time or memory here
    stopped,     // a stop was requested before it was worked out
};

/// What the theory says of one figure; each part is empty where it is not worked out,
/// and its gap says why.
struct figure_theory {
    std::optional<double> mean;
    std::optional<double> deviation;  // the population standard deviation
    // For the count figures, and the average dry spell when the spin limit alone ends
    // the runs: the law over the runs that have the figure.
    std::optional<figure_law> law;
    theory_gap moments_gap = theory_gap::none;  // why the mean and deviation are missing
    theory_gap law_gap = theory_gap::none;      // why the law (and so the percentiles) is
};

/// The theory of every figure at `limits`, indexed by figure. The averages are taken
/// over the runs that have them (at least one jackpot, at least one chain), as the
/// survey takes them.
struct survey_theory {
    std::array<figure_theory, all_figures.size()> figures;
    const figure_theory& operator[](figure f) const { return figures[static_cast<std::size_t>(f)]; }
    figure_theory& operator[](figure f) { return figures[static_cast<std::size_t>(f)]; }
    /// Whether a stop request left any of it undone.
    bool stopped() const;
};

/// A request to give up the theory. Whoever works it out may set the flag at any time,
/// from a signal handler or another thread; the theory only reads it, between the steps
/// of its long loops (a few milliseconds apart at most), and then returns at once with
/// what it has: the figures not yet worked out have the gap `stopped`.
class theory_stop {
public:
    theory_stop() = default;  // never requested
    explicit theory_stop(const std::atomic<bool>& flag) : flag_(&flag) {}
    bool requested() const noexcept {
        return flag_ != nullptr && flag_->load(std::memory_order_relaxed);
    }

private:
    const std::atomic<bool>* flag_ = nullptr;
};

/// A way to take the steps of the theory's long loops side by side, for whoever has
/// threads: spread(n, step) calls step(i) once for every i from 0 to n - 1, in any order
/// and on any threads, and returns once every call has returned, throwing what a step
/// threw (the first, when several did). A step that threw std::bad_alloc may be called
/// again, on the thread that called spread. The theory starts no threads of its own: the
/// default spread takes the steps one after another on the calling thread. Each step
/// writes its own results alone and every sum is taken in the same order whatever the
/// spread, so the figures are the same, bit for bit.
class theory_spread {
public:
    using step = std::function<void(std::size_t)>;
    using runner = std::function<void(std::size_t, const step&)>;
    theory_spread() = default;  // one step after another, here
    explicit theory_spread(runner run) : run_(std::move(run)) {}
    void operator()(std::size_t n, const step& s) const {
        if (run_) return run_(n, s);
        for (std::size_t i = 0; i < n; ++i) s(i);
    }

private:
    runner run_;
};

/// Which limits can end the runs, to every digit the theory shows: a limit that a run
/// meets first with a chance below 1e-15 is taken as one that never ends it.
enum class ending_limits : std::uint8_t { spins, jackpots, both };

/// What every part of the theory needs first: the limits (a positive spin limit, a jackpot
/// limit of 1 or more, or both) and which of them can end the runs.
struct theory_plan {
    run_limits limits;
    ending_limits ends = ending_limits::spins;
};

/// Plans the theory at `limits`: a bound on the chance that each limit ends a run, from
/// some hundred powers of a 3 by 3 matrix (well under a millisecond).
theory_plan plan_theory(const run_limits& limits);

/// The parts of the theory, independent of each other, each writing its own figures.
enum class theory_part : std::uint8_t {
    jackpots,           // the jackpots, the average dry spell and the entry rate
    kakuhen_entries,    // the kakuhen entries
    chains,             // the chains and the average chain length
    longest_chain,      // the longest chain
    longest_dry_spell,  // the longest dry spell
};
inline constexpr std::array all_theory_parts = {
    theory_part::jackpots,      theory_part::kakuhen_entries,   theory_part::chains,
    theory_part::longest_chain, theory_part::longest_dry_spell,
};

/// The figures that `part` works out; every figure is some part's, and only one part's.
std::span<const figure> figures_of(theory_part part);

/// Works out `part` of `plan` into `out`, writing only the figures of that part (their
/// values and gaps), so that parts may run on several threads at once into one `out`;
/// the part's long loops take their steps through `spread`. A want of memory is thrown as
/// std::bad_alloc, as anywhere else.
void work_out(const theory_plan& plan, theory_part part, survey_theory& out,
              const theory_stop& stop = {}, const theory_spread& spread = {});

/// Plans the theory at `limits` and works out every part, one after another, their long
/// loops through `spread`.
survey_theory theory_at(const run_limits& limits, const theory_stop& stop = {},
                        const theory_spread& spread = {});

/// The nearest-rank percentiles of a law: for each point p, the smallest value v with
/// P(X <= v) >= p/100.
std::array<double, percentile_points.size()> law_percentiles(const figure_law& law);

/// Where `value` stands on a law: P(X < value) + P(X = value) / 2, from 0 to 1.
double law_standing(const figure_law& law, double value);

/// P(low <= X <= high) on a law: times the number of runs, a histogram bin's expected count.
double law_share(const figure_law& law, double low, double high);

}  // namespace zetpa
