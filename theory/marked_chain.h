#pragma once

// A run as a Markov chain whose steps carry marks.
//
// The machine between two spins is one of three states: normal (0), kakuhen with one
// jackpot left (1), kakuhen with two left (2). A step is a spin (a jackpot or not) or,
// for runs to a jackpot limit, a jackpot; it moves between the states with its chance,
// adds its mark to the count X that the law is of, and carries the series (1, y, y^2/2)
// of e^(s y) for a second quantity Y summed along the run.

#include <array>
#include <vector>

#include "sim/odds.h"

namespace zetpa::theory_parts {

using odds::kakuhen_chance;
using odds::kakuhen_share;
using odds::normal_chance;

/// The series (1, y, y^2/2) of e^(s y), truncated after s^2.
using series = std::array<double, 3>;

/// The series of a fixed y.
inline series fixed_value(double y) { return {1, y, y * y / 2}; }

/// The series of a step that carries nothing.
inline constexpr series carries_nothing{1, 0, 0};

/// One step of a marked chain: from one state to another, with its chance, how much it
/// adds to the count X and the series of e^(s y) for the carried Y (or a series of its
/// own, for a random y such as a dry spell).
struct step {
    int from = 0, to = 0;
    double chance = 0;
    int count = 0;
    series carried = carries_nothing;
    // A step that is a whole wait for a jackpot, of this chance a spin, its spins
    // counted by z (generating function g(z) = p z / (1 - (1 - p) z)); with
    // carries_wait, the series carries those spins less wait_centre instead.
    double wait_chance = 0;
    bool carries_wait = false;
    double wait_centre = 0;
    // How much the step adds to a second count, the one that splits the runs by which
    // limit ended them (see law_within_cut); unused elsewhere.
    int cut = 0;
};

struct marked_chain {
    int states = 3;
    std::vector<step> steps;
    std::vector<double> start, finish;  // u and v of u A^n v
};

/// What a jackpot from a state does.
struct jackpot_kind {
    int from, to;
    double chance;  // of the class, given a jackpot
    bool kakuhen, begins_chain, in_chain, ends_chain;
};

/// The six kinds: a kakuhen and a plain jackpot from each state.
std::vector<jackpot_kind> jackpot_kinds();

/// A spin's chance of a jackpot in a state.
inline double jackpot_chance(int state) { return state == 0 ? normal_chance : kakuhen_chance; }

/// The marks of the counts: every jackpot, the kakuhen jackpots, the chains begun, none.
inline int marks_jackpot(const jackpot_kind&) { return 1; }
inline int marks_kakuhen(const jackpot_kind& k) { return k.kakuhen ? 1 : 0; }
inline int marks_chain_start(const jackpot_kind& k) { return k.begins_chain ? 1 : 0; }
inline int marks_nothing(const jackpot_kind&) { return 0; }

/// The chain of one run's steps: spins (each a jackpot or not) or jackpots alone.
/// `mark` gives a jackpot's count, `carry` its series; spins without a jackpot carry
/// nothing. Every jackpot adds 1 to the cut.
template <typename Mark, typename Carry>
marked_chain base_chain(bool in_jackpots, Mark mark, Carry carry) {
    marked_chain c;
    c.start = {1, 0, 0};
    c.finish = {1, 1, 1};
    for (const jackpot_kind& k : jackpot_kinds()) {
        double chance = in_jackpots ? k.chance : jackpot_chance(k.from) * k.chance;
        step s{k.from, k.to, chance, mark(k), carry(k)};
        s.cut = 1;
        c.steps.push_back(s);
    }
    if (!in_jackpots)
        for (int s = 0; s < 3; ++s)
            c.steps.push_back({s, s, 1 - jackpot_chance(s), 0, carries_nothing});
    return c;
}

/// The same with nothing carried: the law of the count alone.
template <typename Mark>
marked_chain counting_chain(bool in_jackpots, Mark mark) {
    return base_chain(in_jackpots, mark, [](const jackpot_kind&) { return carries_nothing; });
}

/// A chain whose steps are jackpots, each with its wait before it.
marked_chain with_waits(marked_chain c);

/// The mean chain length over finished chains: 1 + 15/4.
inline constexpr double mean_chain_length = 4.75;

/// Chains begun, with Y = (jackpots of finished chains) - 4.75 (chains begun) carried.
marked_chain chain_total_chain(bool in_jackpots);

}  // namespace zetpa::theory_parts
