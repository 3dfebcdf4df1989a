/*
 * Turns a survey's table and rows into the text a reader sees: a heading, tables of spreads and
 * percentiles, the ranked run's standing, a legend and two histograms. summary_text calls the
 * append_ functions in turn, each adding its own part to one string, so the order of the calls is
 * the order on the page. The tables are printed from the survey_table, while the histograms go
 * back to the rows, so both must come from the same survey. survey_summary builds the table first
 * and then asks for the text; chances_of turns the theory's laws into the functions that the
 * histograms call for each bin. theory_lines stands apart and writes the theory alone as
 * tab-separated lines.
 */
#include "summary/summary.h"

#include <algorithm>
#include <vector>

#include "report/real_format.h"
#include "summary/columns.h"
#include "summary/verdict.h"

namespace zetpa {
namespace {

// The width at which the heading and the legend wrap, and at which the percentiles split in two
// tables. The width that summary_text is given goes to the histograms alone.
constexpr std::size_t line_width = 80;

// With it, each table fits in 80 columns.
constexpr std::size_t label_width = 20;

// Callers pass `whole` as false for means and deviations, which may have a fraction even for a
// count, and is_count(f) for values that a single run can have.
std::string shown(figure f, double value, bool whole) { return format_figure(f, value, whole); }

// A table's line: the label, then each cell right-aligned in its width after a blank.
struct cell {
    // Measured by columns_of and not by size(), as Japanese text takes a different number of bytes
    // than of columns.
    std::string text;
    // The columns of the text alone; table_line adds the blank before it.
    std::size_t width;
};
// A label of 8 columns and a cell "12.3" of width 8: the column ends at 20 + 1 + 8 = 29, so the
// text starts at 25, after 17 blanks. A text of 13 columns in the same place starts at 16 and
// still ends at 29.
std::string table_line(std::string_view label, const std::vector<cell>& cells) {
    std::string line(label);
    // Each cell ends where its column ends. One wider than its column (the ten digits of
    // a count near 2^31, its mean's thirteen) takes the blanks left before it, down to
    // one, and then moves what follows only as far as it must: the next cells give up
    // theirs, and the line keeps its width.
    std::size_t used = columns_of(line), end = label_width;
    for (const cell& c : cells) {
        // Grows by the nominal widths, whatever the texts took, so that one wide cell does not
        // move the ends of all the columns after it.
        end += 1 + c.width;
        const std::size_t columns = columns_of(c.text);
        // The columns are unsigned: the comparison keeps end - columns from wrapping round for a
        // text wider than the line so far. Starting at used + 1 or later keeps a blank between
        // cells and makes start - used at least 1.
        const std::size_t start = std::max(used + 1, end > columns ? end - columns : 0);
        line += std::string(start - used, ' ') + c.text;
        used = start + columns;
    }
    // A blank cell at the end leaves no blanks behind.
    line.erase(line.find_last_not_of(' ') + 1);
    return line + '\n';
}

// Words the limits as the tail of a heading, to follow a comma. A spin limit of 2000 without a
// jackpot limit gives "each of 2000 spins"; with a jackpot limit of 10 as well, "each to 10
// jackpots or 2000 spins, whichever comes first".
std::string limits_text(const run_limits& l, language lang) {
    const std::string spins = std::to_string(l.spin_limit);
    const std::string jackpots = std::to_string(l.jackpot_limit);
    // A limit of zero or less counts as not set. The last return of each language is for a survey
    // limited by spins alone.
    const bool by_spins = l.spin_limit > 0, by_jackpots = l.jackpot_limit >= 1;
    if (lang == language::japanese) {
        if (by_spins && by_jackpots)
            return "各晩 大当り " + jackpots + " 回か " + spins + " 回転の早いほうまで";
        if (by_jackpots) return "各晩 大当り " + jackpots + " 回まで";
        return "各晩 " + spins + " 回転";
    }
    if (by_spins && by_jackpots)
        return "each to " + jackpots + " jackpots or " + spins + " spins, whichever comes first";
    if (by_jackpots)
        return "each to " + jackpots + (l.jackpot_limit == 1 ? " jackpot" : " jackpots");
    return "each of " + spins + (l.spin_limit == 1 ? " spin" : " spins");
}

// Both ends are included: first 10 and count 5 give "seeds 10-14", and count 1 gives "seed 10".
// The count should be at least 1, so heading_text deals with no finished runs before it passes
// their number here.
std::string seed_range(std::int32_t first, std::int32_t count, language lang) {
    std::string range = std::to_string(first);
    if (count != 1) range += "-" + std::to_string(first + count - 1);
    if (lang == language::japanese) return "乱数初期値 " + range;
    return (count == 1 ? "seed " : "seeds ") + range;
}

// ---- the tables -------------------------------------------------------------------------

// Under each figure's row, what a truly random machine gives, as exactly as it is shown.
std::string random_label(language lang) { return in(lang, "  truly random", "  完全ランダム"); }

std::string seed_in_brackets(std::int32_t seed) { return "(" + std::to_string(seed) + ")"; }

// A line takes 20 columns for the label, 4 * 9 for the values and 2 * 8 for the seeds: 72 in all,
// within the 80. The rows below must keep the same widths in the same order as this heading, since
// table_line places each cell by the widths before it.
void append_spreads(std::string& out, const survey_table& table, language lang) {
    out += "\n" + table_line(in(lang, "per run", "一晩ごと"), {{in(lang, "mean", "平均"), 8},
                                                               {in(lang, "sd", "標準偏差"), 8},
                                                               {in(lang, "min", "最小"), 8},
                                                               {in(lang, "(seed)", "(乱数)"), 7},
                                                               {in(lang, "max", "最大"), 8},
                                                               {in(lang, "(seed)", "(乱数)"), 7}});
    for (const figure_entry& e : table.figures) {
        const figure f = e.f;
        const figure_spread& s = e.spread;
        std::string name(figure_name(f, lang));
        // With no run that has a value, such as an entry rate where no run had a jackpot, there is
        // no mean or extreme to print. The blank cell stands for the first seed and holds the
        // place, so that the last dash falls under "max".
        if (s.runs == 0)
            out += table_line(name, {{"-", 8}, {"-", 8}, {"-", 8}, {"", 7}, {"-", 8}});
        else
            out += table_line(name, {{shown(f, s.mean, false), 8},
                                     {shown(f, s.deviation, false), 8},
                                     {shown(f, s.min, is_count(f)), 8},
                                     {seed_in_brackets(s.min_seed), 7},
                                     {shown(f, s.max, is_count(f)), 8},
                                     {seed_in_brackets(s.max_seed), 7}});
        // The theory's row has cells for the mean and the deviation alone; the smallest and
        // largest values and their seeds belong to the runs.
        if (const std::optional<theory_figure>& t = e.theory) {
            // The mean and the deviation can be missing independently, so each gets its own dash
            // and the row stays. append_legend explains these dashes with the help of theory_gaps.
            auto or_dash = [f](const std::optional<double>& v) {
                return v ? shown(f, *v, false) : std::string("-");
            };
            out +=
                table_line(random_label(lang), {{or_dash(t->mean), 8}, {or_dash(t->deviation), 8}});
        }
    }
}

// The cells of percentile points `from` to `to` (not included), each in `width` columns.
std::string percentile_cells(figure f, const std::optional<figure_percentiles>& values,
                             std::size_t from, std::size_t to, std::size_t width) {
    // Each cell takes width + 1 columns with its blank, which is what append_percentiles counts on
    // when it decides whether one table fits. The index i is that of percentile_points, so the
    // values line up with the headings. No values at all gives a dash at each point.
    std::string cells;
    for (std::size_t i = from; i < to; ++i)
        cells += " " + pad_left(values ? shown(f, (*values)[i], is_count(f)) : "-", width);
    return cells + '\n';
}

// The percentiles in columns of 7, or wider for the counts of the longest runs, in two
// tables then, so that each fits in 80 columns.
void append_percentiles(std::string& out, const survey_table& table, language lang) {
    // One width serves all the rows, so it is settled before anything is printed: the widest text
    // among the percentiles of the runs and of the theory, and never less than 7.
    std::size_t width = 7;
    for (const figure_entry& e : table.figures)
        for (const std::optional<figure_percentiles>& values :
             {std::optional<figure_percentiles>(e.percentiles),
              e.theory ? e.theory->percentiles : std::nullopt})
            if (values && e.spread.runs > 0)
                for (double v : *values)
                    width = std::max(width, shown(e.f, v, is_count(e.f)).size());
    const std::size_t points = percentile_points.size();
    // At width 7, seven points take 20 + 7 * 8 = 76 columns and fit in one table; at width 8 they
    // take 20 + 7 * 9 = 83 and are split.
    const std::size_t parts = label_width + points * (width + 1) > line_width ? 2 : 1;
    for (std::size_t part = 0; part < parts; ++part) {
        // `to` is not included. An odd number of points puts the extra one in the first table: of
        // seven, it has points 0 to 3 and the second 4 to 6. Both tables repeat the labels and all
        // the figures.
        const std::size_t from = part * ((points + 1) / 2), to = parts == 1  ? points
                                                                 : part == 0 ? (points + 1) / 2
                                                                             : points;
        out += "\n" + pad_right(in(lang, "percentiles", "百分位数"), label_width);
        for (std::size_t i = from; i < to; ++i)
            out += " " + pad_left(std::to_string(percentile_points[i]) + "%", width);
        out += '\n';
        for (const figure_entry& e : table.figures) {
            std::optional<figure_percentiles> runs;
            // Left empty when no run has a value for the figure, so that percentile_cells prints
            // dashes and not percentiles that rest on nothing.
            if (e.spread.runs > 0) runs = e.percentiles;
            out += pad_right(figure_name(e.f, lang), label_width) +
                   percentile_cells(e.f, runs, from, to, width);
            // The theory can be there without its percentiles, which are optional themselves: the
            // row is then printed with dashes.
            if (e.theory)
                out += pad_right(random_label(lang), label_width) +
                       percentile_cells(e.f, e.theory->percentiles, from, to, width);
        }
    }
}

// The entry rate's count of left-out runs speaks for the average dry spell too, as both need a
// jackpot to have a value. If one of the two came to leave out other runs, the shared sentence
// would need a count for each.
void append_left_out(std::string& out, const survey_table& table, language lang) {
    const std::size_t no_jackpot = table[figure::entry_rate].spread.left_out;
    const std::size_t no_chain = table[figure::average_chain_length].spread.left_out;
    // The blank line sets off the sentences below, so it is added once and not at all when neither
    // follows.
    if (no_jackpot + no_chain > 0) out += '\n';
    auto runs = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " run" : " runs"); };
    if (no_jackpot > 0)
        out += lang == language::japanese ? "平均ハマリと確変突入率は、大当りのない " +
                                                std::to_string(no_jackpot) + " 晩を除きます\n"
                                          : "average dry spell and entry rate leave out " +
                                                runs(no_jackpot) + " without a jackpot\n";
    if (no_chain > 0)
        out +=
            lang == language::japanese
                ? "平均連ちゃん数は、連ちゃんのない " + std::to_string(no_chain) + " 晩を除きます\n"
                : "average chain length leaves out " + runs(no_chain) + " without a chain\n";
}

// The ranked run's figures, where each stands among the runs and on a truly random
// machine. The columns of the counts are narrower than the others', so that the ranks'
// headings have room.
constexpr std::size_t value_w = 9, count_w = 7, rank_w = 12;

// Needs table.ranked_seed to be set, as it is read without a test; summary_text calls it under
// that condition.
void append_ranked(std::string& out, const survey_table& table, language lang) {
    // Where the counts' columns end: 20 + 9 + 1 + 3 * 8 = 54. The two rank columns take 2 * 13 =
    // 26 more, which fills the 80 exactly, so widening any column here breaks the limit.
    const std::size_t counts_end = label_width + value_w + 1 + 3 * (count_w + 1);
    const std::string heading = in(lang, "percentile rank", "パーセンタイル順位");
    const std::size_t ranks_w = 2 * (rank_w + 1);
    // Centres the heading over the two rank columns: "percentile rank" has 15 columns, so it
    // starts after 54 + (26 - 15) / 2 = 59 blanks. The subtraction is unsigned, so a heading must
    // be no wider than 26 columns.
    out +=
        "\n" + std::string(counts_end + (ranks_w - columns_of(heading)) / 2, ' ') + heading + "\n";
    const std::string seed = std::to_string(*table.ranked_seed);
    std::vector<cell> head = {{in(lang, "value", "値"), value_w}};
    for (const char* word :
         {in(lang, "below", "下回る"), in(lang, "equal", "同じ"), in(lang, "above", "上回る")})
        head.push_back({word, count_w});
    head.push_back({in(lang, "zetpa's runs", "zetpa の晩"), rank_w});
    if (table.has_theory) head.push_back({in(lang, "truly random", "完全ランダム"), rank_w});
    out += table_line(in(lang, "seed ", "乱数初期値 ") + seed, head);
    for (const figure_entry& e : table.figures) {
        const std::string name(figure_name(e.f, lang));
        // The ranked run has no standing for this figure, so one dash stands under "value" and the
        // other columns stay blank.
        if (!e.ranked) {
            out += table_line(name, {{"-", value_w}});
            continue;
        }
        const ranked_figure& r = *e.ranked;
        std::vector<cell> cells = {{shown(e.f, r.value, is_count(e.f)), value_w}};
        for (std::size_t n : {r.among_runs.below, r.among_runs.equal, r.among_runs.above})
            cells.push_back({std::to_string(n), count_w});
        cells.push_back({format_real(r.percent, 0, 1) + "%", rank_w});
        // The last column exists only where the heading has it, that is when the table has a
        // theory. A figure whose rank the theory cannot give gets a dash there; without a theory
        // no cell is added.
        if (r.random_percent)
            cells.push_back({format_real(*r.random_percent, 0, 1) + "%", rank_w});
        else if (table.has_theory)
            cells.push_back({"-", rank_w});
        out += table_line(name, cells);
    }
}

// The figures that a truly random machine's theory leaves without a value somewhere: its
// mean, its deviation or its law.
std::vector<figure> theory_gaps(const survey_table& table) {
    // A figure with no theory at all is not a gap: its truly random row is not printed, so there
    // is no dash to explain.
    std::vector<figure> gaps;
    for (const figure_entry& e : table.figures)
        if (e.theory && (!e.theory->mean || !e.theory->deviation || !e.theory->percentiles))
            gaps.push_back(e.f);
    return gaps;
}

// Three figures in English read "a, b and c", two read "a and b", and one stands alone. The
// Japanese puts the same mark between all of them.
std::string names_of(const std::vector<figure>& figures, language lang) {
    std::string out;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        if (i > 0)
            out += lang == language::japanese ? "、" : i + 1 == figures.size() ? " and " : ", ";
        out += figure_name(figures[i], lang);
    }
    return out;
}

// What the tables leave unsaid: what their words mean, which way is luck, why a value is
// missing, and how far the runs are one another's repeats.
void append_legend(std::string& out, const survey_table& table, language lang) {
    const bool japanese = lang == language::japanese;
    // Collected first and wrapped together at the end, so that each entry starts on a line of its
    // own whatever its length. An entry is added under the same condition as what it explains, so
    // that the legend has no words for a column or row that the tables lack.
    std::vector<std::string> entries;
    if (table.has_theory)
        entries.push_back(
            japanese ? "完全ランダム: 同じ確率の完全にランダムな機械が同じ制限で出す値を、厳密に"
                       "計算したもの"
                     : "truly random: what a truly random machine with the same odds gives, "
                       "worked out exactly at the same limits");
    entries.push_back(japanese ? "百分位数: その割合の晩がその値以下になる値 (最も近い順位)"
                               : "percentiles: the value that this share of the runs reach or "
                                 "fall below (nearest rank)");
    if (table.ranked_seed) {
        entries.push_back(japanese
                              ? "下回る・同じ・上回る: 値がこの晩より小さい、等しい、大きい晩の数"
                              : "below, equal, above: the runs whose value is lower, the "
                                "same or higher");
        entries.push_back(japanese ? "パーセンタイル順位: 値がこの晩より小さい晩の割合 (等しい晩は"
                                     "半分と数える)"
                                   : "percentile rank: the share of the runs below the value, "
                                     "those equal to it counted half");
        if (table.has_theory)
            entries.push_back(japanese ? "完全ランダムの順位: 同じ順位を完全にランダムな機械で、"
                                         "値ごとの確率から求めたもの"
                                       : "truly random rank: the same on a truly random machine, "
                                         "by its chance of each value");
    } else {
        // With a ranked seed the verdict above says it.
        entries.push_back(japanese
                              ? "幸運: 大当り、確変突入、連ちゃんシリーズが多く、確変突入率が"
                                "高く、連ちゃんが長いほど幸運。平均ハマリと最長ハマリは長いほど不運"
                              : "luck: more jackpots, kakuhen entries and chains, a higher "
                                "entry rate and longer chains are lucky; a longer average "
                                "or longest dry spell is unlucky");
    }
    // These names account for the dashes in the truly random rows. A dash in a row of the runs has
    // another cause, which append_left_out tells.
    if (std::vector<figure> gaps = theory_gaps(table); !gaps.empty())
        entries.push_back(japanese ? "-: 完全にランダムな機械での値は、この制限ではまだ求められ"
                                     "ていません: " +
                                         names_of(gaps, lang)
                                   : "-: not worked out for a truly random machine at these "
                                     "limits: " +
                                         names_of(gaps, lang));
    // Two runs that read the same place on the cycle draw the same values from there on,
    // and once they are in step (the same draw in the same mode) they run alike to the
    // end of the shorter.
    const std::string shared = shared_text(table.shared_percent(), lang);
    // Tests the exact number of shared places and not the percentage's text, so that a tiny share
    // is not taken for none.
    if (table.overlap.shared == 0)
        entries.push_back(japanese ? "重なり: どの晩も 2^32 個の乱数の同じ周期の上で始まる。"
                                     "複数の晩が読む乱数はない"
                                   : "overlap: the runs start on one cycle of 2^32 draws; no "
                                     "draw that one run reads is read by another");
    else
        entries.push_back(japanese
                              ? "重なり: どの晩も 2^32 個の乱数の同じ周期の上で始まる。晩が"
                                "読む乱数の " +
                                    shared + " は複数の晩が読むので、晩はすべてが独立ではない"
                              : "overlap: the runs start on one cycle of 2^32 draws; " + shared +
                                    " of the draws they read are read by more than one "
                                    "run, so the runs are not all independent evenings");
    out += "\n";
    for (const std::string& entry : entries) out += wrap(entry, line_width, "  ");
}

// The histogram of a whole-number figure over the runs.
std::string figure_histogram(std::span<const seed_row> rows, figure f, int width,
                             const std::optional<seed_row>& ranked, const bin_chance& chance,
                             language lang) {
    // The figure must be a whole number that each row has a value for: figure_value's result is
    // read without a test and cast to an integer. An average or a rate, which a run without a
    // jackpot lacks, must not be passed.
    histogram_request h;
    if (lang == language::japanese) {
        h.title = "一晩の" + std::string(figure_name(f, lang));
        h.bins_words = "各区間の晩の数";
        h.expected_words = "完全にランダムな機械での数";
        h.key_separator = "、";
    } else {
        // The other words keep the request's defaults, which are English.
        h.title = std::string(figure_name(f)) + " per run";
    }
    h.values.reserve(rows.size());
    for (const seed_row& row : rows)
        h.values.push_back(static_cast<std::int64_t>(*figure_value(row, f)));
    // The ranked run's value travels apart from the values of the rows and is not counted among
    // them: it marks a bin, and where it lies outside the runs' own values the histogram adds bins
    // to reach it.
    if (ranked) {
        h.ranked = static_cast<std::int64_t>(*figure_value(*ranked, f));
        h.ranked_seed = ranked->seed;
        if (lang == language::japanese)
            h.ranked_words = "乱数初期値 " + std::to_string(ranked->seed) + " の区間";
    }
    // Empty where the theory has no law for the figure, or where no chances were given; the
    // histogram is then drawn without the expected counts.
    h.chance = chance;
    return count_histogram(h, width);
}

}  // namespace

// The finished runs are taken to be the first ones from first_seed on, without a gap. With 1000
// runs done of 65536 asked from seed 0, the text starts "PARTIAL survey: 1000 of 65536 runs (seeds
// 0-999 of seeds 0-65535), " and ends with the limits.
std::string heading_text(const survey_heading& h, std::size_t runs, language lang) {
    const auto count = static_cast<std::int32_t>(runs);
    const std::string limits = limits_text(h.limits, lang);
    const std::string asked = seed_range(h.first_seed, h.seeds_asked, lang);
    if (lang == language::japanese) {
        // Comes before the test of h.partial, for a range of no seeds would end before it starts.
        // The English below keeps the same order.
        if (count == 0)
            return "途中までの調査: " + asked + " のどの晩も終わっていません、" + limits;
        if (h.partial)
            return "途中までの調査: " + std::to_string(h.seeds_asked) + " 晩のうち " +
                   std::to_string(count) + " 晩 (" + asked + " のうち " +
                   seed_range(h.first_seed, count, lang) + ")、" + limits;
        return "調査: " + std::to_string(count) + " 晩 (" + seed_range(h.first_seed, count, lang) +
               ")、" + limits;
    }
    if (count == 0) return "PARTIAL survey: no run of " + asked + " complete, " + limits;
    if (h.partial)
        return "PARTIAL survey: " + std::to_string(count) + " of " + std::to_string(h.seeds_asked) +
               " runs (" + seed_range(h.first_seed, count, lang) + " of " + asked + "), " + limits;
    return "Survey of " + std::to_string(count) + (count == 1 ? " run (" : " runs (") +
           seed_range(h.first_seed, count, lang) + "), " + limits;
}

// `rows` must be those that `table` was made from, and `ranked` the run that it ranks: nothing
// here compares them.
std::string summary_text(const survey_table& table, std::span<const seed_row> rows, int width,
                         const std::optional<seed_row>& ranked, const histogram_chances& chances,
                         language lang) {
    // A verdict needs runs to stand the ranked one against, so with none done the text starts at
    // the heading even when a seed is ranked.
    std::string out;
    // The answer first: how unusual the ranked evening was.
    if (table.ranked_seed && table.runs > 0) out += verdict_text(verdict_of(table), lang) + "\n";
    out += wrap(heading_text(table.heading, table.runs, lang), line_width, "  ");
    // With no run done there is nothing to sum up or to stand against.
    if (table.runs == 0) return out;
    // The order matters to the reader: the sentences on left-out runs follow the tables whose
    // averages they qualify, and the legend comes after the last table, as it explains the words
    // of them all.
    append_spreads(out, table, lang);
    append_percentiles(out, table, lang);
    append_left_out(out, table, lang);
    if (table.ranked_seed) append_ranked(out, table, lang);
    append_legend(out, table, lang);
    out += figure_histogram(rows, figure::jackpots, width, ranked, chances.jackpots, lang);
    out += figure_histogram(rows, figure::longest_dry_spell, width, ranked,
                            chances.longest_dry_spell, lang);
    return out;
}

// Gives the text in summary_text's default language. The theory goes into the table alone; the
// marks in the histograms come from `chances`, so a caller who wants both must pass both, the
// second made by chances_of.
std::string survey_summary(const survey_heading& heading, std::span<const seed_row> rows, int width,
                           const std::optional<seed_row>& ranked, const histogram_chances& chances,
                           const survey_theory* theory) {
    return summary_text(table_of(heading, rows, ranked, theory), rows, width, ranked, chances);
}

histogram_chances chances_of(const survey_theory& theory) {
    histogram_chances c;
    auto chance = [&theory](figure f) -> bin_chance {
        // An empty function, not one that returns 0: a chance of 0 would claim that no run is
        // expected in any bin.
        if (!theory[f].law) return {};
        // The law is copied into the function, so the result stays valid after `theory` is gone.
        // The reference to `theory` is held by the outer lambda alone, which does not leave this
        // function.
        return [law = *theory[f].law](std::int64_t low, std::int64_t high) {
            return law_share(law, static_cast<double>(low), static_cast<double>(high));
        };
    };
    c.jackpots = chance(figure::jackpots);
    c.longest_dry_spell = chance(figure::longest_dry_spell);
    return c;
}

// One line per figure, with its English name, mean, deviation and then each percentile, separated
// by tabs. A missing value is written as "-", so that all the lines have the same number of fields
// and a reader can go by position.
std::string theory_lines(const survey_theory& theory) {
    std::string out;
    for (figure f : all_figures) {
        const figure_theory& t = theory[f];
        // More decimals for the entry rate (5) and the average chain length (4) than for the other
        // figures (3). These are for the mean and the deviation; the percentiles have their own
        // number below.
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
