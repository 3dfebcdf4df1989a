#include "summary/summary.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/task_pool.h"
#include "report/real_format.h"
#include "summary/overlap.h"

namespace zetpa {
namespace {

[[gnu::format(printf, 2, 3)]] void append(std::string& out, const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(n));
    }
    va_end(again);
}

std::optional<double> quotient(std::int64_t dividend, std::int64_t divisor) {
    if (divisor <= 0) return std::nullopt;
    return static_cast<double>(dividend) / static_cast<double>(divisor);
}

// The average dry spell as zetpa's report computes it: the quotient passed through single
// precision, whose digits are not always the double's (report_average).
std::optional<double> zetpa_average(std::int64_t spins, std::int64_t jackpots) {
    std::optional<double> q = quotient(spins, jackpots);
    if (q) q = static_cast<double>(static_cast<float>(*q));
    return q;
}

bool is_count(figure f) {
    return f != figure::average_dry_spell && f != figure::entry_rate &&
           f != figure::average_chain_length;
}

int decimals_of(figure f) { return f == figure::entry_rate ? 4 : 2; }

// A value of the figure as the tables show it: counts whole, the rest with fixed decimals,
// rounded as zetpa's report rounds (an exact half up), so a run's figures show the digits
// that zetpa shows for it.
std::string shown(figure f, double value, bool as_count) {
    return format_real(value, 0, as_count ? 0 : decimals_of(f));
}

std::string limits_text(const run_limits& l) {
    std::string s;
    bool spins = l.spin_limit > 0, jackpots = l.jackpot_limit >= 1;
    if (spins && jackpots)
        append(s, "to %d jackpots or %d spins, whichever comes first", l.jackpot_limit,
               l.spin_limit);
    else if (jackpots)
        append(s, "to %d jackpot%s", l.jackpot_limit, l.jackpot_limit == 1 ? "" : "s");
    else
        append(s, "of %d spin%s", l.spin_limit, l.spin_limit == 1 ? "" : "s");
    return s;
}

std::string seed_range(std::int32_t first, std::int32_t count) {
    std::string s;
    if (count == 1)
        append(s, "seed %d", first);
    else
        append(s, "seeds %d-%d", first, first + count - 1);
    return s;
}

void append_heading(std::string& out, const survey_heading& h, std::size_t runs) {
    auto count = static_cast<std::int32_t>(runs);
    if (count == 0)
        append(out, "PARTIAL survey: no run of %s complete, each %s\n",
               seed_range(h.first_seed, h.seeds_asked).c_str(), limits_text(h.limits).c_str());
    else if (h.partial)
        append(out, "PARTIAL survey: %d of %d runs (%s of %s), each %s\n", count, h.seeds_asked,
               seed_range(h.first_seed, count).c_str(),
               seed_range(h.first_seed, h.seeds_asked).c_str(), limits_text(h.limits).c_str());
    else
        append(out, "Survey of %d run%s (%s), each %s\n", count, count == 1 ? "" : "s",
               seed_range(h.first_seed, count).c_str(), limits_text(h.limits).c_str());
}

// With it, each table fits in 80 columns.
constexpr int label_width = 20;

const figure_theory* theory_for(const survey_theory* theory, figure f) {
    return theory ? &(*theory)[f] : nullptr;
}

// Under each figure's row, what a truly random machine gives, as exactly as it is shown.
constexpr const char* theory_label = "  theory";

void append_spreads(std::string& out, std::span<const figure_spread> spreads,
                    const survey_theory* theory) {
    append(out, "\n%-*s %8s %8s %8s %7s %8s %7s\n", label_width, "per run", "mean", "sd", "min",
           "(seed)", "max", "(seed)");
    for (figure f : all_figures) {
        const figure_spread& s = spreads[static_cast<std::size_t>(f)];
        append(out, "%-*s", label_width, std::string(figure_name(f)).c_str());
        if (s.runs == 0) {
            append(out, " %8s %8s %8s %7s %8s %7s", "-", "-", "-", "", "-", "");
        } else {
            append(out, " %8s %8s %8s %7s %8s %7s", shown(f, s.mean, false).c_str(),
                   shown(f, s.deviation, false).c_str(), shown(f, s.min, is_count(f)).c_str(),
                   ("(" + std::to_string(s.min_seed) + ")").c_str(),
                   shown(f, s.max, is_count(f)).c_str(),
                   ("(" + std::to_string(s.max_seed) + ")").c_str());
        }
        out += '\n';
        if (const figure_theory* t = theory_for(theory, f)) {
            auto or_dash = [f](const std::optional<double>& v) {
                return v ? shown(f, *v, false) : std::string("-");
            };
            append(out, "%-*s %8s %8s\n", label_width, theory_label, or_dash(t->mean).c_str(),
                   or_dash(t->deviation).c_str());
        }
    }
}

void append_percentiles(std::string& out, std::span<const figure_spread> spreads,
                        const survey_theory* theory) {
    append(out, "\n%-*s", label_width, "percentiles");
    for (int p : percentile_points) append(out, " %6d%%", p);
    out += '\n';
    for (figure f : all_figures) {
        const figure_spread& s = spreads[static_cast<std::size_t>(f)];
        append(out, "%-*s", label_width, std::string(figure_name(f)).c_str());
        for (double v : s.percentiles)
            append(out, " %7s", s.runs == 0 ? "-" : shown(f, v, is_count(f)).c_str());
        out += '\n';
        if (const figure_theory* t = theory_for(theory, f)) {
            append(out, "%-*s", label_width, theory_label);
            if (t->law)
                for (double v : law_percentiles(*t->law))
                    append(out, " %7s", shown(f, v, is_count(f)).c_str());
            else
                for (std::size_t i = 0; i < percentile_points.size(); ++i) append(out, " %7s", "-");
            out += '\n';
        }
    }
}

void append_left_out(std::string& out, std::span<const figure_spread> spreads) {
    std::size_t no_jackpot = spreads[static_cast<std::size_t>(figure::entry_rate)].left_out;
    std::size_t no_chain = spreads[static_cast<std::size_t>(figure::average_chain_length)].left_out;
    if (no_jackpot + no_chain > 0) out += '\n';
    if (no_jackpot > 0)
        append(out, "average dry spell and entry rate leave out %zu run%s without a jackpot\n",
               no_jackpot, no_jackpot == 1 ? "" : "s");
    if (no_chain > 0)
        append(out, "average chain length leaves out %zu run%s without a chain\n", no_chain,
               no_chain == 1 ? "" : "s");
}

// Where the ranked run stands on a truly random machine, in percent; none without a law.
std::optional<double> random_standing(const figure_theory* t, const seed_row& ranked, figure f) {
    if (!t || !t->law) return std::nullopt;
    // The law holds the average dry spell as spins over jackpots in double precision, the
    // quotient before zetpa's pass through single precision.
    std::optional<double> v = f == figure::average_dry_spell
                                  ? quotient(ranked.spins, ranked.jackpots)
                                  : figure_value(ranked, f);
    if (!v) return std::nullopt;
    return law_standing(*t->law, *v) * 100;
}

void append_standing(std::string& out, std::span<const seed_row> rows, const seed_row& ranked,
                     const survey_theory* theory) {
    append(out, "\nseed %-*d %9s %9s %9s %9s %9s", label_width - 5, ranked.seed, "value", "below",
           "equal", "above", "standing");
    if (theory) append(out, " %9s", "random");
    out += '\n';
    for (figure f : all_figures) {
        append(out, "%-*s", label_width, std::string(figure_name(f)).c_str());
        std::optional<double> v = figure_value(ranked, f);
        if (!v) {
            append(out, " %9s\n", "-");
            continue;
        }
        standing s = standing_of(rows, f, *v);
        std::size_t runs = s.below + s.equal + s.above;
        // Half the ties count below: a run in the middle of its equals stands where they do.
        double percent = runs == 0
                             ? 0
                             : (static_cast<double>(s.below) + static_cast<double>(s.equal) / 2) *
                                   100 / static_cast<double>(runs);
        append(out, " %9s %9zu %9zu %9zu %8s%%", shown(f, *v, is_count(f)).c_str(), s.below,
               s.equal, s.above, format_real(percent, 0, 1).c_str());
        if (std::optional<double> r = random_standing(theory_for(theory, f), ranked, f))
            append(out, " %8s%%", format_real(*r, 0, 1).c_str());
        else if (theory)
            append(out, " %9s", "-");
        out += '\n';
    }
}

// What the tables leave unsaid: what standing is, which way is luck, and how far the runs
// are one another's repeats.
void append_legend(std::string& out, const draw_overlap& overlap, bool theory, bool ranked) {
    out += "\n";
    if (theory)
        out +=
            "theory: what a truly random machine with the same odds gives, worked out\n"
            "  exactly at the same limits\n";
    out += "standing: the share of the runs below the value, those equal to it counted half\n";
    if (theory && ranked)
        out += "random: the same standing on a truly random machine, by its chance of each value\n";
    out +=
        "luck: more jackpots, kakuhen entries and chains, a higher entry rate and longer\n"
        "  chains are lucky; a longer average or longest dry spell is unlucky\n";
    // Two runs that read the same place on the cycle draw the same values from there on,
    // and once they are in step (the same draw in the same mode) they run alike to the
    // end of the shorter.
    double shared = overlap.read == 0 ? 0
                                      : static_cast<double>(overlap.shared) * 100 /
                                            static_cast<double>(overlap.read);
    append(out,
           "overlap: the runs start on one cycle of 2^32 draws; %s%% of the draws they read\n"
           "  are read by more than one run, so the runs are not all independent evenings\n",
           format_real(shared, 0, 1).c_str());
}

// The histogram of a whole-number figure over the runs.
std::string figure_histogram(std::span<const seed_row> rows, figure f, int width,
                             const std::optional<seed_row>& ranked, const bin_chance& chance) {
    histogram_request h;
    h.title = std::string(figure_name(f)) + " per run";
    h.values.reserve(rows.size());
    for (const seed_row& row : rows)
        h.values.push_back(static_cast<std::int64_t>(*figure_value(row, f)));
    if (ranked) {
        h.ranked = static_cast<std::int64_t>(*figure_value(*ranked, f));
        h.ranked_seed = ranked->seed;
    }
    h.chance = chance;
    return count_histogram(h, width);
}

}  // namespace

std::string_view figure_name(figure f) {
    switch (f) {
        case figure::jackpots: return "jackpots";
        case figure::average_dry_spell: return "average dry spell";
        case figure::kakuhen_entries: return "kakuhen entries";
        case figure::entry_rate: return "entry rate";
        case figure::chains: return "chains";
        case figure::average_chain_length: return "average chain length";
        case figure::longest_chain: return "longest chain";
        case figure::longest_dry_spell: return "longest dry spell";
    }
    return "";
}

std::optional<double> figure_value(const seed_row& r, figure f) {
    switch (f) {
        case figure::jackpots: return static_cast<double>(r.jackpots);
        case figure::average_dry_spell: return zetpa_average(r.spins, r.jackpots);
        case figure::kakuhen_entries: return static_cast<double>(r.kakuhen_entries);
        case figure::entry_rate: return quotient(r.kakuhen_entries, r.jackpots);
        case figure::chains: return static_cast<double>(r.chains);
        case figure::average_chain_length: return quotient(r.chain_total, r.chains);
        case figure::longest_chain: return static_cast<double>(r.longest_chain);
        case figure::longest_dry_spell: return static_cast<double>(r.longest_dry_spell);
    }
    return std::nullopt;
}

std::size_t rank_index(std::size_t n, int percent) {
    // The smallest rank whose share of the values reaches the percentage, counted in
    // whole numbers so that no rounding moves it.
    std::size_t rank = (static_cast<std::size_t>(percent) * n + 99) / 100;
    return std::max<std::size_t>(rank, 1) - 1;
}

figure_spread spread_of(std::span<const seed_row> rows, figure f) {
    figure_spread s;
    double sum = 0;
    std::vector<double> values;
    values.reserve(rows.size());
    for (const seed_row& row : rows) {
        std::optional<double> v = figure_value(row, f);
        if (!v) {
            ++s.left_out;
            continue;
        }
        // Rows come in seed order, so strict comparisons keep the lowest seed of a tie.
        if (s.runs == 0 || *v < s.min) s.min = *v, s.min_seed = row.seed;
        if (s.runs == 0 || *v > s.max) s.max = *v, s.max_seed = row.seed;
        sum += *v;
        values.push_back(*v);
        ++s.runs;
    }
    if (s.runs == 0) return s;
    s.mean = sum / static_cast<double>(s.runs);
    double squares = 0;
    for (double v : values) squares += (v - s.mean) * (v - s.mean);
    s.deviation = std::sqrt(squares / static_cast<double>(s.runs));
    // Each rank in rising order is placed within what the ranks before it left above
    // them: the same values as a full sort gives, in a fraction of its time.
    auto from = values.begin();
    for (std::size_t i = 0; i < percentile_points.size(); ++i) {
        auto at = values.begin() +
                  static_cast<std::ptrdiff_t>(rank_index(values.size(), percentile_points[i]));
        std::nth_element(from, at, values.end());
        s.percentiles[i] = *at;
        from = at;
    }
    return s;
}

standing standing_of(std::span<const seed_row> rows, figure f, double value) {
    standing s;
    for (const seed_row& row : rows) {
        std::optional<double> v = figure_value(row, f);
        if (!v) continue;
        if (*v < value)
            ++s.below;
        else if (*v > value)
            ++s.above;
        else
            ++s.equal;
    }
    return s;
}

namespace {

// What the summary works out from all the rows: each figure's spread and the overlap.
struct row_figures {
    std::array<figure_spread, all_figures.size()> spreads;
    draw_overlap overlap;
};

// A task for each figure and one for the overlap: on one core the eight figures take
// some 20 ms for every seed and the overlap as long, a good part of a whole survey's wall
// time. Without a pool they run here, one after another.
row_figures row_figures_of(std::span<const seed_row> rows, task_pool* pool) {
    row_figures r;
    task_pool none(0);
    task_group parts(pool ? *pool : none);
    for (figure f : all_figures)
        parts.run([&r, rows, f] { r.spreads[static_cast<std::size_t>(f)] = spread_of(rows, f); });
    parts.run([&r, rows] { r.overlap = overlap_of(rows); });
    parts.wait();
    return r;
}

}  // namespace

std::string survey_summary(const survey_heading& heading, std::span<const seed_row> rows, int width,
                           const std::optional<seed_row>& ranked, const histogram_chances& chances,
                           const survey_theory* theory, task_pool* pool) {
    std::string out;
    append_heading(out, heading, rows.size());
    // With no run done there is nothing to sum up or to stand against.
    if (rows.empty()) return out;
    row_figures figures = row_figures_of(rows, pool);
    const auto& spreads = figures.spreads;
    append_spreads(out, spreads, theory);
    append_percentiles(out, spreads, theory);
    append_left_out(out, spreads);
    if (ranked) append_standing(out, rows, *ranked, theory);
    append_legend(out, figures.overlap, theory != nullptr, ranked.has_value());
    out += figure_histogram(rows, figure::jackpots, width, ranked, chances.jackpots);
    out +=
        figure_histogram(rows, figure::longest_dry_spell, width, ranked, chances.longest_dry_spell);
    return out;
}

histogram_chances chances_of(const survey_theory& theory) {
    histogram_chances c;
    auto chance = [&theory](figure f) -> bin_chance {
        if (!theory[f].law) return {};
        return [law = *theory[f].law](std::int64_t low, std::int64_t high) {
            return law_share(law, static_cast<double>(low), static_cast<double>(high));
        };
    };
    c.jackpots = chance(figure::jackpots);
    c.longest_dry_spell = chance(figure::longest_dry_spell);
    return c;
}

std::string theory_lines(const survey_theory& theory) {
    std::string out;
    for (figure f : all_figures) {
        const figure_theory& t = theory[f];
        int decimals = f == figure::entry_rate ? 5 : f == figure::average_chain_length ? 4 : 3;
        auto value = [](const std::optional<double>& v, int places) {
            return v ? format_real(*v, 0, places) : std::string("-");
        };
        out += std::string(figure_name(f)) + "\t" + value(t.mean, decimals) + "\t" +
               value(t.deviation, decimals);
        // The average dry spell's percentiles are quotients: shown as its values are.
        int places = is_count(f) ? 0 : decimals_of(f);
        for (std::size_t i = 0; i < percentile_points.size(); ++i)
            out += "\t" +
                   (t.law ? format_real(law_percentiles(*t.law)[i], 0, places) : std::string("-"));
        out += '\n';
    }
    return out;
}

}  // namespace zetpa
