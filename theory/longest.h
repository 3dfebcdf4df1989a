#pragma once

// What the methods of the longest figures share: the odds in short names, where a law
// ends, the law of one chain's length, and a law from its cumulative chances.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/odds.h"
#include "theory/theory.h"
#include "theory/transforms.h"

namespace zetpa::theory_parts {

inline constexpr double p0 = odds::normal_chance, r0 = 1 - odds::normal_chance;
inline constexpr double pk = odds::kakuhen_chance, rk = 1 - odds::kakuhen_chance;
inline constexpr double third = odds::kakuhen_share, two_thirds = 1 - odds::kakuhen_share;

/// A tail below this is taken as none: the laws end there.
inline constexpr double negligible = 1e-18;

/// A law from P(X <= x) for x = 0, 1, ..., the last being 1, from the first value whose
/// P(X <= x) is in reach (the chances below it go to it).
figure_law law_from_cumulative(const std::vector<double>& cumulative);

/// P(L = l) for l = 0 .. most, and P(L > l), for a chain's length L.
struct chain_lengths {
    std::vector<double> exactly, beyond;
};
chain_lengths chain_length_law(int most);

/// One jackpot of the states of the finished chains within y: normal; kakuhen in a chain
/// of length l <= y with two or one left (states 2l - 1 and 2l); in a chain longer than y
/// with two or one left (the last two of the 2y + 3). `hit(s)` is the chance that state
/// s has its jackpot now; where each goes is added to `to`, and the chains longer than y
/// that it finishes to `longer`.
template <typename T, typename Hit>
void chain_jackpot(int y, Hit hit, T* to, T& longer) {
    const auto states = static_cast<std::size_t>(2 * y + 3);
    auto two = [&](int l) { return l > y ? states - 2 : static_cast<std::size_t>(2 * l - 1); };
    auto one = [&](int l) { return l > y ? states - 1 : static_cast<std::size_t>(2 * l); };
    T h = hit(0);
    to[two(1)] += third * h;
    to[0] += two_thirds * h;
    for (int l = 1; l <= y + 1; ++l) {
        std::size_t s2 = two(l), s1 = one(l);
        int next = std::min(l + 1, y + 1);
        T h2 = hit(s2), h1 = hit(s1);
        to[two(next)] += third * (h2 + h1);
        to[one(next)] += two_thirds * h2;
        if (l + 1 <= y)
            to[0] += two_thirds * h1;  // finishes within y
        else
            longer += two_thirds * h1;
        if (l == y + 1) break;
    }
}

/// The renewal roots at z = 1 + delta of the longest figures of long runs to one limit:
/// of the dry spells within x (none where every chance in reach is 0), and of the
/// finished chains within y over spins or jackpots (y at least 3 over jackpots).
std::optional<double> dry_spell_root(std::int64_t x);
double chain_root(int y, bool in_jackpots, const chain_lengths& law);

/// P(every dry spell within x) over exactly w jackpots, in closed form; P(every finished
/// chain within y) by the renewal root, over n spins or jackpots.
double dry_spells_within_waits(std::int64_t w, std::int64_t x);
double chains_within_renewal(std::int64_t n, int y, bool in_jackpots, const chain_lengths& law);

/// Thrown where a root that a method follows is lost: the method does not serve there.
struct no_root {};

/// The sums over the cuts of runs to N spins or W jackpots: over the jackpots J of N spins
/// below W (the runs the spin limit ends), and over the spins T of W jackpots up to N
/// (those the jackpot limit ends). The windows are 12 standard deviations and the pads of
/// spread_window wide: the aliasing of the tails left out is below e^-72.
struct cut_sums {
    range_sums by_spins, by_jackpots;
};
cut_sums cut_sums_of(std::int64_t spins, std::int64_t jackpots);

/// P(every dry spell within x) and P(every finished chain within y) of runs to N spins or
/// W jackpots, for long runs (longest_cut.cpp).
double dry_spells_within_cut(std::int64_t n, std::int64_t w, std::int64_t x, cut_sums& c,
                             const theory_stop& stop);
double chains_within_cut(std::int64_t n, std::int64_t w, int y, const chain_lengths& law,
                         cut_sums& c, const theory_stop& stop);

}  // namespace zetpa::theory_parts
