/*
 * Turns a command line into a filled survey_options, or into one line that tells why it makes no
 * survey, and turns limits and a seed back into commands. read_survey_options walks the arguments
 * in order and hands each option that has a value to the reader, which checks the value and stores
 * it straight into the result. The first error ends the walk and its text is kept. Rules between
 * options wait until the walk is over, since options may come in any order. The two command
 * writers share one rule for when the spin limit must be spelled out.
 */
#include "survey_cli/survey_options.h"

#include <limits>
#include <string>

namespace zetpa {

// Signs, blanks and an empty text are refused, but leading zeros pass: "007" reads as 7.
std::optional<std::int32_t> read_strict_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so that the value is at most 2147483647 before the next
        // multiplication and the 64-bit sum cannot overflow, however long the text is.
        if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::string quoted(std::string_view argument) {
    std::string q = "'";
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, out of the control range: where char is
    // signed they are negative and would each turn into '?'.
    for (char c : argument) q += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return q + "'";
}

namespace {

// The upper bound for options without a narrower one. It is also the largest number
// read_strict_number returns, so with this bound a larger value is reported as no whole number,
// not as out of range.
constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();

// Writes into the caller's options through a reference, so they must outlive it. An empty `error`
// means that nothing was refused so far; once it is set, the options may be only partly filled.
struct reader {
    survey_options& o;
    language lang;
    std::string error;
    // These flags record that an option was given, which its value cannot show: --spins 100000
    // equals the default, yet beside --jackpots it must be kept, and --seeds 0-65535 equals the
    // default, yet --theory refuses it.
    bool spins_given = false;
    bool jackpots_given = false;
    bool seeds_given = false;

    std::string words(const char* english, const char* japanese) const {
        return in(lang, english, japanese);
    }

    // Keeps the first error: a later call leaves the text as it is.
    void fail(std::string_view option, std::string_view value, std::string_view why) {
        if (error.empty())
            error = std::string(option) + " " + quoted(value) + ": " + std::string(why);
    }

    std::string range(std::int64_t lowest, std::int64_t highest) const {
        const std::string a = std::to_string(lowest), b = std::to_string(highest);
        return lang == language::japanese ? a + " から " + b : "from " + a + " to " + b;
    }

    // Fails in two ways: for --rank, "x" is not a whole number from 0 to 65535, while "65536"
    // reads well and then must be from 0 to 65535. The error is already recorded when this returns
    // nothing, so callers just return.
    std::optional<std::int32_t> number(std::string_view option, std::string_view value,
                                       std::int32_t lowest, std::int32_t highest) {
        // Both messages give the option's own range, whatever the reader could take.
        std::optional<std::int32_t> n = read_strict_number(value);
        if (!n) {
            fail(option, value,
                 lang == language::japanese ? range(lowest, highest) + " までの整数ではありません"
                                            : "not a whole number " + range(lowest, highest));
            return std::nullopt;
        }
        if (*n < lowest || *n > highest) {
            fail(option, value,
                 lang == language::japanese ? range(lowest, highest) + " まででなければなりません"
                                            : "must be " + range(lowest, highest));
            return std::nullopt;
        }
        return n;
    }

    // Numbers separated by `separator`, each from `lowest` on; none when one is not.
    std::optional<std::vector<std::int64_t>> numbers(std::string_view option,
                                                     std::string_view value, char separator,
                                                     std::int32_t lowest) {
        std::vector<std::int64_t> out;
        for (;;) {
            // For "175,12,8" the rounds read 175, 12 and 8. In the last one `at` is npos and
            // substr takes the whole rest. An empty piece, as in "1,,2" or after the comma of
            // "3,", reaches number() and is refused there, with only that piece quoted.
            std::size_t at = value.find(separator);
            auto n = number(option, value.substr(0, at), lowest, most);
            if (!n) return std::nullopt;
            out.push_back(*n);
            if (at == std::string_view::npos) return out;
            value.remove_prefix(at + 1);
        }
    }

    void seeds(std::string_view value) {
        // "10-20" gives 10 and 20; "7" has no dash and serves as both ends. A leading dash leaves
        // the first part empty and a trailing one the last, so "-5" and "1-" are refused below, as
        // is "1-2-3", whose last part is "2-3".
        std::size_t dash = value.find('-');
        std::string_view first = value.substr(0, dash);
        std::string_view last = dash == std::string_view::npos ? first : value.substr(dash + 1);
        std::optional<std::int32_t> a = read_strict_number(first), b = read_strict_number(last);
        // Only the upper bound needs a test, as read_strict_number returns no negative number.
        if (!a || !b || *a > highest_seed || *b > highest_seed)
            return fail("--seeds", value,
                        lang == language::japanese
                            ? "0 から " + std::to_string(highest_seed) +
                                  " までの乱数初期値でも、その範囲 A-B でもありません"
                            : "not a seed or a range A-B of seeds from 0 to " +
                                  std::to_string(highest_seed));
        // Keeps seed_count() at 1 or more; equal ends, as in "5-5", are one seed.
        if (*a > *b)
            return fail("--seeds", value,
                        words("the first seed is above the last",
                              "最初の乱数初期値が最後のものより大きくなっています"));
        // Both ends are stored together and only after the checks, so a later --seeds replaces the
        // whole range of an earlier one.
        o.first_seed = *a;
        o.last_seed = *b;
    }

    // J[,K[,C]]: the final statistics' jackpots, kakuhen entries and chains.
    void totals(std::string_view value) {
        std::optional<std::vector<std::int64_t>> n = numbers("--find-totals", value, ',', 0);
        if (!n) return;
        if (n->size() > 3)
            return fail("--find-totals", value,
                        words("at most three numbers: jackpots, kakuhen entries, chains",
                              "数は 3 つまで: 大当り回数、確変突入数、連ちゃんシリーズ数"));
        // Each kakuhen entry is a jackpot, and each chain begins with one.
        for (std::size_t i = 1; i < n->size(); ++i)
            if ((*n)[i] > (*n)[i - 1])
                return fail("--find-totals", value,
                            words("each number is at most the one before it: a chain begins "
                                  "with a kakuhen entry, which is a jackpot",
                                  "どの数も前の数以下です: 連ちゃんは確変突入で始まり、確変突入は"
                                  "大当りです"));
        // numbers() returns at least one number when it succeeds, so the first element exists; the
        // other two depend on how many were given.
        o.find_end.jackpots = (*n)[0];
        if (n->size() > 1) o.find_end.kakuhen_entries = (*n)[1];
        if (n->size() > 2) o.find_end.chains = (*n)[2];
    }

    // J or J/S: the evening's J-th jackpot, which came at spin S.
    void point(std::string_view value) {
        // "17/3000" asks for jackpot 17 at spin 3000; "17" alone leaves the spin open, which
        // end_error() accepts only together with --find-end.
        std::size_t slash = value.find('/');
        auto j = number("--find-at", value.substr(0, slash), 1, most);
        if (!j) return;
        o.find_end.at_jackpot = *j;
        // Clears the spin of an earlier --find-at, so that "3/100" followed by "5" does not ask
        // for jackpot 5 at spin 100.
        o.find_end.at_spin.reset();
        if (slash == std::string_view::npos) return;
        auto spin = number("--find-at", value.substr(slash + 1), 1, most);
        if (!spin) return;
        // Equal numbers pass: "3/3" means that each of the first three spins was a jackpot.
        if (*spin < *j)
            return fail(
                "--find-at", value,
                words("the spin comes before the jackpot: each jackpot takes a spin",
                      "大当りより回転が少なくなっています: 大当りは 1 回ごとに 1 回転です"));
        o.find_end.at_spin = *spin;
    }

    // Stores one option's value. The names here must match the list in takes_value(): a name that
    // stands only there would be accepted and then ignored, since no branch reports an unknown
    // option. A repeated single-valued option overwrites the earlier value.
    void take(std::string_view option, std::string_view value) {
        if (option == "--spins") {
            // 0 is allowed and means no spin limit; check_whole() then insists on a jackpot limit.
            std::optional<std::int32_t> n = number(option, value, 0, most);
            if (!n) return;
            o.limits.spin_limit = *n;
            spins_given = true;
        } else if (option == "--jackpots") {
            // Starts at 1, because a jackpot limit below 1 stands for none in the checks below.
            std::optional<std::int32_t> n = number(option, value, 1, most);
            if (!n) return;
            o.limits.jackpot_limit = *n;
            jackpots_given = true;
        } else if (option == "--seeds") {
            seeds(value);
            seeds_given = true;
        } else if (option == "--threads") {
            if (auto n = number(option, value, 1, most)) o.threads = *n;
        } else if (option == "--csv") {
            if (value.empty())
                return fail(option, value,
                            words("needs a file name, or - for standard output",
                                  "ファイル名か、標準出力なら - が要ります"));
            o.csv = std::string(value);
        } else if (option == "--rank") {
            if (auto n = number(option, value, 0, highest_seed)) o.rank_seed = *n;
        } else if (option == "--find") {
            if (auto n = numbers(option, value, ',', 1)) o.find = *n;
        } else if (option == "--find-end") {
            if (auto n = numbers(option, value, ',', 1)) o.find_end.last_dry_spells = *n;
        } else if (option == "--find-totals") {
            totals(value);
        } else if (option == "--find-at") {
            point(value);
        } else if (option == "--method") {
            // The comparison is exact, so "Path" is refused. The default, by_limits, has no name
            // here and holds only while --method is absent.
            if (value == "direct")
                o.method = survey_method::direct;
            else if (value == "path")
                o.method = survey_method::shared_path;
            else
                fail(option, value, words("must be direct or path", "direct か path です"));
        }
    }

    // The search that the options ask for, by its first option's name.
    std::string search_option() const {
        // Tests in a fixed order, not that of the command line, so --find is named even when
        // --find-at came first. The last return relies on the caller having checked searches().
        if (!o.find.empty()) return "--find";
        if (!o.find_end.last_dry_spells.empty()) return "--find-end";
        if (o.find_end.jackpots) return "--find-totals";
        return "--find-at";
    }

    // What an evening's end asked for must place it on its cycle and fit its limits.
    std::string end_error() const {
        // Returns the message, or an empty string when the end asked for is acceptable. Must run
        // after check_whole() has settled the spin limit, which is compared below.
        const evening_end& e = o.find_end;
        if (!e.asked()) return {};
        if (e.at_jackpot && e.jackpots)
            return words(
                "--find-totals and --find-at: the totals are the evening's end, the "
                "point is one of its jackpots; give one",
                "--find-totals と --find-at: 合計は晩の終わり、点は途中の大当りです。"
                "どちらか一方を");
        if (e.at_jackpot && !e.at_spin && e.last_dry_spells.empty())
            return words(
                "--find-at with a jackpot alone places no evening: give its spin "
                "(J/S) or --find-end",
                "大当りだけの --find-at では晩が決まりません: 回転 (J/S) か "
                "--find-end を");
        const run_limits& l = o.limits;
        // Without the first test on the limit, its default of -1 would put each jackpot asked for
        // after the last one.
        if (e.at_jackpot && l.jackpot_limit >= 1 && *e.at_jackpot > l.jackpot_limit)
            return words("--find-at: the jackpot comes after the evening's last (--jackpots)",
                         "--find-at: 大当りが晩の最後 (--jackpots) より後です");
        // A spin limit of 0 is no limit: "--jackpots 12 --find-at 5/200000" passes, while without
        // --jackpots the default of 100000 spins refuses it.
        if (e.at_spin && l.spin_limit > 0 && *e.at_spin > l.spin_limit)
            return words("--find-at: the spin comes after the evening's last (--spins)",
                         "--find-at: 回転が晩の最後 (--spins) より後です");
        if (e.at_jackpot && o.csv)
            return words(
                "--csv writes the rows at the evening's limits, which --find-at "
                "changes",
                "--csv は晩の制限での行を書きますが、--find-at はその制限を変えます");
        return {};
    }

    // The rules that no single option breaks.
    void check_whole() {
        // An error from a single option stands; checking half-read options could only hide it.
        if (!error.empty()) return;
        // --jackpots alone drops the spin limit, as zetpa's -w does.
        if (jackpots_given && !spins_given) o.limits.spin_limit = 0;
        // The chain below reports one error, so its order decides which: "--theory --spins 0" is
        // told about the missing limit, not about --theory.
        const std::string search = o.searches() ? search_option() : "";
        if (o.limits.spin_limit == 0 && o.limits.jackpot_limit < 1)
            error = words("--spins 0 without --jackpots: no limit would end the runs",
                          "--jackpots なしの --spins 0: 晩を終わらせる制限がありません");
        else if (o.csv_on_standard_output() && o.searches())
            error = lang == language::japanese
                        ? "--csv - と " + search + " はどちらも標準出力に書きます"
                        : "--csv - and " + search + " both write to standard output";
        else if (o.csv_on_standard_output() && o.rank_seed)
            error = words("--rank adds to the summary, which --csv - replaces",
                          "--rank は要約に加わりますが、--csv - は要約の代わりに書きます");
        else if (o.searches() && o.rank_seed)
            error = lang == language::japanese
                        ? "--rank は要約に加わりますが、" + search + " は要約の代わりに書きます"
                        : "--rank adds to the summary, which " + search + " replaces";
        else if (o.theory && (seeds_given || o.rank_seed || o.csv || o.searches()))
            error = theory_error(seeds_given   ? "--seeds"
                                 : o.rank_seed ? "--rank"
                                 : o.csv       ? "--csv"
                                               : search);
        else
            error = end_error();
    }

    // Receives the one option that check_whole() picked, in the order --seeds, --rank, --csv,
    // search, even if several clash with --theory.
    std::string theory_error(const std::string& option) const {
        return lang == language::japanese
                   ? "--theory は晩を打たないので " + option + " はとりません"
                   : "--theory makes no run, so it takes no " + option;
    }
};

// Matches whole names only, so an abbreviation such as "--spin" is an unknown option.
bool takes_value(std::string_view option) {
    for (std::string_view o : {"--spins", "--jackpots", "--seeds", "--threads", "--csv", "--rank",
                               "--find", "--find-end", "--find-totals", "--find-at", "--method"})
        if (option == o) return true;
    return false;
}

}  // namespace

// The caller must look at `error` before using the options, as those read before the refusal are
// already stored.
survey_command_line read_survey_options(std::span<const char* const> arguments, language lang) {
    survey_command_line cl;
    reader r{cl.options, lang, {}};
    // --help and --version are answered as soon as they are read, as GNU tools answer
    // them: what comes after is not looked at, and the rules of the whole line do not
    // apply, so that --help added to a refused command line shows the help.
    for (std::size_t i = 0; i < arguments.size() && r.error.empty(); ++i) {
        std::string_view argument = arguments[i];
        // Splits at the first '=', so "--csv=a=b" names the file "a=b". Without one, substr takes
        // the whole argument as the option.
        std::size_t equals = argument.find('=');
        std::string_view option = argument.substr(0, equals);
        // Compares the whole argument, so "--help=x" is no request for help and ends as an unknown
        // option.
        if (argument == "--help" || argument == "--version") {
            (argument == "--help" ? cl.options.help : cl.options.version) = true;
            return cl;
        } else if (argument == "--theory") {
            cl.options.theory = true;
        } else if (!takes_value(option)) {
            r.error = (argument.starts_with("-") ? r.words("unknown option ", "不明なオプション ")
                                                 : r.words("unexpected argument ", "余分な引数 ")) +
                      quoted(argument);
        } else if (equals != std::string_view::npos) {
            // "--spins=" passes an empty value on, which take() refuses as a value; only a missing
            // one reaches the last branch.
            r.take(option, argument.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
            // Takes the next argument whatever it looks like, which "--csv -" needs. So in
            // "--spins --help" the second word is a bad number and no help is shown.
            r.take(option, arguments[++i]);
        } else {
            r.error = lang == language::japanese
                          ? "オプション " + quoted(option) + " には値が要ります"
                          : "option " + quoted(option) + " needs a value";
        }
    }
    // May run after an error too, as it then returns at once. For a good line it also drops the
    // spin limit where --jackpots stands alone, so it must precede the return.
    r.check_whole();
    cl.error = r.error;
    return cl;
}

namespace {

// Whether a command at these limits names the spin limit: the default needs no name, but
// -w and --jackpots drop the spin limit, so with a jackpot limit any spin limit is named.
bool names_spin_limit(const run_limits& limits) {
    // With limits written as spins and jackpots, 100000 and -1 need no name, 5000 and -1 do, and
    // so do 100000 and 12; 0 and 12 have no spin limit to name.
    bool spins_default = limits.jackpot_limit < 1 && limits.spin_limit == default_spin_limit;
    return limits.spin_limit > 0 && !spins_default;
}

}  // namespace

// Gives a line that read_survey_options takes back as the same limits and rank seed: 5000 spins,
// 12 jackpots and seed 0 become "zetpa-survey --jackpots 12 --spins 5000 --rank 0".
std::string rank_command(const run_limits& limits, std::int32_t seed) {
    std::string command = "zetpa-survey";
    if (limits.jackpot_limit >= 1) command += " --jackpots " + std::to_string(limits.jackpot_limit);
    if (names_spin_limit(limits)) command += " --spins " + std::to_string(limits.spin_limit);
    return command + " --rank " + std::to_string(seed);
}

std::string replay_command(const run_limits& limits, std::int32_t seed) {
    std::string command = "zetpa -s" + std::to_string(seed);
    // -w drops the spin limit; an -n after it sets it again.
    if (limits.jackpot_limit >= 1) command += " -w" + std::to_string(limits.jackpot_limit);
    if (names_spin_limit(limits)) command += " -n" + std::to_string(limits.spin_limit);
    return command;
}

}  // namespace zetpa
