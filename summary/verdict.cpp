#include "summary/verdict.h"

#include <algorithm>
#include <cmath>

#include "report/real_format.h"
#include "summary/columns.h"

namespace zetpa {
namespace {

// How far apart two ranks may lie, in standard errors of the survey's rank, before they
// are told apart. Were the evenings independent runs of a truly random machine, a rank
// among n of them would fall this far from the machine's rank in some 1 in 16000 figures.
constexpr double rank_errors = 4;

// A luck in the luckiest or the unluckiest quarter is lucky or unlucky; one in ten or
// fewer as far out is rare, told as 1 in N.
constexpr double quarter = 0.25;
constexpr double rare = 0.10;

// A chance of the value itself this close to 1 is a value every run has.
constexpr double certain = 1 - 1e-12;

luck luck_of(double percent, bool more_lucky, std::optional<standing> among, double equal = 0) {
    luck l;
    l.luckier_than = more_lucky ? percent : 100 - percent;
    if (among) {
        l.none_luckier = (more_lucky ? among->above : among->below) == 0;
        l.none_unluckier = (more_lucky ? among->below : among->above) == 0;
        l.all_alike = l.none_luckier && l.none_unluckier;
    } else {
        l.all_alike = equal / 100 >= certain;
    }
    return l;
}

// Whether the survey's rank `runs` of `p_runs` and the random machine's `p_random` (with
// the chance `equal` of the value itself), all in percent, lie further apart than the
// survey's sampling explains.
bool ranks_differ(double p_runs, std::size_t runs, double p_random, double equal) {
    if (runs == 0) return false;
    const double p = p_random / 100, e = equal / 100, n = static_cast<double>(runs);
    // The survey's rank is the mean over its runs of 1 below the value, 1/2 at it and 0
    // above: its variance over independent runs is P(below) + P(equal)/4 - p^2, over n.
    const double variance = std::max(0.0, p - e / 2 + e / 4 - p * p);
    // Half a run is the rank's own step.
    const double allowed = rank_errors * std::sqrt(variance / n) + 0.5 / n;
    return std::abs(p_runs / 100 - p) > allowed;
}

verdict_line line_of(const figure_entry& e, theory_gap theory_missing) {
    verdict_line line;
    line.f = e.f;
    if (!e.ranked) return line;
    const ranked_figure& r = *e.ranked;
    const bool up = more_is_lucky(e.f);
    line.value = r.value;
    line.among_runs = luck_of(r.percent, up, r.among_runs);
    line.random_gap = e.theory ? e.theory->gap : theory_missing;
    if (r.random_percent) {
        line.on_random = luck_of(*r.random_percent, up, std::nullopt, r.random_equal.value_or(0));
        // Told only where a reader sees it too: two cells that read alike are no difference.
        line.differs = ranks_differ(r.percent, r.among_runs.runs(), *r.random_percent,
                                    r.random_equal.value_or(0)) &&
                       luck_text(*line.among_runs, language::english) !=
                           luck_text(*line.on_random, language::english);
    }
    return line;
}

// ---- the text ---------------------------------------------------------------------------

constexpr std::size_t line_width = 80;

std::string whole(double v) { return format_real(v, 0, 0); }

// Past one in 10^15 a share is more than the figures can tell: on the lucky side it is
// 1 less a share within 1e-16 of 1 (a value beyond every evening of a law gives 0), and
// a law leaves out chances below 1e-18 in all.
constexpr double rarest_told = 1e15;

// "1 in N" for a share `t` of 10% or less: N to two figures, and from a million on in
// words to one figure, so that the cell stays short.
std::string one_in(double t, language lang) {
    const bool japanese = lang == language::japanese;
    double n = 1 / t;
    if (!(n <= rarest_told)) return japanese ? "10^15晩に1度より稀" : "1 in over 10^15";
    const double step = n < 100 ? 1 : std::pow(10, std::floor(std::log10(n)) - 1);
    n = std::round(n / step) * step;
    struct scale {
        double size;
        const char *english, *japanese;  // 万 counts 10^4, 億 10^8 and 兆 10^12
    };
    static const scale scales[] = {
        {1e12, " trillion", "兆"}, {1e9, " billion", "0億"}, {1e6, " million", "00万"}};
    std::string number = whole(n);
    for (const scale& s : scales)
        if (n >= s.size) {
            number = whole(std::round(n / s.size)) + (japanese ? s.japanese : s.english);
            break;
        }
    return japanese ? number + "晩に1度" : "1 in " + number;
}

std::string heading(const survey_verdict& v, language lang) {
    const std::string seed = std::to_string(v.seed);
    if (lang == language::japanese)
        return "乱数初期値 " + seed + " の晩 (" + evening_limits(v.limits, lang) +
               ") はどれほど珍しかったか";
    return "How unusual was seed " + seed + "'s evening " + evening_limits(v.limits, lang) + "?";
}

std::string evenings_phrase(std::size_t n, language lang) {
    if (lang == language::japanese) return std::to_string(n) + " 晩";
    return std::to_string(n) + (n == 1 ? " evening" : " evenings");
}

// What the two columns say together.
std::string conclusion(const survey_verdict& v, language lang) {
    const std::string n = evenings_phrase(v.evenings, lang);
    const std::string shared = shared_text(v.shared_percent, lang);
    const bool japanese = lang == language::japanese;
    // With no figure on a random machine there is no second column to agree with.
    if (!v.any_random)
        return japanese ? "完全にランダムな機械の列と並べられる値がないので、上の順位は zetpa "
                          "の晩の中での順位だけです。"
                        : "No figure has its rank on a truly random machine here, so the ranks "
                          "above are among zetpa's evenings alone.";
    if (!v.any_differs)
        return japanese ? "2 つの列は " + std::to_string(v.evenings) +
                              " 晩の標本で見分けられる範囲で一致しています。この制限では zetpa "
                              "の晩は完全にランダムな機械の晩と同じように散らばります。"
                        : "The two columns agree as far as " + n +
                              " can tell: at these limits zetpa's evenings spread as a truly "
                              "random machine's do.";
    const std::string which = names_of(v.differing(), lang);
    std::string text =
        japanese ? "2 つの列は別々の問いに答えます。左は zetpa がこの制限で出せる晩の中での順位、"
                   "右は機械の確率に対する順位です。" +
                       which + "では 2 つが " + std::to_string(v.evenings) +
                       " 晩の標本のばらつきより大きく違います"
                 : "The two columns answer two questions: how this evening ranks among the "
                   "evenings zetpa can give at these limits, and how it ranks against the "
                   "machine's odds. For " +
                       which + " they differ by more than the sampling of " + n + " explains";
    // Every evening is read off the one cycle of the generator, and runs that read the
    // same draws in the same mode make the same spins: the survey holds fewer
    // independent evenings than it has runs, and any leaning of the cycle is in them all.
    if (v.shared_percent >= 1)
        text += japanese
                    ? "。どの晩も 2^32 個の乱数の 1 つの周期から読まれ、読む乱数の " + shared +
                          " は複数の晩が読んでいて、晩どうしは独立ではないためです。"
                    : ", because they are all read off one cycle of 2^32 draws, and " + shared +
                          " of the draws these evenings read are read by more than one "
                          "of them: they are not independent evenings.";
    else if (v.shared_percent == 0)
        text += japanese ? "。ただし、複数の晩が読む乱数はありません。違いは、どの晩も読む 1 つの"
                           "乱数の周期そのものにあります。"
                         : ", though no draw that one of these evenings reads is read by "
                           "another: the difference lies in the one cycle of draws they are "
                           "all read off.";
    else
        text += japanese ? "。ただし、複数の晩が読む乱数は " + shared +
                               " しかありません。違いは、どの晩も読む 1 つの乱数の周期そのもの"
                               "にあります。"
                         : ", though only " + shared +
                               " of the draws these evenings read are read by more than one "
                               "of them: the difference lies in the one cycle of draws they "
                               "are all read off.";
    return text;
}

// Between the words of a term a line does not break: the blanks are no-break spaces,
// which wrap() writes as blanks.
#define NBSP "\u00a0"

std::vector<std::string> legend(const survey_verdict& v, language lang) {
    const bool japanese = lang == language::japanese;
    std::vector<std::string> out;
    out.push_back(japanese
                      ? "N%の晩より幸運: 幸運さで N% の晩を上回る (同じ幸運さの晩は半分と数える、"
                        "パーセンタイル順位)。ツキあり・ツキなし: 最も幸運な、または最も不運な "
                        "4 分の 1 に入る。N晩に1度: それほど幸運な (または不運な) 晩は N 晩に "
                        "1 晩だけ"
                      : "luckier" NBSP "than" NBSP
                        "N%: this evening is luckier than N% of the "
                        "evenings, those as lucky counted half (its percentile rank); lucky, "
                        "unlucky: among the luckiest or the unluckiest quarter; 1" NBSP "in" NBSP
                        "N: only one evening in N is as lucky, or as unlucky");
    out.push_back(japanese ? "幸運: 大当り、確変突入、連ちゃんシリーズが多く、連ちゃんが長いほど"
                             "幸運。ハマリは長いほど不運"
                           : "luck: more jackpots, kakuhen entries and chains and longer chains "
                             "are lucky; longer dry spells are unlucky");
    const std::string seed = std::to_string(v.seed);
    std::string none;  // the figures the evening has not, for want of a jackpot
    for (const verdict_line& l : v.lines)
        if (!l.among_runs)
            none += (none.empty() ? ""
                     : japanese   ? "、"
                                  : " and no ") +
                    std::string(figure_name(l.f, lang));
    if (!none.empty())
        out.push_back(japanese ? "-: 乱数初期値 " + seed + " の晩には大当りがないので、" + none +
                                     "もありません"
                               : "-: seed " + seed + "'s evening has no jackpot, so no " + none);
    if (std::string missing = missing_theory_text(v.without_random(), lang); !missing.empty())
        out.push_back(missing);
    return out;
}

#undef NBSP

}  // namespace

std::string evening_limits(const run_limits& l, language lang) {
    const std::string spins = std::to_string(l.spin_limit),
                      jackpots = std::to_string(l.jackpot_limit);
    const bool by_spins = l.spin_limit > 0, by_jackpots = l.jackpot_limit >= 1;
    if (lang == language::japanese) {
        if (by_spins && by_jackpots) return "大当り " + jackpots + " 回か " + spins + " 回転まで";
        if (by_jackpots) return "大当り " + jackpots + " 回まで";
        return spins + " 回転";
    }
    if (by_spins && by_jackpots) return "to " + jackpots + " jackpots or " + spins + " spins";
    if (by_jackpots) return "to " + jackpots + (l.jackpot_limit == 1 ? " jackpot" : " jackpots");
    return "of " + spins + (l.spin_limit == 1 ? " spin" : " spins");
}

bool more_is_lucky(figure f) {
    return f != figure::average_dry_spell && f != figure::longest_dry_spell;
}

double luck::tail() const {
    double share = luckier_than / 100;
    return share >= 0.5 ? 1 - share : share;
}

luck_word word_of(const luck& l) {
    const double t = l.tail();
    if (t <= rare) return luck_word::rare;
    if (t <= quarter) return l.luckier_than >= 50 ? luck_word::lucky : luck_word::unlucky;
    return luck_word::plain;
}

std::vector<figure> survey_verdict::differing() const {
    std::vector<figure> out;
    for (const verdict_line& l : lines)
        if (l.differs) out.push_back(l.f);
    return out;
}

std::vector<missing_theory> survey_verdict::without_random() const {
    std::vector<missing_theory> out;
    for (const verdict_line& l : lines)
        if (l.among_runs && !l.on_random) out.push_back({l.f, l.random_gap});
    return out;
}

survey_verdict verdict_of(const survey_table& table) {
    survey_verdict v;
    v.seed = table.ranked_seed.value_or(0);
    v.limits = table.heading.limits;
    v.evenings = table.runs;
    v.shared_percent = table.shared_percent();
    // An evening without a jackpot has no dry spell that ended: its longest, 0 in the rows,
    // would read as the luckiest of all, where it waited the whole evening.
    const std::optional<ranked_figure>& jackpots = table[figure::jackpots].ranked;
    const bool no_jackpot = jackpots && jackpots->value == 0;
    for (figure f : verdict_figures) {
        verdict_line line = no_jackpot && f == figure::longest_dry_spell
                                ? verdict_line{}
                                : line_of(table[f], table.theory_missing);
        line.f = f;
        v.lines.push_back(line);
        v.any_random = v.any_random || v.lines.back().on_random.has_value();
        v.any_differs = v.any_differs || v.lines.back().differs;
    }
    return v;
}

std::string shared_text(double percent, language lang) {
    // A tenth of a percent is the figure's last digit: a share below half of one is told
    // as below it, not as none.
    if (percent > 0 && percent < 0.05) return in(lang, "under 0.1%", "0.1% 未満");
    return format_real(percent, 0, 1) + "%";
}

std::string luck_text(const luck& l, language lang) {
    const bool japanese = lang == language::japanese;
    const bool lucky_side = l.luckier_than >= 50;
    const std::string percent = whole(l.luckier_than) + "%";
    if (l.all_alike) return in(lang, "as every evening", "どの晩とも同じ");
    switch (word_of(l)) {
        case luck_word::plain:
            return japanese ? percent + "の晩より幸運" : "luckier than " + percent;
        case luck_word::lucky:
            return japanese ? percent + "の晩より幸運、ツキあり"
                            : "luckier than " + percent + ", lucky";
        case luck_word::unlucky:
            return japanese ? percent + "の晩より幸運、ツキなし"
                            : "luckier than " + percent + ", unlucky";
        case luck_word::rare: break;
    }
    const std::string side =
        lucky_side ? in(lang, "lucky, ", "ツキあり、") : in(lang, "unlucky, ", "ツキなし、");
    if (lucky_side && l.none_luckier) return side + in(lang, "the luckiest", "最も幸運");
    if (!lucky_side && l.none_unluckier) return side + in(lang, "the unluckiest", "最も不運");
    return side + one_in(l.tail(), lang);
}

verdict_words words_of(const survey_verdict& v, language lang) {
    const bool japanese = lang == language::japanese;
    verdict_words w;
    w.heading = heading(v, lang);
    w.columns = {in(lang, "value", "値"),
                 japanese ? "zetpa の " + evenings_phrase(v.evenings, lang)
                          : "zetpa's " + evenings_phrase(v.evenings, lang),
                 in(lang, "a truly random machine", "完全にランダムな機械")};
    for (const verdict_line& l : v.lines) {
        std::array<std::string, 4> cells{std::string(figure_name(l.f, lang)), "-", "-", "-"};
        if (l.among_runs) {
            cells[1] = format_figure(l.f, l.value, is_count(l.f));
            cells[2] = luck_text(*l.among_runs, lang);
        }
        if (l.on_random) cells[3] = luck_text(*l.on_random, lang);
        w.lines.push_back(cells);
    }
    w.legend = legend(v, lang);
    w.conclusion = conclusion(v, lang);
    return w;
}

std::string verdict_text(const survey_verdict& v, language lang) {
    const verdict_words w = words_of(v, lang);
    std::vector<std::array<std::string, 4>> rows = {{"", w.columns[0], w.columns[1], w.columns[2]}};
    rows.insert(rows.end(), w.lines.begin(), w.lines.end());
    // The columns as wide as their widest cells, two blanks apart; at the widest values
    // and words, one blank apart in every row, so that the columns stay in line.
    std::array<std::size_t, 4> widths{};
    for (const auto& r : rows)
        for (std::size_t i = 0; i < widths.size(); ++i)
            widths[i] = std::max(widths[i], columns_of(r[i]));
    const std::size_t widest = widths[0] + 1 + widths[1] + 2 + widths[2] + 2 + widths[3];
    const std::string gap(widest > line_width ? 1 : 2, ' ');
    std::string out = wrap(w.heading, line_width, "  ");
    for (const auto& r : rows) {
        std::string line = pad_right(r[0], widths[0] + 1) + pad_left(r[1], widths[1]) + gap +
                           pad_right(r[2], widths[2]) + gap + r[3];
        // Wider still, the blanks between the columns give way in this row.
        while (columns_of(line) > line_width && line.find("   ") != std::string::npos)
            line.erase(line.find("   "), 1);
        out += line + "\n";
    }
    out += "\n";
    for (const std::string& entry : w.legend) out += wrap(entry, line_width, "  ");
    return out + wrap(w.conclusion, line_width);
}

}  // namespace zetpa
