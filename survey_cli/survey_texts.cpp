/*
 * Builds the help, the answers of a seed search and the command's messages as strings in English
 * or Japanese; nothing here prints. The builders take the language as an argument, and the only
 * shared state is the stored choice of language, which they do not read themselves. For a search
 * that found nothing, the options pass through end_asked or end_asked_japanese, which word what
 * was asked as clauses, and then into nothing_found_texts, which sets the seeds and the limits
 * around them. Word order differs between the two languages, so a change to one wording usually
 * needs its own change in the other.
 */
#include "survey_cli/survey_texts.h"

#include "summary/columns.h"
#include "summary/verdict.h"

namespace zetpa {
namespace {

// English until choose_survey_language replaces it. It is a plain variable without a lock, so the
// choice has to be made before other threads may read it.
language chosen = language::english;

// The width of the lines of the search's answer that are prose.
constexpr std::size_t line_width = 80;

// The defaults, option names and exit statuses are literal text, not drawn from the code that uses
// them, so a change there has to be repeated by hand here and in help_japanese. The line breaks
// are set by hand too: this text does not go through wrap.
const char help_english[] =
    "Usage: zetpa-survey [OPTION]...\n"
    "Make every run that zetpa can make at the given limits, one for each seed,\n"
    "and sum them up.\n"
    "\n"
    "  --spins N       spins per run (default 100000; 0 for no spin limit)\n"
    "  --jackpots N    end each run at its N-th jackpot; alone, it drops the spin\n"
    "                  limit\n"
    "  --seeds A-B     the seeds to survey (default 0-65535; one number for one)\n"
    "  --threads N     threads to run on (default: one per core)\n"
    "  --csv FILE      one row per seed into FILE; with -, on standard output in\n"
    "                  place of the summary\n"
    "  --rank SEED     how unusual that seed's evening was: a verdict in words\n"
    "                  first, then the summary with its figures and their ranks\n"
    "  --theory        print what a truly random machine gives at the limits, for\n"
    "                  each figure, and make no run\n"
    "  --method M      direct: make every run whole; path: walk the path the runs\n"
    "                  share once (default: chosen by the limits; the same output)\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Finding a seed from what its evening showed, at the evening's limits as --rank\n"
    "takes them; each lists the seeds that match, with the commands that replay and\n"
    "rank each:\n"
    "  --find D1,D2,...         its first dry spells\n"
    "  --find-end D1,D2,...     its last dry spells, top to bottom; with --spins\n"
    "                           where it ended: its limit, or where it was stopped\n"
    "                           (the spins of its final statistics or of a table's\n"
    "                           closing row)\n"
    "  --find-totals J[,K[,C]]  its final statistics: jackpots, kakuhen entries,\n"
    "                           chains\n"
    "  --find-at J[/S]          its J-th jackpot came at spin S: a brief line\n"
    "                           \"J / S\", a table's row \": J S\", a list's line\n"
    "                           with -m -i; S the spin limit (a table's closing\n"
    "                           row): J jackpots by then; with --find-end, the\n"
    "                           jackpot of the last dry spell\n"
    "\n"
    "Exit status: 0 done (or found), 1 nothing found, 2 bad usage, 3 output lost,\n"
    "128+N stopped by signal N.\n";

// Says the same as help_english but breaks its lines on its own, since Japanese characters take up
// two columns on a terminal. An option added to one text has to be added to the other.
const char help_japanese[] =
    "使い方: zetpa-survey [オプション]...\n"
    "zetpa が与えられた制限で打てるすべての晩を乱数初期値ごとに打ち、まとめます。\n"
    "\n"
    "  --spins N       一晩の回転数 (既定 100000。0 で回転数の制限なし)\n"
    "  --jackpots N    N 回目の大当りで晩を終える。これだけなら回転数の制限なし\n"
    "  --seeds A-B     調べる乱数初期値 (既定 0-65535。数 1 つなら 1 つだけ)\n"
    "  --threads N     使うスレッド数 (既定: コアごとに 1 つ)\n"
    "  --csv FILE      乱数初期値ごとに 1 行を FILE へ。- なら要約の代わりに\n"
    "                  標準出力へ\n"
    "  --rank SEED     その乱数初期値の晩がどれほど珍しかったか: まず言葉で判定し、\n"
    "                  続く要約に各値とその順位を示す\n"
    "  --theory        制限での完全にランダムな機械の値を値ごとに示し、晩は打たない\n"
    "  --method M      direct: 晩を 1 つずつ打つ。path: 晩が共有する道筋を一度だけ\n"
    "                  たどる (既定: 制限で選ぶ。出力は同じ)\n"
    "  --help          この説明を表示して終了\n"
    "  --version       バージョンを表示して終了\n"
    "\n"
    "晩に表示されたものから乱数初期値を探す (制限は --rank と同じく晩のもの。\n"
    "当てはまる乱数初期値を、その晩を打ち直すコマンドと順位を見るコマンドとともに\n"
    "示す):\n"
    "  --find D1,D2,...         最初のハマリ\n"
    "  --find-end D1,D2,...     最後のハマリ (上から順に)。終わった所を --spins に:\n"
    "                           制限か、止めた所 (統計か表形式の最後の行の回転数)\n"
    "  --find-totals J[,K[,C]]  統計: 大当り回数、確変突入数、連ちゃんシリーズ数\n"
    "  --find-at J[/S]          J 回目の大当りが S 回転目: 簡略表示の行 \"J / S\"、\n"
    "                           表形式の行 \": J S\"、-m -i の一覧の行。S が回転数の\n"
    "                           制限なら (表形式の最後の行) そこまでの大当りが\n"
    "                           J 回。--find-end とともに使えば最後のハマリの大当り\n"
    "\n"
    "終了コード: 0 完了 (見つかった)、1 見つからない、2 使い方の誤り、3 出力の喪失、\n"
    "128+N シグナル N で停止。\n";

// Joins with bare commas, the form --find and --find-end take: 12 and 5 give "12,5". The separator
// goes before each number but the first, told by out still being empty; an empty list gives an
// empty string.
std::string list_of(const std::vector<std::int64_t>& numbers) {
    std::string out;
    for (std::int64_t n : numbers) out += (out.empty() ? "" : ",") + std::to_string(n);
    return out;
}

// A single seed is named without a range: first 7 and last 7 give "seed 7", while 0 and 65535 give
// "seeds 0-65535". Japanese has one form for both.
std::string seeds_text(const survey_options& o, language lang) {
    std::string range = std::to_string(o.first_seed);
    if (o.seed_count() > 1) range += "-" + std::to_string(o.last_seed);
    if (lang == language::japanese) return "乱数初期値 " + range;
    return (o.seed_count() == 1 ? "seed " : "seeds ") + range;
}

// The last digit picks the suffix, except that 11 to 13 take "th" in every hundred: 21 gives
// "21st", but 111 has 11 as its last two digits and gives "111th".
std::string ordinal(std::int64_t n) {
    const std::int64_t last = n % 10, tens = n % 100;
    const char* suffix = tens >= 11 && tens <= 13 ? "th"
                         : last == 1              ? "st"
                         : last == 2              ? "nd"
                         : last == 3              ? "rd"
                                                  : "th";
    return std::to_string(n) + suffix;
}

// Only exactly 1 takes the singular, so 0 gives "0 jackpots".
std::string plural(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What an evening's end was asked to be, as the tail of a sentence whose subject is a
// run: "ends with the dry spells 12,5", "has its 17th jackpot at spin 1594", "ends with
// 503 jackpots at spin 100000" (a point `at_end` of the evening, is_evening_end).
std::string end_asked(const evening_end& e, bool at_end) {
    // Each part is a predicate with its own verb, so that the parts can be joined by "and" behind
    // one subject.
    std::vector<std::string> parts;
    // Both optionals are read here unchecked, so at_end may be true only when the jackpot and the
    // spin are both given. When it is false neither is touched.
    const std::string point = at_end ? plural(*e.at_jackpot, "jackpot", "jackpots") + " at spin " +
                                           std::to_string(*e.at_spin)
                                     : "";
    // Three wordings: at the evening's end the dry spells are followed by the end point; with a
    // jackpot that is not the end they lead up to it, as in "has the dry spells 12,5 up to its
    // 17th jackpot, at spin 1594"; with no jackpot given they are simply the last ones.
    if (!e.last_dry_spells.empty())
        parts.push_back(
            at_end ? "ends with the dry spells " + list_of(e.last_dry_spells) + " and " + point
            : e.at_jackpot ? "has the dry spells " + list_of(e.last_dry_spells) + " up to its " +
                                 ordinal(*e.at_jackpot) + " jackpot" +
                                 (e.at_spin ? ", at spin " + std::to_string(*e.at_spin) : "")
                           : "ends with the dry spells " + list_of(e.last_dry_spells));
    // Kakuhen entries and chains are worded only behind a jackpot count; without one they do not
    // appear.
    if (e.jackpots) {
        std::string totals = "ends with " + plural(*e.jackpots, "jackpot", "jackpots");
        // The separator depends on whether chains follow, so that "and" stands only before the
        // last item: "503 jackpots, 300 kakuhen entries and 200 chains", but "503 jackpots and 300
        // kakuhen entries".
        if (e.kakuhen_entries)
            totals += (e.chains ? ", " : " and ") +
                      plural(*e.kakuhen_entries, "kakuhen entry", "kakuhen entries");
        if (e.chains) totals += " and " + plural(*e.chains, "chain", "chains");
        parts.push_back(totals);
    }
    // With last dry spells the spin is already in the first part, so the point gets a part of its
    // own only without them. A spin must come with a jackpot, which is read here unchecked.
    if (e.at_spin && e.last_dry_spells.empty())
        parts.push_back(at_end ? "ends with " + point
                               : "has its " + ordinal(*e.at_jackpot) + " jackpot at spin " +
                                     std::to_string(*e.at_spin));
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : " and ") + p;
    return out;
}

// Takes the same input under the same conditions as end_asked, but its parts are clauses joined by
// a Japanese comma, with no shared subject or verb.
std::string end_asked_japanese(const evening_end& e, bool at_end) {
    std::vector<std::string> parts;
    // The jackpot is named here only when it is not the evening's end; at the end, the clause on
    // the spin below gives the count instead.
    if (!e.last_dry_spells.empty())
        parts.push_back(e.at_jackpot && !at_end
                            ? std::to_string(*e.at_jackpot) + " 回目の大当りまでの最後のハマリが " +
                                  list_of(e.last_dry_spells)
                            : "最後のハマリが " + list_of(e.last_dry_spells));
    if (e.jackpots) {
        std::string totals = "大当り " + std::to_string(*e.jackpots) + " 回";
        if (e.kakuhen_entries) totals += "、確変突入 " + std::to_string(*e.kakuhen_entries) + " 回";
        if (e.chains) totals += "、連ちゃんシリーズ " + std::to_string(*e.chains) + " 回";
        parts.push_back(totals + "で終わる");
    }
    // Unlike in end_asked, the spin has its own clause even when dry spells are given, since the
    // first clause here does not mention it. The jackpot must be set whenever the spin is.
    if (e.at_spin)
        parts.push_back(at_end ? std::to_string(*e.at_spin) + " 回転で大当り " +
                                     std::to_string(*e.at_jackpot) + " 回で終わる"
                               : std::to_string(*e.at_jackpot) + " 回目の大当りが " +
                                     std::to_string(*e.at_spin) + " 回転目");
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "、") + p;
    return out;
}

}  // namespace

language survey_language() { return chosen; }
void choose_survey_language(language lang) { chosen = lang; }

// Any language other than Japanese gets the English text.
std::string survey_help_text(language lang) {
    return lang == language::japanese ? help_japanese : help_english;
}

// Both commands are built from the limits of the search, because a seed matches only for an
// evening played at those limits. The line ends with its own newline, unlike the texts in
// survey_says.
std::string found_line(const survey_options& o, std::int32_t seed, language lang) {
    return in(lang, "seed ", "乱数初期値 ") + std::to_string(seed) + ": " +
           replay_command(o.limits, seed) + "; " + rank_command(o.limits, seed) + "\n";
}

std::string found_count_text(const survey_options& o, std::size_t found, language lang) {
    // More than this many cannot be told apart by trying their evenings.
    constexpr std::size_t many = 10;
    // The count is set against the seeds surveyed, not against all seeds there are: 3 matches in
    // 0-65535 give "3 of the 65536 seeds match."
    const std::string n = std::to_string(found), of = std::to_string(o.seed_count());
    std::string text = lang == language::japanese
                           ? seeds_text(o, lang) + " のうち " + n + " 個が当てはまります。\n"
                           : n + " of the " + plural(o.seed_count(), "seed", "seeds") + " match.\n";
    // The general form would say "1 of the 1 seed match." for a single seed, so the whole sentence
    // is replaced, verb included.
    if (lang == language::english && o.seed_count() == 1) text = n + " of 1 seed matches.\n";
    // Exactly 10 matches still pass without the advice; 11 bring it.
    if (found > many)
        text += wrap(in(lang,
                        "Too many to tell the evening by: give more of what it showed (more dry "
                        "spells, its final statistics, where it ended).",
                        "多すぎて晩を決められません: 晩が示したものをもっと与えてください "
                        "(ハマリを増やす、統計、終わった所)。"),
                     line_width);
    return text;
}

// Returns one text or two: what was asked, then the hint on evenings stopped early when it
// applies. None ends with a newline.
std::vector<std::string> nothing_found_texts(const survey_options& o, language lang) {
    std::vector<std::string> texts;
    const bool japanese = lang == language::japanese;
    const evening_end& e = o.find_end;
    // Nothing was asked about the evening's end, so the first dry spells are the whole question
    // and the hint about where an evening stopped does not apply.
    if (!e.asked()) {
        const std::string spells = list_of(o.find);
        texts.push_back(
            japanese
                ? seeds_text(o, lang) + " に最初のハマリが " + spells + " の晩はありません"
                : "no run of " + seeds_text(o, lang) + " begins with the dry spells " + spells);
        return texts;
    }
    // Decides between "ends with 503 jackpots at spin 100000" and "has its 17th jackpot at spin
    // 1594": the same pair of numbers reads differently when it is where the limits end the
    // evening.
    const bool at_end = is_evening_end(o.limits, e);
    std::string asked = japanese ? end_asked_japanese(e, at_end) : end_asked(e, at_end);
    // First dry spells asked together with an end go in front, in the order of the evening, and
    // share the sentence's subject.
    if (!o.find.empty())
        asked = japanese ? "最初のハマリが " + list_of(o.find) + "、" + asked
                         : "begins with the dry spells " + list_of(o.find) + " and " + asked;
    // English runs on from the subject into the predicate in asked; Japanese puts the limits in
    // brackets and what was asked after a colon, as its clauses do not fit behind the subject.
    texts.push_back(japanese ? seeds_text(o, lang) + " の晩 (" + evening_limits(o.limits, lang) +
                                   ") に、次の晩はありません: " + asked
                             : "no evening of " + seeds_text(o, lang) + " " +
                                   evening_limits(o.limits, lang) + " " + asked);
    // The last dry spells or the totals place an evening only with where it ended.
    if (!e.at_spin)
        texts.push_back(
            japanese ? "制限の前に止めた晩は、止めた所でしか決まりません: 統計か表形式の最後の行の"
                       "回転数を --spins に、または -m -i の一覧の行から --find-at J/S を。"
                       "それのない一覧では晩は決まりません"
                     : "an evening stopped before its limit is placed only by where it stopped: "
                       "--spins with the spins of its final statistics or of a table's closing "
                       "row, or --find-at J/S from a list's line with -m -i; a list without "
                       "them cannot place it");
    return texts;
}

namespace survey_says {

// what comes first in both languages, so a file name gives "rows.csv: write failed".
std::string write_failed(const std::string& what, language lang) {
    return what + in(lang, ": write failed", ": 書き込めませんでした");
}

std::string also_standard(const std::string& name, bool output, language lang) {
    if (lang == language::japanese)
        return name + " は標準" + (output ? "出力" : "エラー出力") + "でもあります";
    return name + " is also standard " + (output ? "output" : "error");
}

// Japanese names the total before the runs made, the reverse of the English, so the two numbers
// change places between the branches.
std::string stopped_after(std::int32_t runs, std::int32_t seeds, language lang) {
    if (lang == language::japanese)
        return std::to_string(seeds) + " 晩のうち乱数初期値の順に " + std::to_string(runs) +
               " 晩で止めました";
    return "stopped after " + std::to_string(runs) + " of " + std::to_string(seeds) +
           " runs in seed order";
}

std::string out_of_memory(language lang) { return in(lang, "out of memory", "メモリが足りません"); }

// The flag only picks the reason; both messages say that the runs are made whole instead.
std::string path_given_up(bool short_of_memory, language lang) {
    if (short_of_memory)
        return in(lang, "no memory for the shared path: every run is made whole instead",
                  "晩が共有する道筋のためのメモリが足りません: 代わりに晩を 1 つずつ打ちます");
    return in(lang,
              "the shared path does not close at these limits: every run is made whole instead",
              "この制限では晩が共有する道筋が閉じません: 代わりに晩を 1 つずつ打ちます");
}

// asked tells a number given by the user from one the program chose: had 3 and wanted 8 give "only
// 3 of the 8 threads asked for could be had", or "chosen" in place of "asked for".
std::string short_of_threads(int had, int wanted, bool asked, language lang) {
    const std::string n = std::to_string(had), of = std::to_string(wanted);
    if (lang == language::japanese)
        return std::string(asked ? "指定された " : "選んだ ") + of + " スレッドのうち " + n +
               " スレッドしか使えません: 晩はそれを分け合います";
    return "only " + n + " of the " + of + " threads " + (asked ? "asked for" : "chosen") +
           " could be had: the runs share them";
}

std::string theory_stopped(bool alone, language lang) {
    if (alone)
        return in(lang, "stopped before the theory was worked out: the figures without it show -",
                  "理論を求め終える前に止めました: 求められなかった値は - です");
    return in(lang, "stopped before the theory was worked out: the summary has none",
              "理論を求め終える前に止めました: まとめには理論の値がありません");
}

// Begins with a space because it is a tail to be put directly behind another message.
std::string see_help(language lang) {
    return in(lang, " (see zetpa-survey --help)", " (zetpa-survey --help を参照)");
}

}  // namespace survey_says
}  // namespace zetpa
