#include "summary/summary.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "report/real_format.h"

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

std::string shown(figure f, double value, bool whole) { return format_figure(f, value, whole); }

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

// With it, each table fits in 80 columns.
constexpr int label_width = 20;

// Under each figure's row, what a truly random machine gives, as exactly as it is shown.
constexpr const char* theory_label = "  theory";

void append_spreads(std::string& out, const survey_table& table) {
    append(out, "\n%-*s %8s %8s %8s %7s %8s %7s\n", label_width, "per run", "mean", "sd", "min",
           "(seed)", "max", "(seed)");
    for (const figure_entry& e : table.figures) {
        const figure f = e.f;
        const figure_spread& s = e.spread;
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
        if (const std::optional<theory_figure>& t = e.theory) {
            auto or_dash = [f](const std::optional<double>& v) {
                return v ? shown(f, *v, false) : std::string("-");
            };
            append(out, "%-*s %8s %8s\n", label_width, theory_label, or_dash(t->mean).c_str(),
                   or_dash(t->deviation).c_str());
        }
    }
}

void append_percentiles(std::string& out, const survey_table& table) {
    append(out, "\n%-*s", label_width, "percentiles");
    for (int p : percentile_points) append(out, " %6d%%", p);
    out += '\n';
    for (const figure_entry& e : table.figures) {
        const figure f = e.f;
        append(out, "%-*s", label_width, std::string(figure_name(f)).c_str());
        for (double v : e.percentiles)
            append(out, " %7s", e.spread.runs == 0 ? "-" : shown(f, v, is_count(f)).c_str());
        out += '\n';
        if (const std::optional<theory_figure>& t = e.theory) {
            append(out, "%-*s", label_width, theory_label);
            if (t->percentiles)
                for (double v : *t->percentiles)
                    append(out, " %7s", shown(f, v, is_count(f)).c_str());
            else
                for (std::size_t i = 0; i < percentile_points.size(); ++i) append(out, " %7s", "-");
            out += '\n';
        }
    }
}

void append_left_out(std::string& out, const survey_table& table) {
    std::size_t no_jackpot = table[figure::entry_rate].spread.left_out;
    std::size_t no_chain = table[figure::average_chain_length].spread.left_out;
    if (no_jackpot + no_chain > 0) out += '\n';
    if (no_jackpot > 0)
        append(out, "average dry spell and entry rate leave out %zu run%s without a jackpot\n",
               no_jackpot, no_jackpot == 1 ? "" : "s");
    if (no_chain > 0)
        append(out, "average chain length leaves out %zu run%s without a chain\n", no_chain,
               no_chain == 1 ? "" : "s");
}

void append_standing(std::string& out, const survey_table& table) {
    append(out, "\nseed %-*d %9s %9s %9s %9s %9s", label_width - 5, *table.ranked_seed, "value",
           "below", "equal", "above", "standing");
    if (table.has_theory) append(out, " %9s", "random");
    out += '\n';
    for (const figure_entry& e : table.figures) {
        const figure f = e.f;
        append(out, "%-*s", label_width, std::string(figure_name(f)).c_str());
        if (!e.ranked) {
            append(out, " %9s\n", "-");
            continue;
        }
        const ranked_figure& r = *e.ranked;
        append(out, " %9s %9zu %9zu %9zu %8s%%", shown(f, r.value, is_count(f)).c_str(),
               r.among_runs.below, r.among_runs.equal, r.among_runs.above,
               format_real(r.percent, 0, 1).c_str());
        if (r.random_percent)
            append(out, " %8s%%", format_real(*r.random_percent, 0, 1).c_str());
        else if (table.has_theory)
            append(out, " %9s", "-");
        out += '\n';
    }
}

// What the tables leave unsaid: what standing is, which way is luck, and how far the runs
// are one another's repeats.
void append_legend(std::string& out, const survey_table& table) {
    out += "\n";
    if (table.has_theory)
        out +=
            "theory: what a truly random machine with the same odds gives, worked out\n"
            "  exactly at the same limits\n";
    out += "standing: the share of the runs below the value, those equal to it counted half\n";
    if (table.has_theory && table.ranked_seed)
        out += "random: the same standing on a truly random machine, by its chance of each value\n";
    out +=
        "luck: more jackpots, kakuhen entries and chains, a higher entry rate and longer\n"
        "  chains are lucky; a longer average or longest dry spell is unlucky\n";
    // Two runs that read the same place on the cycle draw the same values from there on,
    // and once they are in step (the same draw in the same mode) they run alike to the
    // end of the shorter.
    append(out,
           "overlap: the runs start on one cycle of 2^32 draws; %s%% of the draws they read\n"
           "  are read by more than one run, so the runs are not all independent evenings\n",
           format_real(table.shared_percent(), 0, 1).c_str());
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

std::string heading_text(const survey_heading& h, std::size_t runs) {
    std::string out;
    auto count = static_cast<std::int32_t>(runs);
    if (count == 0)
        append(out, "PARTIAL survey: no run of %s complete, each %s",
               seed_range(h.first_seed, h.seeds_asked).c_str(), limits_text(h.limits).c_str());
    else if (h.partial)
        append(out, "PARTIAL survey: %d of %d runs (%s of %s), each %s", count, h.seeds_asked,
               seed_range(h.first_seed, count).c_str(),
               seed_range(h.first_seed, h.seeds_asked).c_str(), limits_text(h.limits).c_str());
    else
        append(out, "Survey of %d run%s (%s), each %s", count, count == 1 ? "" : "s",
               seed_range(h.first_seed, count).c_str(), limits_text(h.limits).c_str());
    return out;
}

std::string summary_text(const survey_table& table, std::span<const seed_row> rows, int width,
                         const std::optional<seed_row>& ranked, const histogram_chances& chances) {
    std::string out;
    out += heading_text(table.heading, table.runs) + '\n';
    // With no run done there is nothing to sum up or to stand against.
    if (table.runs == 0) return out;
    append_spreads(out, table);
    append_percentiles(out, table);
    append_left_out(out, table);
    if (table.ranked_seed) append_standing(out, table);
    append_legend(out, table);
    out += figure_histogram(rows, figure::jackpots, width, ranked, chances.jackpots);
    out +=
        figure_histogram(rows, figure::longest_dry_spell, width, ranked, chances.longest_dry_spell);
    return out;
}

std::string survey_summary(const survey_heading& heading, std::span<const seed_row> rows, int width,
                           const std::optional<seed_row>& ranked, const histogram_chances& chances,
                           const survey_theory* theory) {
    return summary_text(table_of(heading, rows, ranked, theory), rows, width, ranked, chances);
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
