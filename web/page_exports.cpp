// What the page asks of the module besides zetpa's own main: the command line read by
// zetpa's own rules, and the survey's rows, search and summary. Each result is text in a
// buffer that stays valid until the next call.
//
// The survey's rows travel between the page's workers as records (summary/csv.h), which
// the page only joins in seed order and hands back: it never reads one. What it shows it
// asks for: the summary's table as JSON, the values of a figure for its charts, the CSV
// file, the summary's text.

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "sim/spin_scan.h"
#include "summary/csv.h"
#include "summary/summary.h"
#include "summary/table_json.h"
#include "summary/verdict.h"
#include "survey/seed_run.h"
#include "survey_cli/evening_end.h"
#include "survey_cli/survey_options.h"
#include "survey_cli/survey_texts.h"
#include "theory/theory.h"

using namespace zetpa;

namespace {

std::string result;

const char* give(std::string text) {
    result = std::move(text);
    return result.c_str();
}

void append_json_string(std::string& out, const std::string& text) { out += json_string(text); }

void append_field(std::string& out, const char* name, long long value) {
    out += '"';
    out += name;
    out += "\":" + std::to_string(value) + ",";
}

run_limits limits_of(std::int32_t spin_limit, std::int32_t jackpot_limit) {
    return {spin_limit, jackpot_limit};
}

// The theory at `limits`, worked out once for the limits of the latest call; none for
// limits that end no run, or a run at its first spin (a jackpot limit of 0), which the
// survey's theory leaves out.
const survey_theory* theory_for(const run_limits& limits) {
    static std::optional<std::pair<run_limits, survey_theory>> cached;
    if (limits.spin_limit <= 0 && limits.jackpot_limit < 1) return nullptr;
    if (!cached || cached->first.spin_limit != limits.spin_limit ||
        cached->first.jackpot_limit != limits.jackpot_limit)
        cached.emplace(limits, theory_at(limits));
    return &cached->second;
}

// The survey of the rows in `records` (in seed order, from the first seed on) out of
// `seeds_asked`, with `ranked_seed`'s standings when it is 0 or more: the table and what
// it is made of.
struct page_survey {
    std::vector<seed_row> rows;
    std::optional<seed_row> ranked;
    const survey_theory* theory = nullptr;
    survey_table table;
};

// The rows of `records`: the page hands the same records to several calls at the end of a
// survey (the table, the CSV, the summary, each chart's values), and they are read once,
// for the latest records. `generation` counts the records read.
const std::vector<seed_row>& rows_of(const char* records, std::uint64_t* generation = nullptr) {
    static std::string text;
    static std::vector<seed_row> rows;
    static std::uint64_t read = 0;
    if (read == 0 || text != records) {
        rows = read_row_records(records);
        text = records;
        ++read;
    }
    if (generation) *generation = read;
    return rows;
}

// The survey of the latest records at the latest limits and ranked seed, worked out once:
// a table of 65536 rows takes tens of milliseconds, and the page asks for it, its summary
// and its verdict in turn.
const page_survey& survey_of(const char* records, std::int32_t spin_limit,
                             std::int32_t jackpot_limit, std::int32_t seeds_asked,
                             std::int32_t ranked_seed) {
    static page_survey s;
    static std::optional<std::array<std::int64_t, 5>> made_for;
    std::uint64_t generation = 0;
    const std::vector<seed_row>& rows = rows_of(records, &generation);
    const std::array<std::int64_t, 5> key{static_cast<std::int64_t>(generation), spin_limit,
                                          jackpot_limit, seeds_asked, ranked_seed};
    run_limits limits = limits_of(spin_limit, jackpot_limit);
    if (made_for == key) {
        // The theory's own cache may have held other limits since.
        s.theory = theory_for(limits);
        return s;
    }
    made_for.reset();
    s = page_survey();
    s.rows = rows;
    // The ranked seed's row is among the rows when the survey reached it: its run made
    // again would cost as much as one of them, at a long limit a good part of a second.
    if (ranked_seed >= 0 && !s.rows.empty()) {
        const auto at = static_cast<std::size_t>(ranked_seed - s.rows.front().seed);
        s.ranked = ranked_seed >= s.rows.front().seed && at < s.rows.size()
                       ? s.rows[at]
                       : survey_seed(limits, ranked_seed);
    }
    auto done = static_cast<std::int32_t>(s.rows.size());
    survey_heading heading{limits, s.rows.empty() ? 0 : s.rows.front().seed, seeds_asked,
                           done < seeds_asked};
    s.theory = theory_for(limits);
    s.table = table_of(heading, s.rows, s.ranked, s.theory);
    made_for = key;
    return s;
}

// The figure of a key such as "longest_dry_spell"; none for another word.
std::optional<figure> figure_of_key(const char* key) {
    for (figure f : all_figures)
        if (figure_key(f) == key) return f;
    return std::nullopt;
}

double theory_share(std::optional<figure> f, std::int32_t spin_limit, std::int32_t jackpot_limit,
                    double low, double high) {
    const survey_theory* theory = theory_for(limits_of(spin_limit, jackpot_limit));
    if (!theory || !f || !(*theory)[*f].law) return -1;
    return law_share(*(*theory)[*f].law, low, high);
}

std::span<const char* const> arguments_of(int argc, const char* const* argv) {
    return {argv, static_cast<std::size_t>(argc)};
}

// The options of a zetpa-survey command line, read as zetpa-survey reads them, its
// messages in `lang` ("ja" or "en").
survey_command_line survey_options_of(int argc, const char* const* argv, const char* lang) {
    return read_survey_options(arguments_of(argc, argv), language_of_locale(lang));
}

std::string error_json(const std::string& error) {
    return error.empty() ? "null" : json_string(error);
}

}  // namespace

extern "C" {

/// The command line read as zetpa reads it, as JSON; `clock_seed` stands for the clock.
EMSCRIPTEN_KEEPALIVE const char* zetpa_read_command_line(int argc, const char* const* argv,
                                                         std::int32_t clock_seed) {
    std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
    command_line cl = read_command_line(arguments, clock_seed);
    std::string out = "{";
    append_field(out, "spins", cl.limits.spin_limit);
    append_field(out, "jackpots", cl.limits.jackpot_limit);
    append_field(out, "seed", cl.seed);
    append_field(out, "plain", cl.plain);
    append_field(out, "info", cl.info_file_openings);
    append_field(out, "unknown", cl.unknown_option);
    append_field(out, "count", cl.layout.show_count);
    append_field(out, "average", cl.layout.show_average);
    append_field(out, "brief", cl.layout.brief);
    append_field(out, "report", cl.layout.report);
    append_field(out, "table", cl.layout.table);
    out += "\"log\":";
    if (cl.log_file)
        append_json_string(out, *cl.log_file);
    else
        out += "null";
    out += "}";
    return give(std::move(out));
}

/// The name of the scan path that this module's runs are made on.
EMSCRIPTEN_KEEPALIVE const char* zetpa_scan_path() { return chosen_scan_path().name; }

/// The CSV header line of zetpa-survey --csv.
EMSCRIPTEN_KEEPALIVE const char* zetpa_csv_header() { return give(csv_header()); }

/// The rows of `count` seeds from `first_seed` on, at zetpa's limits, as records: the page
/// joins them in seed order and passes them back to the calls below.
EMSCRIPTEN_KEEPALIVE const char* zetpa_survey_rows(std::int32_t spin_limit,
                                                   std::int32_t jackpot_limit,
                                                   std::int32_t first_seed, std::int32_t count) {
    run_limits limits = limits_of(spin_limit, jackpot_limit);
    std::string out;
    for (std::int32_t seed = first_seed; seed < first_seed + count; ++seed)
        out += row_record(survey_seed(limits, seed));
    return give(std::move(out));
}

/// The CSV file of zetpa-survey --csv for the rows in `records`, its header first.
EMSCRIPTEN_KEEPALIVE const char* zetpa_survey_csv(const char* records) {
    // From the rows as read for the table, rather than read again.
    std::string csv = csv_header();
    for (const seed_row& row : rows_of(records)) csv += csv_row(row);
    return give(std::move(csv));
}

/// The summary's table of the rows in `records` as JSON (summary/table_json.h): the
/// heading, the overlap, and per figure its spread, percentiles, the ranked seed's
/// standing when `ranked_seed` is 0 or more, and the theory's counterpart.
EMSCRIPTEN_KEEPALIVE const char* zetpa_survey_table(const char* records, std::int32_t spin_limit,
                                                    std::int32_t jackpot_limit,
                                                    std::int32_t seeds_asked,
                                                    std::int32_t ranked_seed) {
    return give(
        table_json(survey_of(records, spin_limit, jackpot_limit, seeds_asked, ranked_seed).table));
}

/// The values of the figure named `key` (as in the table's "key") of the rows in
/// `records`, in seed order, as a JSON array; null for a run without it, and for the
/// whole answer when the key names no figure.
EMSCRIPTEN_KEEPALIVE const char* zetpa_survey_values(const char* records, const char* key) {
    std::optional<figure> f = figure_of_key(key);
    if (!f) return give("null");
    return give(figure_values_json(rows_of(records), *f));
}

/// zetpa-survey's summary of the rows in `records`, as its text in lines of `width`
/// columns, with `ranked_seed`'s standings when it is 0 or more.
EMSCRIPTEN_KEEPALIVE const char* zetpa_survey_summary(const char* records, std::int32_t spin_limit,
                                                      std::int32_t jackpot_limit,
                                                      std::int32_t seeds_asked,
                                                      std::int32_t ranked_seed, int width) {
    const page_survey& s = survey_of(records, spin_limit, jackpot_limit, seeds_asked, ranked_seed);
    return give(summary_text(s.table, s.rows, width, s.ranked,
                             s.theory ? chances_of(*s.theory) : histogram_chances{}));
}

/// As zetpa_survey_summary, in `lang` ("ja" or "en"), as zetpa-survey writes it where the
/// locale asks for that language.
EMSCRIPTEN_KEEPALIVE const char* zetpa_survey_summary_in(
    const char* records, std::int32_t spin_limit, std::int32_t jackpot_limit,
    std::int32_t seeds_asked, std::int32_t ranked_seed, int width, const char* lang) {
    const page_survey& s = survey_of(records, spin_limit, jackpot_limit, seeds_asked, ranked_seed);
    return give(summary_text(s.table, s.rows, width, s.ranked,
                             s.theory ? chances_of(*s.theory) : histogram_chances{},
                             language_of_locale(lang)));
}

/// The verdict on `ranked_seed`'s evening among the rows in `records`, as JSON with its
/// words in `lang` (summary/table_json.h, verdict_json); null without a run or a seed.
EMSCRIPTEN_KEEPALIVE const char* zetpa_survey_verdict(const char* records, std::int32_t spin_limit,
                                                      std::int32_t jackpot_limit,
                                                      std::int32_t seeds_asked,
                                                      std::int32_t ranked_seed, const char* lang) {
    const page_survey& s = survey_of(records, spin_limit, jackpot_limit, seeds_asked, ranked_seed);
    if (!s.table.ranked_seed || s.table.runs == 0) return give("null");
    return give(verdict_json(verdict_of(s.table), language_of_locale(lang)));
}

/// A zetpa-survey command line (the arguments after its name) read as zetpa-survey reads
/// it: {"error": null} or the one-line reason it refuses them, in `lang`.
EMSCRIPTEN_KEEPALIVE const char* zetpa_survey_options(int argc, const char* const* argv,
                                                      const char* lang) {
    return give("{\"error\":" + error_json(survey_options_of(argc, argv, lang).error) + "}");
}

/// The seeds among `count` from `first_seed` on (and among the command line's --seeds)
/// whose evenings match what a zetpa-survey command line with --find, --find-end,
/// --find-totals or --find-at asks, as zetpa-survey finds them: {"error": null or the
/// reason, "found": [{"seed", "line" (zetpa-survey's line for it, in `lang`), "replay",
/// "rank"}]}.
EMSCRIPTEN_KEEPALIVE const char* zetpa_find_evenings(int argc, const char* const* argv,
                                                     std::int32_t first_seed, std::int32_t count,
                                                     const char* lang) {
    survey_command_line cl = survey_options_of(argc, argv, lang);
    std::string out = "{\"error\":" + error_json(cl.error) + ",\"found\":[";
    const survey_options& o = cl.options;
    if (cl.error.empty() && o.searches()) {
        const run_limits limits = o.find_end.asked() ? end_search_limits(o.limits, o.find_end)
                                                     : opening_limits(o.limits, o.find.size());
        const row_source rows = [](const run_limits& l, std::int32_t seed) {
            return survey_seed(l, seed);
        };
        bool first = true;
        const std::int32_t from = std::max(first_seed, o.first_seed);
        const std::int32_t to = std::min(first_seed + count - 1, o.last_seed);
        for (std::int32_t seed = from; seed <= to; ++seed) {
            seed_row row = survey_seed(limits, seed, o.find);
            if (!o.find.empty() && !row.begins_as_asked) continue;
            if (o.find_end.asked() && !ends_as_asked(row, limits, o.find_end, rows)) continue;
            out += first ? "" : ",";
            first = false;
            std::string line = found_line(o, seed, language_of_locale(lang));
            line.pop_back();
            out += "{\"seed\":" + std::to_string(seed) + ",\"line\":" + json_string(line) +
                   ",\"replay\":" + json_string(replay_command(o.limits, seed)) +
                   ",\"rank\":" + json_string(rank_command(o.limits, seed)) + "}";
        }
    }
    return give(out + "]}");
}

/// What zetpa-survey says after a search of that command line found `found` seeds, in
/// `lang`: {"count": its last line (null when none was found), "nothing": the messages it
/// writes when none was}.
EMSCRIPTEN_KEEPALIVE const char* zetpa_find_answer(int argc, const char* const* argv,
                                                   std::int32_t found, const char* lang) {
    survey_command_line cl = survey_options_of(argc, argv, lang);
    const language l = language_of_locale(lang);
    std::string out = "{\"count\":";
    if (found > 0) {
        std::string count = found_count_text(cl.options, static_cast<std::size_t>(found), l);
        count.pop_back();
        out += json_string(count);
    } else {
        out += "null";
    }
    out += ",\"nothing\":[";
    if (found == 0 && cl.error.empty() && cl.options.searches()) {
        std::vector<std::string> texts = nothing_found_texts(cl.options, l);
        for (std::size_t i = 0; i < texts.size(); ++i)
            out += (i ? "," : "") + json_string("zetpa-survey: " + texts[i]);
    }
    return give(out + "]}");
}

/// The chance that a truly random machine's run at the limits has a value of the figure
/// named `key` from `low` to `high`; -1 where the theory has no law.
EMSCRIPTEN_KEEPALIVE double zetpa_theory_share_of(const char* key, std::int32_t spin_limit,
                                                  std::int32_t jackpot_limit, double low,
                                                  double high) {
    return theory_share(figure_of_key(key), spin_limit, jackpot_limit, low, high);
}

/// As zetpa_theory_share_of, the figure given by its place in the summary's order: kept
/// until the page asks by key.
EMSCRIPTEN_KEEPALIVE double zetpa_theory_share(int which, std::int32_t spin_limit,
                                               std::int32_t jackpot_limit, double low,
                                               double high) {
    if (which < 0 || which >= static_cast<int>(all_figures.size())) return -1;
    return theory_share(all_figures[static_cast<std::size_t>(which)], spin_limit, jackpot_limit,
                        low, high);
}

}  // extern "C"
