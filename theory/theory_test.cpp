#include "theory/theory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "report/real_format.h"
#include "sim/odds.h"
#include "summary/summary.h"
#include "theory/longest.h"
#include "theory/theory_parts.h"

namespace zetpa {
namespace {

using odds::kakuhen_chance;
using odds::normal_chance;

// ---- the slow exact computations the theory is held to -------------------------------

/// The counters of a run, as zetpa keeps them.
struct counters {
    int left = 0;  // jackpots of kakuhen still to come
    int jackpots = 0, kakuhen = 0, chains = 0, chain_total = 0, chain_length = 0, longest_chain = 0;
    int dry = 0, longest_dry = 0;
    int spins = 0;
    auto key() const {
        return std::tuple(left, jackpots, kakuhen, chains, chain_total, chain_length, longest_chain,
                          dry, longest_dry, spins);
    }
};

/// A jackpot of the given class, counted as zetpa counts it.
counters after_jackpot(counters c, bool kakuhen) {
    ++c.jackpots;
    c.longest_dry = std::max(c.longest_dry, c.dry);
    c.dry = 0;
    if (kakuhen) {
        ++c.kakuhen;
        if (c.left == 0) ++c.chains;
        c.left = 2;
        ++c.chain_length;
    } else if (c.left > 0) {
        --c.left;
        ++c.chain_length;
        if (c.left == 0) {
            c.chain_total += c.chain_length;
            c.longest_chain = std::max(c.longest_chain, c.chain_length);
            c.chain_length = 0;
        }
    }
    return c;
}

/// Which counters a walk keeps; the others stay 0, so that the states stay few. A walk to
/// a jackpot limit keeps the jackpots whatever else it keeps.
enum class kept { counts, chains, dry_spells };

counters keep_only(counters c, kept k, bool jackpots) {
    if (k != kept::counts) c.kakuhen = c.spins = 0;
    if (k != kept::counts && !jackpots) c.jackpots = 0;
    if (k != kept::chains) c.chains = c.chain_total = c.chain_length = c.longest_chain = 0;
    if (k != kept::dry_spells) c.dry = c.longest_dry = 0;
    return c;
}

struct counters_hash {
    std::size_t operator()(const counters& c) const {
        std::uint64_t h = 0;
        for (int v : {c.left, c.jackpots, c.kakuhen, c.chains, c.chain_total, c.chain_length,
                      c.longest_chain, c.dry, c.longest_dry, c.spins})
            h = h * 1000003 + static_cast<std::uint64_t>(v);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};
bool operator==(const counters& a, const counters& b) { return a.key() == b.key(); }

/// The law of a run's counters after n spins, spin by spin over every state a run can
/// be in: the plain definition, with nothing of the theory's methods in it. States below
/// 1e-40 are dropped: all of them together stay far below the 1e-12 the laws are held to.
std::unordered_map<counters, double, counters_hash> walk_spins(int n, kept k, int stop_at = -1) {
    std::unordered_map<counters, double, counters_hash> states{{counters{}, 1.0}};
    for (int t = 0; t < n; ++t) {
        std::unordered_map<counters, double, counters_hash> next;
        next.reserve(states.size() * 2);
        for (const auto& [c, chance] : states) {
            if (chance < 1e-40) continue;
            // A run that has met the jackpot limit has ended.
            if (c.jackpots == stop_at) {
                next[c] += chance;
                continue;
            }
            double p = c.left == 0 ? normal_chance : kakuhen_chance;
            counters spun = c;
            ++spun.dry;
            ++spun.spins;
            next[keep_only(spun, k, stop_at >= 0)] += chance * (1 - p);
            next[keep_only(after_jackpot(spun, true), k, stop_at >= 0)] += chance * p / 3;
            next[keep_only(after_jackpot(spun, false), k, stop_at >= 0)] += chance * p * 2 / 3;
        }
        states = std::move(next);
    }
    return states;
}

/// A law built up value by value.
struct tally {
    std::map<double, double> chance;
    double runs = 0, sum = 0, squares = 0;
    void add(double value, double p) {
        chance[value] += p;
        runs += p;
        sum += p * value;
        squares += p * value * value;
    }
    double mean() const { return sum / runs; }
    double deviation() const { return std::sqrt(squares / runs - mean() * mean()); }
};

void expect_moments(const figure_theory& t, const tally& exact, double tolerance,
                    const std::string& what) {
    ASSERT_TRUE(t.mean && t.deviation) << what;
    EXPECT_NEAR(*t.mean, exact.mean(), tolerance * std::max(1.0, std::abs(exact.mean()))) << what;
    if (exact.deviation() > 1e-3)
        EXPECT_NEAR(*t.deviation, exact.deviation(), tolerance * std::max(1.0, exact.deviation()))
            << what;
    else  // near 0 the square root magnifies the variance's rounding: compare the variances
        EXPECT_NEAR(*t.deviation * *t.deviation, exact.deviation() * exact.deviation(), tolerance)
            << what;
}

void expect_law(const figure_theory& t, const tally& exact, const std::string& what) {
    ASSERT_TRUE(t.law) << what;
    std::map<double, double> theory;
    for (std::size_t i = 0; i < t.law->chance.size(); ++i)
        theory[t.law->value_of(i)] += t.law->chance[i];
    double worst = 0;
    for (const auto& [v, p] : exact.chance)
        worst = std::max(worst, std::abs(theory[v] - p / exact.runs));
    for (const auto& [v, p] : theory)
        if (!exact.chance.count(v)) worst = std::max(worst, p);
    EXPECT_LT(worst, 1e-12) << what;
    // The percentiles by their definition, from the exact law.
    std::array<double, percentile_points.size()> want{};
    for (std::size_t k = 0; k < percentile_points.size(); ++k) {
        double below = 0;
        for (const auto& [v, p] : exact.chance) {
            below += p / exact.runs;
            want[k] = v;
            if (below >= percentile_points[k] / 100.0) break;
        }
    }
    EXPECT_EQ(law_percentiles(*t.law), want) << what;
}

// ---- against the plain definition on short runs --------------------------------------

TEST(SurveyTheory, ShortSpinLimitsMatchAWalkOverEveryState) {
    for (int n : {1, 40, 120}) {
        SCOPED_TRACE("spins " + std::to_string(n));
        survey_theory t = theory_at({n, -1});
        tally jackpots, kakuhen, dry, rate, chains, average_chain, longest_chain, longest_dry;
        for (const auto& [c, p] : walk_spins(n, kept::counts)) {
            jackpots.add(c.jackpots, p);
            kakuhen.add(c.kakuhen, p);
            if (c.jackpots > 0) {
                dry.add(static_cast<double>(n) / c.jackpots, p);
                rate.add(static_cast<double>(c.kakuhen) / c.jackpots, p);
            }
        }
        for (const auto& [c, p] : walk_spins(n, kept::chains)) {
            chains.add(c.chains, p);
            longest_chain.add(c.longest_chain, p);
            if (c.chains > 0) average_chain.add(static_cast<double>(c.chain_total) / c.chains, p);
        }
        for (const auto& [c, p] : walk_spins(n, kept::dry_spells))
            longest_dry.add(c.longest_dry, p);

        expect_moments(t[figure::jackpots], jackpots, 1e-10, "jackpots");
        expect_moments(t[figure::average_dry_spell], dry, 1e-10, "average dry spell");
        expect_moments(t[figure::kakuhen_entries], kakuhen, 1e-10, "kakuhen entries");
        expect_moments(t[figure::entry_rate], rate, 1e-10, "entry rate");
        expect_moments(t[figure::chains], chains, 1e-10, "chains");
        expect_moments(t[figure::average_chain_length], average_chain, 1e-10, "chain length");
        expect_moments(t[figure::longest_chain], longest_chain, 1e-10, "longest chain");
        expect_moments(t[figure::longest_dry_spell], longest_dry, 1e-10, "longest dry spell");
        expect_law(t[figure::jackpots], jackpots, "jackpots");
        expect_law(t[figure::average_dry_spell], dry, "average dry spell");
        expect_law(t[figure::kakuhen_entries], kakuhen, "kakuhen entries");
        expect_law(t[figure::entry_rate], rate, "entry rate");
        expect_law(t[figure::chains], chains, "chains");
        expect_law(t[figure::average_chain_length], average_chain, "chain length");
        expect_law(t[figure::longest_chain], longest_chain, "longest chain");
        expect_law(t[figure::longest_dry_spell], longest_dry, "longest dry spell");
    }
}

TEST(SurveyTheory, BothLimitsMatchAWalkThatStopsAtTheJackpotLimit) {
    struct both {
        int spins, jackpots;
    };
    // Limits where a run ends at either with a fair chance, a W-th jackpot on the last
    // spin among the runs.
    for (both b :
         {both{120, 1}, both{120, 2}, both{200, 1}, both{200, 2}, both{200, 3}, both{400, 3}}) {
        SCOPED_TRACE(std::to_string(b.spins) + " spins, " + std::to_string(b.jackpots) +
                     " jackpots");
        survey_theory t = theory_at({b.spins, b.jackpots});
        tally jackpots, dry, kakuhen, rate, chains, average_chain, longest_chain, longest_dry;
        // The dry spells' walk has the most states: up to 200 spins.
        if (b.spins <= 200)
            for (const auto& [c, p] : walk_spins(b.spins, kept::dry_spells, b.jackpots))
                longest_dry.add(c.longest_dry, p);
        for (const auto& [c, p] : walk_spins(b.spins, kept::counts, b.jackpots)) {
            jackpots.add(c.jackpots, p);
            kakuhen.add(c.kakuhen, p);
            if (c.jackpots > 0) {
                dry.add(static_cast<double>(c.spins) / c.jackpots, p);
                rate.add(static_cast<double>(c.kakuhen) / c.jackpots, p);
            }
        }
        for (const auto& [c, p] : walk_spins(b.spins, kept::chains, b.jackpots)) {
            chains.add(c.chains, p);
            longest_chain.add(c.longest_chain, p);
            if (c.chains > 0) average_chain.add(static_cast<double>(c.chain_total) / c.chains, p);
        }
        expect_moments(t[figure::longest_chain], longest_chain, 1e-10, "longest chain");
        expect_law(t[figure::longest_chain], longest_chain, "longest chain");
        if (b.spins <= 200) {
            expect_moments(t[figure::longest_dry_spell], longest_dry, 1e-10, "longest dry spell");
            expect_law(t[figure::longest_dry_spell], longest_dry, "longest dry spell");
        }
        expect_moments(t[figure::jackpots], jackpots, 1e-10, "jackpots");
        expect_law(t[figure::jackpots], jackpots, "jackpots");
        expect_moments(t[figure::average_dry_spell], dry, 1e-10, "average dry spell");
        expect_law(t[figure::average_dry_spell], dry, "average dry spell");
        expect_moments(t[figure::entry_rate], rate, 1e-10, "entry rate");
        expect_law(t[figure::entry_rate], rate, "entry rate");
        // The counts at these lengths come spin by spin; the transforms that longer runs
        // use are held to the same walk.
        survey_theory by_transforms;
        theory_parts::counts_to_both_limits(b.spins, b.jackpots, by_transforms, false);
        for (const survey_theory* u : {&t, &by_transforms}) {
            SCOPED_TRACE(u == &t ? "as the survey works it out" : "by transforms");
            expect_moments((*u)[figure::kakuhen_entries], kakuhen, 1e-10, "kakuhen entries");
            expect_law((*u)[figure::kakuhen_entries], kakuhen, "kakuhen entries");
            expect_moments((*u)[figure::chains], chains, 1e-10, "chains");
            expect_law((*u)[figure::chains], chains, "chains");
            expect_moments((*u)[figure::average_chain_length], average_chain, 1e-10,
                           "chain length");
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
constexpr bool sanitized = __has_feature(address_sanitizer);
#else
constexpr bool sanitized = false;
#endif

/// The figures of some parts alone.
survey_theory parts_at(const run_limits& limits, const std::vector<theory_part>& parts) {
    const theory_plan plan = plan_theory(limits);
    survey_theory t;
    for (theory_part p : parts) work_out(plan, p, t);
    return t;
}

TEST(SurveyTheory, BothLimitsOfLongRunsApproachTheLimitThatMostRunsMeet) {
    // Where one limit ends nearly every run, the laws of both limits lie within the chance
    // that the other ends it of the laws of the first alone (a run's figures differ only
    // where the other limit ends it): the split by the cut of the runs each limit ends, at
    // lengths the walk cannot reach.
    struct both {
        int spins, jackpots;
        bool spins_end_most;
    };
    for (both b : {both{100000, 690, true}, both{100000, 320, false}}) {
        SCOPED_TRACE(std::to_string(b.spins) + " spins, " + std::to_string(b.jackpots) +
                     " jackpots");
        // The parts of the figures compared alone. Under the sanitizers the longest
        // figures' sums over the cuts at 100000 spins take minutes; SumsOverTheCutsMatch...
        // holds them at shorter lengths there too.
        std::vector<theory_part> parts = {theory_part::kakuhen_entries, theory_part::chains};
        if (!sanitized)
            parts.insert(parts.end(), {theory_part::longest_chain, theory_part::longest_dry_spell});
        const survey_theory t = parts_at({b.spins, b.jackpots}, parts);
        const survey_theory alone =
            parts_at(b.spins_end_most ? run_limits{b.spins, -1} : run_limits{0, b.jackpots}, parts);
        const survey_theory spins_alone = parts_at({b.spins, -1}, {theory_part::jackpots});
        const figure_law& by_spins = *spins_alone[figure::jackpots].law;
        double other = b.spins_end_most
                           ? 1 - law_share(by_spins, -1, static_cast<double>(b.jackpots) - 0.5)
                           : law_share(by_spins, -1, static_cast<double>(b.jackpots) - 0.5);
        ASSERT_GT(other, 1e-12);
        ASSERT_LT(other, 1e-4);
        for (figure f : {figure::kakuhen_entries, figure::chains, figure::longest_chain,
                         figure::longest_dry_spell}) {
            if (sanitized && (f == figure::longest_chain || f == figure::longest_dry_spell))
                continue;
            ASSERT_TRUE(t[f].law) << figure_name(f);
            const figure_law &a = *t[f].law, &b1 = *alone[f].law;
            double apart = 0;
            for (std::int64_t v = std::min(a.first, b1.first);
                 v < std::max(a.first + static_cast<std::int64_t>(a.chance.size()),
                              b1.first + static_cast<std::int64_t>(b1.chance.size()));
                 ++v) {
                auto dv = static_cast<double>(v);
                apart += std::abs(law_share(a, dv, dv) - law_share(b1, dv, dv));
            }
            EXPECT_LT(apart, 2 * other + 1e-12) << figure_name(f);
            EXPECT_GT(apart, 0) << figure_name(f);
        }
        EXPECT_NEAR(*t[figure::average_chain_length].mean,
                    *alone[figure::average_chain_length].mean, 100 * other);
    }
}

TEST(SurveyTheory, ShortJackpotLimitsMatchEveryClassSequence) {
    for (int w : {1, 5, 12}) {
        SCOPED_TRACE("jackpots " + std::to_string(w));
        survey_theory t = theory_at({0, w});
        tally kakuhen, rate, chains, average_chain, longest_chain, longest_dry, dry_mean;
        double spins_mean = 0, spins_square = 0;
        // P(longest dry spell <= x) hangs on how many waits were in normal mode alone.
        std::vector<double> by_normal_waits(static_cast<std::size_t>(w + 1), 0);
        for (unsigned classes = 0; classes < (1u << w); ++classes) {
            counters c;
            double p = 1, mean = 0, variance = 0;
            std::size_t normal_waits = 0;
            for (int i = 0; i < w; ++i) {
                bool k = (classes >> i) & 1;
                double hit = c.left == 0 ? normal_chance : kakuhen_chance;
                mean += 1 / hit;
                variance += (1 - hit) / (hit * hit);
                normal_waits += c.left == 0;
                p *= k ? 1.0 / 3 : 2.0 / 3;
                c = after_jackpot(c, k);
            }
            kakuhen.add(c.kakuhen, p);
            rate.add(static_cast<double>(c.kakuhen) / w, p);
            chains.add(c.chains, p);
            longest_chain.add(c.longest_chain, p);
            if (c.chains > 0) average_chain.add(static_cast<double>(c.chain_total) / c.chains, p);
            spins_mean += p * mean;
            spins_square += p * (variance + mean * mean);
            by_normal_waits[normal_waits] += p;
        }
        double before = 0;
        for (int x = 1; x <= 20000; ++x) {
            double within = 0;
            for (std::size_t k = 0; k < by_normal_waits.size(); ++k)
                within += by_normal_waits[k] * std::pow(1 - std::pow(1 - normal_chance, x), k) *
                          std::pow(1 - std::pow(1 - kakuhen_chance, x), w - static_cast<int>(k));
            longest_dry.add(x, within - before);
            before = within;
        }
        expect_moments(t[figure::kakuhen_entries], kakuhen, 1e-10, "kakuhen entries");
        expect_moments(t[figure::entry_rate], rate, 1e-10, "entry rate");
        expect_moments(t[figure::chains], chains, 1e-10, "chains");
        expect_moments(t[figure::average_chain_length], average_chain, 1e-10, "chain length");
        expect_moments(t[figure::longest_chain], longest_chain, 1e-10, "longest chain");
        expect_law(t[figure::kakuhen_entries], kakuhen, "kakuhen entries");
        expect_law(t[figure::entry_rate], rate, "entry rate");
        expect_law(t[figure::chains], chains, "chains");
        expect_law(t[figure::average_chain_length], average_chain, "chain length");
        expect_law(t[figure::longest_chain], longest_chain, "longest chain");
        // The spins of w jackpots with k waits in normal mode: the sum of k waits of the
        // normal odds and w - k of kakuhen's, a wait's law added by its recursion
        // P(S + wait = t) = p P(S = t - 1) + (1 - p) P(S + wait = t - 1), up to 30000
        // spins, where the rest is below 1e-15.
        tally dry;
        const std::size_t most = 30000;
        std::vector<double> spins_law(most + 1, 0);
        for (std::size_t k = 0; k < by_normal_waits.size(); ++k) {
            std::vector<double> sum(most + 1, 0);
            sum[0] = 1;
            for (int i = 0; i < w; ++i) {
                const double p = i < static_cast<int>(k) ? normal_chance : kakuhen_chance;
                std::vector<double> next(most + 1, 0);
                for (std::size_t spins = 1; spins <= most; ++spins)
                    next[spins] = p * sum[spins - 1] + (1 - p) * next[spins - 1];
                sum = std::move(next);
            }
            for (std::size_t spins = 0; spins <= most; ++spins)
                spins_law[spins] += by_normal_waits[k] * sum[spins];
        }
        for (std::size_t spins = 1; spins <= most; ++spins)
            if (spins_law[spins] > 0) dry.add(static_cast<double>(spins) / w, spins_law[spins]);
        expect_law(t[figure::average_dry_spell], dry, "average dry spell");
        // The dry spells' law is the sum over x up to 20000, where the rest is below 1e-12.
        ASSERT_TRUE(t[figure::longest_dry_spell].mean);
        EXPECT_NEAR(*t[figure::longest_dry_spell].mean, longest_dry.mean(), 1e-6);
        EXPECT_NEAR(*t[figure::longest_dry_spell].deviation, longest_dry.deviation(), 1e-6);
        double spins_sd = std::sqrt(spins_square - spins_mean * spins_mean);
        EXPECT_NEAR(*t[figure::average_dry_spell].mean, spins_mean / w, 1e-9);
        EXPECT_NEAR(*t[figure::average_dry_spell].deviation, spins_sd / w, 1e-9);
        EXPECT_EQ(t[figure::jackpots].mean, w);
        EXPECT_EQ(t[figure::jackpots].deviation, 0);
    }
}

TEST(SurveyTheory, LongestFiguresBelowTheLongRunsOfSpinsMatchTheWalk) {
    // 200 spins are as many steps as 200 jackpots, where the renewal roots take over for
    // jackpots; for spins they are still far off (the longest chain's mean would be 0, not
    // 0.166), and the exact recursions hold the laws up to 12000.
    const int n = 200;
    survey_theory t = theory_at({n, -1});
    tally longest_chain, longest_dry;
    for (const auto& [c, p] : walk_spins(n, kept::chains)) longest_chain.add(c.longest_chain, p);
    for (const auto& [c, p] : walk_spins(n, kept::dry_spells)) longest_dry.add(c.longest_dry, p);
    expect_moments(t[figure::longest_chain], longest_chain, 1e-10, "longest chain");
    expect_law(t[figure::longest_chain], longest_chain, "longest chain");
    expect_moments(t[figure::longest_dry_spell], longest_dry, 1e-10, "longest dry spell");
    expect_law(t[figure::longest_dry_spell], longest_dry, "longest dry spell");
}

// ---- the long-run methods against the exact recursions --------------------------------

TEST(SurveyTheory, RenewalRootsMatchTheExactRecursionsWhereTheyTakeOver) {
    for (std::int64_t x : {300, 1000, 1500, 3000, 6000, 11000})
        EXPECT_NEAR(theory_parts::dry_spells_within_by_root(12000, x),
                    theory_parts::dry_spells_within_by_recursion(12000, x), 1e-11)
            << "dry spells within " << x;
    for (int y : {0, 3, 5, 8, 12, 20, 30})
        EXPECT_NEAR(theory_parts::chains_within_by_root(12000, y, false),
                    theory_parts::chains_within_by_recursion(12000, y, false), 1e-11)
            << "chains within " << y << " over spins";
    for (int y : {3, 5, 8, 12, 20})
        EXPECT_NEAR(theory_parts::chains_within_by_root(200, y, true),
                    theory_parts::chains_within_by_recursion(200, y, true), 1e-13)
            << "chains within " << y << " over jackpots";
}

TEST(SurveyTheory, SumsOverTheCutsMatchTheStoppedRecursionsWhereTheyTakeOver) {
    // Runs to both limits: the renewal roots summed over the cuts against the recursions
    // spin by spin, where the sums take over (12000 spins for the dry spells, 4000 for the
    // chains; from 100 jackpots the chains of the runs that the jackpot limit ends go by
    // their own renewal root), with jackpot limits from below the mean to 7 standard
    // deviations above it.
    using namespace theory_parts;
    for (std::int64_t w : {6, 40, 58, 80, 150}) {
        cut_sums c = cut_sums_of(12000, w);
        for (std::int64_t x : {300, 1000, 2000, 4000, 8000})
            EXPECT_NEAR(dry_spells_within_cut(12000, w, x, c, {}),
                        dry_spells_within_stopped(12000, w, x), 1e-11)
                << "dry spells within " << x << ", " << w << " jackpots";
    }
    const chain_lengths law = chain_length_law(1000);
    struct limits {
        std::int64_t spins, jackpots;
    };
    for (limits l : {limits{4000, 10}, limits{4000, 19}, limits{4000, 72}, limits{20000, 100}}) {
        cut_sums c = cut_sums_of(l.spins, l.jackpots);
        for (int y : {0, 3, 5, 8, 12, 20})
            EXPECT_NEAR(chains_within_cut(l.spins, l.jackpots, y, law, c, {}),
                        chains_within_stopped(l.spins, l.jackpots, y), 1e-11)
                << "chains within " << y << ", " << l.spins << " spins, " << l.jackpots
                << " jackpots";
    }
}

// The exact recursion of the longest chain must end its law where the chance beyond is
// negligible. Summing its states instead left the chance a few ulps below 1 at some limits
// (5000 spins among them), and the law then ran on to chains of 1000, thousands of times
// the work.
TEST(SurveyTheory, TheLongestChainsLawEndsWhereLongerChainsAreNegligible) {
    for (std::int32_t n : {2000, 5000, 11999}) {
        const survey_theory t = parts_at({n, -1}, {theory_part::longest_chain});
        const std::optional<figure_law>& law = t[figure::longest_chain].law;
        ASSERT_TRUE(law.has_value()) << n;
        EXPECT_LT(law->chance.size(), 200u) << n << " spins";
    }
}

// The largest spin limit takes the longest to work out: once for all the tests.
const survey_theory& at_largest_spin_limit() {
    static const survey_theory t = theory_at({2147483647, -1});
    return t;
}

TEST(SurveyTheory, JackpotsFollowTheirClosedFormsForLongRuns) {
    // E[J] = N 594/121849 - 0.33849 and Var J = N sigma^2 / mu^3 - 2.1214, with
    // mu = 121849/594 and sigma^2 = 4785207791/39204, the constants to the digits given.
    const double mu = 121849.0 / 594, sigma2 = 4785207791.0 / 39204;
    for (std::int32_t n : {100000, 1000000, 2147483647}) {
        survey_theory t = n == 2147483647 ? at_largest_spin_limit() : theory_at({n, -1});
        double dn = n;
        EXPECT_NEAR(*t[figure::jackpots].mean, dn / mu - 0.33849, 6e-6) << n;
        double sd = *t[figure::jackpots].deviation;
        EXPECT_NEAR(sd * sd, dn * sigma2 / (mu * mu * mu) - 2.1214, 6e-5) << n;
    }
}

TEST(SurveyTheory, KakuhenEntriesToAJackpotLimitAreBinomial) {
    const int w = 500;
    survey_theory t = theory_at({0, w});
    const figure_law& law = *t[figure::kakuhen_entries].law;
    double worst = 0;
    for (int k = 0; k <= w; ++k) {
        double log_p = std::lgamma(w + 1.0) - std::lgamma(k + 1.0) - std::lgamma(w - k + 1.0) +
                       k * std::log(1.0 / 3) + (w - k) * std::log(2.0 / 3);
        double theory =
            k >= law.first && k - law.first < static_cast<std::int64_t>(law.chance.size())
                ? law.chance[static_cast<std::size_t>(k - law.first)]
                : 0;
        worst = std::max(worst, std::abs(theory - std::exp(log_p)));
    }
    EXPECT_LT(worst, 1e-13);
    EXPECT_NEAR(*t[figure::entry_rate].deviation, std::sqrt(2.0 / 9 / w), 1e-15);
    // The moment sums about the long-run rate keep every digit: a second moment less the
    // square of the mean lost the last three.
    EXPECT_NEAR(*t[figure::kakuhen_entries].mean, w / 3.0, 1e-13);
    EXPECT_NEAR(*t[figure::kakuhen_entries].deviation, std::sqrt(2.0 * w / 9), 1e-13);
}

TEST(SurveyTheory, JackpotsThatTheJackpotLimitAlwaysCapsAreAPoint) {
    // A million spins make 4875 jackpots (sd 119): every run meets 3000 first, and the
    // jackpots' law is the point 3000 with no deviation, not one made of the rounding of a
    // law of the spins' jackpots below it.
    const survey_theory t = theory_at({1000000, 3000});
    ASSERT_TRUE(t[figure::jackpots].law);
    EXPECT_EQ(t[figure::jackpots].law->first, 3000);
    EXPECT_EQ(t[figure::jackpots].law->chance, std::vector<double>{1});
    EXPECT_EQ(t[figure::jackpots].deviation, 0);
    EXPECT_EQ(t[figure::jackpots].mean, 3000);
}

// ---- reading a law ----------------------------------------------------------------------

TEST(SurveyTheory, StandingOnALawCountsHalfTheTiesBelow) {
    const figure_law counts{3, {}, {0.1, 0.2, 0.3, 0.4}};  // 3, 4, 5 and 6
    const figure_law averages{0, {1.5, 2.25, 3}, {0.5, 0.25, 0.25}};
    struct case_ {
        const figure_law& law;
        double value, standing;
    };
    const case_ cases[] = {
        {counts, 2, 0},     {counts, 3, 0.05},       {counts, 4, 0.2},     {counts, 4.5, 0.3},
        {counts, 5, 0.45},  {counts, 6, 0.8},        {counts, 7, 1},       {averages, 1.5, 0.25},
        {averages, 2, 0.5}, {averages, 2.25, 0.625}, {averages, 3, 0.875},
    };
    for (const case_& c : cases)
        EXPECT_NEAR(law_standing(c.law, c.value), c.standing, 1e-15)
            << (c.law.values.empty() ? "counts at " : "averages at ") << c.value;
}

// ---- the values at the survey's default and largest spin limits -----------------------

TEST(SurveyTheory, TheValuesAtTheDefaultSpinLimit) {
    EXPECT_EQ(theory_lines(theory_at({100000, -1})),
              "jackpots\t487.150\t37.576\t402\t426\t461\t487\t512\t550\t577\n"
              "average dry spell\t206.510\t16.105\t173.31\t181.82\t195.31\t205.34\t216.92"
              "\t234.74\t248.76\n"
              "kakuhen entries\t162.383\t20.608\t117\t129\t148\t162\t176\t197\t213\n"
              "entry rate\t0.33232\t0.02145\t0.2807\t0.2964\t0.3181\t0.3327\t0.3470\t0.3669"
              "\t0.3805\n"
              "chains\t72.238\t7.331\t56\t60\t67\t72\t77\t84\t90\n"
              "average chain length\t4.7404\t0.2861\t4.13\t4.29\t4.54\t4.73\t4.92\t5.23\t5.47\n"
              "longest chain\t14.185\t3.161\t9\t10\t12\t14\t16\t20\t24\n"
              "longest dry spell\t2344.705\t497.679\t1540\t1701\t1993\t2260\t2602\t3276"
              "\t3915\n");
}

TEST(SurveyTheory, EveryDigitShownIsDecidedByTheMethodsBounds) {
    // The bounds stated beside the methods, made generous: relative for the counts'
    // moments and the averages, absolute for the longest figures' moments.
    struct at_limit {
        survey_theory t;
        double average_bound, count_bound, longest_bound;
    };
    const at_limit limits[] = {
        {theory_at({100000, -1}), 1e-9, 1e-12, 1e-6},
        {at_largest_spin_limit(), 2e-6, 1e-12, 1e-6},
    };
    for (const at_limit& l : limits) {
        for (figure f : all_figures) {
            int places = f == figure::entry_rate ? 5 : f == figure::average_chain_length ? 4 : 3;
            bool average = f == figure::average_dry_spell || f == figure::entry_rate ||
                           f == figure::average_chain_length;
            bool longest = f == figure::longest_chain || f == figure::longest_dry_spell;
            for (double v : {*l.t[f].mean, *l.t[f].deviation}) {
                double bound =
                    longest ? l.longest_bound : v * (average ? l.average_bound : l.count_bound);
                double scaled = v * std::pow(10.0, places);
                double from_half = std::abs(scaled - std::floor(scaled) - 0.5);
                EXPECT_GT(from_half, bound * std::pow(10.0, places))
                    << figure_name(f) << " " << v << ": its last digit is not decided";
            }
        }
    }
}

TEST(SurveyTheory, TheValuesAtTheLargestSpinLimit) {
    const survey_theory& t = at_largest_spin_limit();
    auto shown = [&](figure f, int mean_places, int sd_places) {
        return format_real(*t[f].mean, 0, mean_places) + " " +
               format_real(*t[f].deviation, 0, sd_places);
    };
    auto percentiles = [&](figure f) {
        std::string s;
        for (double v : law_percentiles(*t[f].law)) s += format_real(v, 0, 0) + " ";
        return s;
    };
    EXPECT_EQ(shown(figure::jackpots, 1, 2), "10468737.9 5510.57");
    EXPECT_EQ(shown(figure::longest_dry_spell, 1, 1), "6274.3 505.1");
    EXPECT_EQ(percentiles(figure::longest_dry_spell), "5446 5615 5918 6191 6538 7217 7859 ");
    EXPECT_EQ(shown(figure::longest_chain, 2, 2), "38.79 3.18");
    EXPECT_EQ(percentiles(figure::longest_chain), "34 35 37 38 40 45 49 ");
}

}  // namespace
}  // namespace zetpa
