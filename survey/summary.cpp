/*
 * Turns the rows of a survey, one per run, into the text of its summary: a heading, a table of
 * spreads, percentiles, notes on the runs left out, an optional standing of one run, and a
 * histogram of jackpots. All the tables get a run's value of a figure from figure_value, which
 * gives nothing where a quotient has no divisor, and the statistics leave such runs out.
 * survey_summary writes the heading first and stops there when there are no rows, so the later
 * steps can count on at least one. The spreads are worked out once, a thread to a figure, and
 * three of the sections read them. The tables index them by the figure's numeric value, so those
 * values must run from 0 up to the size of all_figures.
 */
#include "survey/summary.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace zetpa {
namespace {

// Appends printf-style text to the string. The first vsnprintf only measures, the second writes in
// place. The attribute lets the compiler check the arguments against the format. No argument may
// point into `out` itself, since the resize can move its storage.
[[gnu::format(printf, 2, 3)]] void append(std::string& out, const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    // The measuring pass uses up `args`, so the writing pass needs a copy of its own, taken before
    // that.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        std::size_t at = out.size();
        // One byte more than the text, because vsnprintf ends with a NUL; the second resize cuts
        // it off again, so that the next append follows directly on the text.
        out.resize(at + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(n));
    }
    va_end(again);
}

// Gives no value rather than a division by zero: a run without jackpots or chains has no average,
// and counting it as 0 would pull the mean down. With 19 over 4 the result is 4.75.
std::optional<double> quotient(std::int64_t dividend, std::int64_t divisor) {
    if (divisor <= 0) return std::nullopt;
    return static_cast<double>(dividend) / static_cast<double>(divisor);
}

// Tells the figures whose value for one run is a whole number from the three that are quotients. A
// figure added to the enum counts as whole unless it is named here. Means and deviations are shown
// with decimals even for counts, so the callers pass false for those.
bool is_count(figure f) {
    return f != figure::average_dry_spell && f != figure::entry_rate &&
           f != figure::average_chain_length;
}

// The long-run values that the machine's odds fix. Per jackpot, the machine is in normal
// mode 4/9 of the time (394.33 spins to a jackpot) and in kakuhen 5/9 (53.77 spins); a
// chain ends after two plain jackpots in a row, each 2/3 likely, so it lasts 1 + 3 + 3/4
// jackpots on average.
std::optional<double> theory_of(figure f) {
    switch (f) {
        // The weights are shares of jackpots, not of spins: 4/9 of 394.33 is 175.26 and 5/9 of
        // 53.77 is 29.87, together 205.13 spins to a jackpot.
        case figure::average_dry_spell: return 4.0 / 9 * (1183.0 / 3) + 5.0 / 9 * (1183.0 / 22);
        case figure::entry_rate: return 1.0 / 3;
        case figure::average_chain_length: return 4.75;
        default: return std::nullopt;
    }
}

int decimals_of(figure f) { return f == figure::entry_rate ? 4 : 2; }

// A value of the figure as the tables show it: counts whole, the rest with fixed decimals.
std::string shown(figure f, double value, bool as_count) {
    std::string s;
    if (as_count)
        append(s, "%.0f", value);
    else
        append(s, "%.*f", decimals_of(f), value);
    return s;
}

// A spin limit of 0 or less and a jackpot limit below 1 count as not set, so only the limits in
// force are named. The text follows "each" in the heading, hence the leading "to" or "of".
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

// The last seed is included: first 0 and count 512 give "seeds 0-511". A count of 0 would give a
// range that runs backwards, which is why the heading passes the seeds asked for when no run is
// complete.
std::string seed_range(std::int32_t first, std::int32_t count) {
    std::string s;
    if (count == 1)
        append(s, "seed %d", first);
    else
        append(s, "seeds %d-%d", first, first + count - 1);
    return s;
}

// The empty case is tested first, whatever `partial` says. A partial heading names the seeds done
// as a range from first_seed, so the rows must be those of the first seeds asked for, without
// gaps.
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

void append_spreads(std::string& out, std::span<const figure_spread> spreads) {
    append(out, "\n%-*s %8s %8s %8s %7s %8s %7s %7s\n", label_width, "per run", "mean", "sd", "min",
           "(seed)", "max", "(seed)", "theory");
    for (figure f : all_figures) {
        const figure_spread& s = spreads[static_cast<std::size_t>(f)];
        append(out, "%-*s", label_width, std::string(figure_name(f)).c_str());
        // Only the quotient figures can come here, as when no run had a chain. The seed columns
        // stay blank but keep their width, so the theory column still lines up.
        if (s.runs == 0) {
            append(out, " %8s %8s %8s %7s %8s %7s", "-", "-", "-", "", "-", "");
        } else {
            append(out, " %8s %8s %8s %7s %8s %7s", shown(f, s.mean, false).c_str(),
                   shown(f, s.deviation, false).c_str(), shown(f, s.min, is_count(f)).c_str(),
                   ("(" + std::to_string(s.min_seed) + ")").c_str(),
                   shown(f, s.max, is_count(f)).c_str(),
                   ("(" + std::to_string(s.max_seed) + ")").c_str());
        }
        if (std::optional<double> t = theory_of(f))
            append(out, " %7s", shown(f, *t, false).c_str());
        out += '\n';
    }
}

void append_percentiles(std::string& out, std::span<const figure_spread> spreads) {
    append(out, "\n%-*s", label_width, "percentiles");
    for (int p : percentile_points) append(out, " %6d%%", p);
    out += '\n';
    for (figure f : all_figures) {
        const figure_spread& s = spreads[static_cast<std::size_t>(f)];
        append(out, "%-*s", label_width, std::string(figure_name(f)).c_str());
        for (double v : s.percentiles)
            append(out, " %7s", s.runs == 0 ? "-" : shown(f, v, is_count(f)).c_str());
        out += '\n';
    }
}

void append_left_out(std::string& out, std::span<const figure_spread> spreads) {
    // Average dry spell and entry rate both divide by the jackpots, so they leave out the same
    // runs and one of the two counts serves for both.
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

// Shows where one run lies among the rows. The row itself need not be among them; if it is, it
// counts among its own equals. With 40 below, 10 equal and 50 above, the standing is (40 + 5) *
// 100 / 100 = 45.0%.
void append_standing(std::string& out, std::span<const seed_row> rows, const seed_row& ranked) {
    // "seed " takes five columns, so the number is padded to the label width less five.
    append(out, "\nseed %-*d %9s %9s %9s %9s %9s\n", label_width - 5, ranked.seed, "value", "below",
           "equal", "above", "standing");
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
        append(out, " %9s %9zu %9zu %9zu %8.1f%%\n", shown(f, *v, is_count(f)).c_str(), s.below,
               s.equal, s.above, percent);
    }
}

}  // namespace

// The names double as row labels: the longest, "average chain length", fills label_width exactly,
// so a longer one would push its row out of line.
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
        case figure::average_dry_spell: return quotient(r.spins, r.jackpots);
        case figure::kakuhen_entries: return static_cast<double>(r.kakuhen_entries);
        case figure::entry_rate: return quotient(r.kakuhen_entries, r.jackpots);
        case figure::chains: return static_cast<double>(r.chains);
        case figure::average_chain_length: return quotient(r.chain_total, r.chains);
        case figure::longest_chain: return static_cast<double>(r.longest_chain);
        case figure::longest_dry_spell: return static_cast<double>(r.longest_dry_spell);
    }
    return std::nullopt;
}

// Nearest rank, as an index from 0. For 10 values and 25 percent, (250 + 99) / 100 is 3, so index
// 2. The max keeps 0 percent on the first value. With n = 0 the result is 0 as well, which is no
// valid index, so callers must rule out empty values first.
std::size_t rank_index(std::size_t n, int percent) {
    // The smallest rank whose share of the values reaches the percentage, counted in
    // whole numbers so that no rounding moves it.
    std::size_t rank = (static_cast<std::size_t>(percent) * n + 99) / 100;
    return std::max<std::size_t>(rank, 1) - 1;
}

// One pass gathers the values with their sum and extremes; the deviation and percentiles need the
// finished list. It only reads the rows, so several figures can be worked out at once over the
// same ones.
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
    // Without a value there is no mean to divide for and no element for the percentiles to point
    // at; the count of runs left out still goes back.
    if (s.runs == 0) return s;
    s.mean = sum / static_cast<double>(s.runs);
    double squares = 0;
    for (double v : values) squares += (v - s.mean) * (v - s.mean);
    // Divides by the number of runs, not by one less, so a single run has a deviation of 0.
    s.deviation = std::sqrt(squares / static_cast<double>(s.runs));
    // Each rank in rising order is placed within what the ranks before it left above
    // them: the same values as a full sort gives, in a fraction of its time.
    auto from = values.begin();
    for (std::size_t i = 0; i < percentile_points.size(); ++i) {
        auto at = values.begin() +
                  static_cast<std::ptrdiff_t>(rank_index(values.size(), percentile_points[i]));
        // After this nothing beyond `at` is smaller than *at, so the next search can begin there.
        // That holds only while percentile_points rise; two points that fall on the same rank just
        // find the same value again.
        std::nth_element(from, at, values.end());
        s.percentiles[i] = *at;
        from = at;
    }
    return s;
}

// Rows without a value for the figure count in none of the three, so their sum can be less than
// the number of rows. The exact comparison finds ties because equal rows give equal quotients.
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

// Tries 1, 2, 5, 10, 20, 50 and so on, and takes the first width that needs at most 25 bins. For
// 81234 to 82950, 50 gives 1659 - 1624 = 35, too many, and 100 gives 829 - 812 = 17, so 18 bins.
// The quotients are compared, not the range, because bins start at multiples of the width.
std::int64_t bin_width(std::int64_t low, std::int64_t high) {
    constexpr std::int64_t most_bins = 25;
    for (std::int64_t scale = 1;; scale *= 10)
        for (std::int64_t m : {1, 2, 5})
            if (high / (m * scale) - low / (m * scale) < most_bins) return m * scale;
}

std::string jackpot_histogram(std::span<const seed_row> rows, int width) {
    if (rows.empty()) return {};
    std::int64_t low = rows.front().jackpots, high = low;
    for (const seed_row& r : rows)
        low = std::min(low, r.jackpots), high = std::max(high, r.jackpots);
    std::int64_t bin = bin_width(low, high);
    // Bins are numbered by jackpots / bin, and `first` shifts the lowest to index 0. Both extremes
    // lie inside, hence the + 1.
    std::int64_t first = low / bin, bins = high / bin - first + 1;
    std::vector<std::int64_t> counts(static_cast<std::size_t>(bins));
    for (const seed_row& r : rows) ++counts[static_cast<std::size_t>(r.jackpots / bin - first)];
    // At least 1, since there is a row and each falls into a bin; the scaling of the bars divides
    // by it.
    std::int64_t tallest = *std::max_element(counts.begin(), counts.end());

    auto label = [&](std::int64_t i) {
        std::string s;
        std::int64_t from = (first + i) * bin;
        if (bin == 1)
            append(s, "%lld", static_cast<long long>(from));
        else
            append(s, "%lld-%lld", static_cast<long long>(from),
                   static_cast<long long>(from + bin - 1));
        return s;
    };
    std::size_t label_w = 0, count_w = std::to_string(tallest).size();
    // The three columns are " |" and the blank before the count. A bar keeps at least 10 columns,
    // so with a small `width` the lines grow longer than asked.
    for (std::int64_t i = 0; i < bins; ++i) label_w = std::max(label_w, label(i).size());
    // Label, " |", the bar, a blank and the count.
    int bar_columns = std::max(10, width - static_cast<int>(label_w + 3 + count_w));

    static constexpr const char* eighths[] = {"", "▏", "▎", "▍", "▌", "▋", "▊", "▉"};
    std::string out = "\njackpots per run: runs in each bin\n";
    for (std::int64_t i = 0; i < bins; ++i) {
        std::int64_t c = counts[static_cast<std::size_t>(i)];
        // Eighths of a column, rounded to nearest in whole numbers.
        std::int64_t units = (c * bar_columns * 8 + tallest / 2) / tallest;
        // Keeps a bin with few runs from looking empty beside a very tall one.
        if (c > 0) units = std::max<std::int64_t>(units, 1);
        std::string bar;
        for (std::int64_t k = units / 8; k > 0; --k) bar += "█";
        bar += eighths[units % 8];
        int used = static_cast<int>(units / 8 + (units % 8 ? 1 : 0));
        // The padding is an empty string with a width of its own, because printf counts bytes and
        // each block character takes three in UTF-8; a width on the bar itself would misalign the
        // counts.
        append(out, "%*s |%s%*s %*lld\n", static_cast<int>(label_w), label(i).c_str(), bar.c_str(),
               bar_columns - used, "", static_cast<int>(count_w), static_cast<long long>(c));
    }
    return out;
}

namespace {

// One thread for each figure: on one core the eight take some 20 ms for every seed,
// after the runs have ended, a good part of a whole survey's wall time. A figure that
// gets no thread (the system has none left) is worked out here, after the others start.
std::array<figure_spread, all_figures.size()> spreads_of(std::span<const seed_row> rows) {
    std::array<figure_spread, all_figures.size()> spreads;
    std::vector<figure> left;
    std::vector<std::jthread> threads;
    left.reserve(all_figures.size());
    threads.reserve(all_figures.size());
    with_interrupts_blocked([&] {
        for (figure f : all_figures) {
            try {
                // `f` is captured by value because the loop moves on while the thread runs. Each
                // thread writes only its own figure's element, so no lock is needed.
                threads.emplace_back([&spreads, rows, f] {
                    spreads[static_cast<std::size_t>(f)] = spread_of(rows, f);
                });
            } catch (const std::system_error&) {
                left.push_back(f);
            }
        }
    });
    for (figure f : left) spreads[static_cast<std::size_t>(f)] = spread_of(rows, f);
    return spreads;
}

}  // namespace

// Rows are expected in seed order, which decides the seed shown beside a tied minimum or maximum.
// `width` bears only on the histogram; the tables have fixed columns.
std::string survey_summary(const survey_heading& heading, std::span<const seed_row> rows, int width,
                           const std::optional<seed_row>& ranked) {
    std::string out;
    append_heading(out, heading, rows.size());
    // With no run done there is nothing to sum up or to stand against.
    if (rows.empty()) return out;
    std::array<figure_spread, all_figures.size()> spreads = spreads_of(rows);
    append_spreads(out, spreads);
    append_percentiles(out, spreads);
    append_left_out(out, spreads);
    if (ranked) append_standing(out, rows, *ranked);
    out += jackpot_histogram(rows, width);
    return out;
}

}  // namespace zetpa
