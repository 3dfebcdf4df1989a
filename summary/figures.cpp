#include "summary/figures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "report/real_format.h"

namespace zetpa {
namespace {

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

std::string_view figure_name(figure f, language lang) {
    if (lang == language::english) return figure_name(f);
    // zetpa's own words where its statistics have the figure, the page's for the rest.
    switch (f) {
        case figure::jackpots: return "大当り回数";
        case figure::average_dry_spell: return "平均ハマリ";
        case figure::kakuhen_entries: return "確変突入数";
        case figure::entry_rate: return "確変突入率";
        case figure::chains: return "連ちゃんシリーズ数";
        case figure::average_chain_length: return "平均連ちゃん数";
        case figure::longest_chain: return "最大連ちゃん数";
        case figure::longest_dry_spell: return "最長ハマリ";
    }
    return "";
}

std::string names_of(std::span<const figure> figures, language lang) {
    std::string out;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        if (i > 0)
            out += lang == language::japanese ? "、" : i + 1 == figures.size() ? " and " : ", ";
        out += figure_name(figures[i], lang);
    }
    return out;
}

std::string missing_theory_text(std::span<const missing_theory> missing, language lang) {
    if (missing.empty()) return {};
    const bool japanese = lang == language::japanese;
    // The figures grouped by their reason, in the order of the reasons below.
    std::string out = japanese ? "-: 完全にランダムな機械での値は、この制限では求められていません: "
                               : "-: not worked out for a truly random machine at these limits: ";
    bool first = true;
    for (theory_gap why : {theory_gap::too_costly, theory_gap::no_method, theory_gap::stopped}) {
        std::vector<figure> figures;
        for (const missing_theory& m : missing)
            if (m.why == why || (why == theory_gap::no_method && m.why == theory_gap::none))
                figures.push_back(m.f);
        if (figures.empty()) continue;
        if (!first) out += japanese ? "。" : "; ";
        first = false;
        out += names_of(figures, lang);
        switch (why) {
            case theory_gap::too_costly:
                out += japanese ? " (ここでは時間か記憶の限度を超える)"
                                : " (too costly here, past the theory's bounds of time or "
                                  "memory)";
                break;
            case theory_gap::stopped:
                out += japanese ? " (求める前に止められた)" : " (the survey was stopped first)";
                break;
            default:
                out += japanese ? " (この制限で求める方法がまだない)"
                                : " (no method yet at such limits)";
        }
    }
    return out;
}

std::string_view figure_key(figure f) {
    switch (f) {
        case figure::jackpots: return "jackpots";
        case figure::average_dry_spell: return "average_dry_spell";
        case figure::kakuhen_entries: return "kakuhen_entries";
        case figure::entry_rate: return "entry_rate";
        case figure::chains: return "chains";
        case figure::average_chain_length: return "average_chain_length";
        case figure::longest_chain: return "longest_chain";
        case figure::longest_dry_spell: return "longest_dry_spell";
    }
    return "";
}

bool is_count(figure f) {
    return f != figure::average_dry_spell && f != figure::entry_rate &&
           f != figure::average_chain_length;
}

int decimals_of(figure f) { return f == figure::entry_rate ? 4 : 2; }

std::string format_figure(figure f, double value, bool whole) {
    return format_real(value, 0, whole ? 0 : decimals_of(f));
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
        ++s.runs;
    }
    if (s.runs == 0) return s;
    s.mean = sum / static_cast<double>(s.runs);
    double squares = 0;
    for (const seed_row& row : rows)
        if (std::optional<double> v = figure_value(row, f))
            squares += (*v - s.mean) * (*v - s.mean);
    s.deviation = std::sqrt(squares / static_cast<double>(s.runs));
    return s;
}

namespace {

// The percentiles of whole numbers whose span is at most four times their number, from a
// table of how many have each value: one pass over the values and one over the table,
// where the selections below go over the values several times. The value at a rank is the
// smallest one with more values up to it than the rank, as a sort would place it.
std::optional<figure_percentiles> counted_percentiles(const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const double span = *high - *low;
    if (span > 4.0 * static_cast<double>(values.size())) return std::nullopt;
    std::vector<std::size_t> counts(static_cast<std::size_t>(span) + 1);
    for (double v : values) ++counts[static_cast<std::size_t>(v - *low)];
    figure_percentiles p{};
    std::size_t value = 0, up_to = counts[0];  // the values up to low + value
    for (std::size_t i = 0; i < percentile_points.size(); ++i) {
        const std::size_t rank = rank_index(values.size(), percentile_points[i]);
        while (up_to <= rank) up_to += counts[++value];
        p[i] = *low + static_cast<double>(value);
    }
    return p;
}

}  // namespace

figure_percentiles percentiles_of(std::span<const seed_row> rows, figure f) {
    figure_percentiles p{};
    std::vector<double> values;
    values.reserve(rows.size());
    for (const seed_row& row : rows)
        if (std::optional<double> v = figure_value(row, f)) values.push_back(*v);
    if (values.empty()) return p;
    if (is_count(f))
        if (std::optional<figure_percentiles> counted = counted_percentiles(values))
            return *counted;
    // Each rank in rising order is placed within what the ranks before it left above
    // them: the same values as a full sort gives, in a fraction of its time.
    auto from = values.begin();
    for (std::size_t i = 0; i < percentile_points.size(); ++i) {
        auto at = values.begin() +
                  static_cast<std::ptrdiff_t>(rank_index(values.size(), percentile_points[i]));
        std::nth_element(from, at, values.end());
        p[i] = *at;
        from = at;
    }
    return p;
}

double standing::percent() const {
    std::size_t n = runs();
    if (n == 0) return 0;
    // Half the ties count below: a run in the middle of its equals stands where they do.
    return (static_cast<double>(below) + static_cast<double>(equal) / 2) * 100 /
           static_cast<double>(n);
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

// The value of the figure as the law holds it: the average dry spell as spins over
// jackpots in double precision, the quotient before zetpa's pass through single precision.
std::optional<double> law_value(const seed_row& ranked, figure f) {
    return f == figure::average_dry_spell ? quotient(ranked.spins, ranked.jackpots)
                                          : figure_value(ranked, f);
}

}  // namespace

std::optional<double> random_standing(const figure_theory& t, const seed_row& ranked, figure f) {
    std::optional<double> v = law_value(ranked, f);
    if (!t.law || !v) return std::nullopt;
    return law_standing(*t.law, *v) * 100;
}

std::optional<double> random_chance_of_value(const figure_theory& t, const seed_row& ranked,
                                             figure f) {
    std::optional<double> v = law_value(ranked, f);
    if (!t.law || !v) return std::nullopt;
    return law_share(*t.law, *v, *v) * 100;
}

}  // namespace zetpa
