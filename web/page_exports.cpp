// What the page asks of the module besides zetpa's own main: the command line read by
// zetpa's own rules, and the survey's rows, search and summary. Each result is text in a
// buffer that stays valid until the next call.
//
// The survey's rows travel from the page's workers as bytes, with their CSV lines beside
// them (web/rows_made.h); the page puts each worker's rows into its own instance, which
// keeps them by seed, and never reads one. What it shows it asks for: the summary's table
// as JSON, the values of a figure for its charts, the summary's text. The theory's parts
// are worked out in the workers too, and travel as bytes.

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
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
#include "web/rows_made.h"

using namespace zetpa;

namespace {

std::string result;

const char* give(std::string text) {
    result = std::move(text);
    return result.c_str();
}

constexpr std::int32_t page_seeds = 65536;  // the page surveys seeds 0 to 65535

// The rows made last and their CSV lines (rows_made.h).
struct rows_and_csv {
    std::vector<seed_row> rows;
    std::string csv;
};
rows_and_csv made;

void append_json_string(std::string& out, const std::string& text) { out += json_string(text); }

void append_field(std::string& out, const char* name, long long value) {
    out += '"';
    out += name;
    out += "\":" + std::to_string(value) + ",";
}

run_limits limits_of(std::int32_t spin_limit, std::int32_t jackpot_limit) {
    return {spin_limit, jackpot_limit};
}

// The theory at the limits of the latest call, part by part: each part worked out in a
// worker and put in here (zetpa_theory_put), or worked out here when it is asked for and
// has not come. None for limits that end no run, or a run at its first spin (a jackpot
// limit of 0), which the survey's theory leaves out.
struct theory_of_limits {
    run_limits limits;
    survey_theory theory;
    std::array<bool, all_theory_parts.size()> had{};
};

bool has_theory(const run_limits& limits) {
    return limits.spin_limit > 0 || limits.jackpot_limit >= 1;
}

theory_of_limits& theory_kept(const run_limits& limits) {
    static std::optional<theory_of_limits> kept;
    if (!kept || kept->limits.spin_limit != limits.spin_limit ||
        kept->limits.jackpot_limit != limits.jackpot_limit)
        kept.emplace().limits = limits;
    return *kept;
}

const survey_theory* theory_for(const run_limits& limits) {
    if (!has_theory(limits)) return nullptr;
    theory_of_limits& kept = theory_kept(limits);
    std::optional<theory_plan> plan;
    for (std::size_t i = 0; i < all_theory_parts.size(); ++i) {
        if (kept.had[i]) continue;
        if (!plan) plan = plan_theory(limits);
        work_out(*plan, all_theory_parts[i], kept.theory);
        kept.had[i] = true;
    }
    return &kept.theory;
}

// The theory a survey's summary takes: none when a part of it was cut short, as
// zetpa-survey leaves it out when a signal stops the theory.
const survey_theory* summary_theory(const run_limits& limits) {
    const survey_theory* theory = theory_for(limits);
    return theory && theory->stopped() ? nullptr : theory;
}

// A part's figures as bytes, to go from one instance of the module to another (the same
// build): each figure's moments and law, the doubles as their bits.
class theory_bytes {
public:
    template <typename T>
    void put(const T& v) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof v);
    }
    void put_doubles(const std::vector<double>& v) {
        put(static_cast<std::uint64_t>(v.size()));
        const auto* p = reinterpret_cast<const unsigned char*>(v.data());
        bytes.insert(bytes.end(), p, p + v.size() * sizeof(double));
    }
    void put_optional(const std::optional<double>& v) {
        put(static_cast<std::uint8_t>(v.has_value()));
        if (v) put(*v);
    }
    std::vector<unsigned char> bytes;
};

class theory_reader {
public:
    explicit theory_reader(std::span<const unsigned char> bytes) : rest_(bytes) {}
    template <typename T>
    bool get(T& v) {
        if (rest_.size() < sizeof v) return false;
        std::memcpy(&v, rest_.data(), sizeof v);
        rest_ = rest_.subspan(sizeof v);
        return true;
    }
    bool get_doubles(std::vector<double>& v) {
        std::uint64_t n = 0;
        if (!get(n) || n > rest_.size() / sizeof(double)) return false;
        v.resize(static_cast<std::size_t>(n));
        std::memcpy(v.data(), rest_.data(), v.size() * sizeof(double));
        rest_ = rest_.subspan(v.size() * sizeof(double));
        return true;
    }
    bool get_optional(std::optional<double>& v) {
        std::uint8_t has = 0;
        double d = 0;
        if (!get(has) || has > 1 || (has && !get(d))) return false;
        v = has ? std::optional<double>(d) : std::nullopt;
        return true;
    }
    bool done() const { return rest_.empty(); }

private:
    std::span<const unsigned char> rest_;
};

void put_figure(theory_bytes& out, const figure_theory& t) {
    out.put_optional(t.mean);
    out.put_optional(t.deviation);
    out.put(t.moments_gap);
    out.put(t.law_gap);
    out.put(static_cast<std::uint8_t>(t.law.has_value()));
    if (!t.law) return;
    out.put(t.law->first);
    out.put_doubles(t.law->values);
    out.put_doubles(t.law->chance);
}

theory_bytes part_made;  // the part worked out last, for another instance

bool get_figure(theory_reader& in, figure_theory& t) {
    std::uint8_t has_law = 0;
    if (!in.get_optional(t.mean) || !in.get_optional(t.deviation) || !in.get(t.moments_gap) ||
        !in.get(t.law_gap) || !in.get(has_law) || has_law > 1)
        return false;
    if (!has_law) {
        t.law.reset();
        return true;
    }
    figure_law& law = t.law.emplace();
    return in.get(law.first) && in.get_doubles(law.values) && in.get_doubles(law.chance);
}

// The survey's rows, kept by seed as the workers' records come in (in any order): the
// calls that sum a survey up read the first `count` of them, the seeds done from 0 on.
// `generation` counts the changes.
struct kept_rows {
    std::vector<seed_row> rows;
    std::uint64_t generation = 0;
};

kept_rows& survey_rows_kept() {
    static kept_rows kept;
    return kept;
}

std::span<const seed_row> rows_of(std::int32_t count) {
    const std::vector<seed_row>& rows = survey_rows_kept().rows;
    const std::size_t n = count < 0 ? 0 : static_cast<std::size_t>(count);
    return std::span<const seed_row>(rows).first(std::min(n, rows.size()));
}

// The survey of the first `count` rows out of `seeds_asked`, with `ranked_seed`'s
// standings when it is 0 or more: the table and what it is made of.
struct page_survey {
    std::span<const seed_row> rows;
    std::optional<seed_row> ranked;
    const survey_theory* theory = nullptr;
    survey_table table;
};

// The survey of the latest rows at the latest limits and ranked seed, worked out once:
// a table of 65536 rows takes milliseconds, and the page asks for it, its summary and its
// verdict in turn.
const page_survey& survey_of(std::int32_t count, std::int32_t spin_limit,
                             std::int32_t jackpot_limit, std::int32_t seeds_asked,
                             std::int32_t ranked_seed) {
    static page_survey s;
    static std::optional<std::array<std::int64_t, 6>> made_for;
    const auto generation = static_cast<std::int64_t>(survey_rows_kept().generation);
    const std::array<std::int64_t, 6> key{generation,    count,       spin_limit,
                                          jackpot_limit, seeds_asked, ranked_seed};
    run_limits limits = limits_of(spin_limit, jackpot_limit);
    if (made_for == key) {
        // The theory's own cache may have held other limits since.
        s.theory = summary_theory(limits);
        return s;
    }
    made_for.reset();
    s = page_survey();
    s.rows = rows_of(count);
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
    s.theory = summary_theory(limits);
    s.table = table_of(heading, s.rows, s.ranked, s.theory);
    if (!s.theory && has_theory(limits)) s.table.theory_missing = theory_gap::stopped;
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

void zetpa::rows_made(std::span<const seed_row> rows) {
    made.rows.assign(rows.begin(), rows.end());
    made.csv.clear();
    for (const seed_row& row : rows) made.csv += csv_row(row);
}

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

/// The rows of `count` seeds from `first_seed` on, at zetpa's limits, made for the page
/// (zetpa_rows_made, zetpa_csv_made).
EMSCRIPTEN_KEEPALIVE void zetpa_survey_rows(std::int32_t spin_limit, std::int32_t jackpot_limit,
                                            std::int32_t first_seed, std::int32_t count) {
    run_limits limits = limits_of(spin_limit, jackpot_limit);
    std::vector<seed_row> rows;
    rows.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t seed = first_seed; seed < first_seed + count; ++seed)
        rows.push_back(survey_seed(limits, seed));
    rows_made(rows);
}

/// The rows made last, as bytes (zetpa_rows_made_size of them) for zetpa_survey_put, and
/// their CSV lines without the header (zetpa_csv_made_size bytes): valid until rows are
/// made again.
EMSCRIPTEN_KEEPALIVE const void* zetpa_rows_made() { return made.rows.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t zetpa_rows_made_size() {
    return made.rows.size() * sizeof(seed_row);
}
EMSCRIPTEN_KEEPALIVE const char* zetpa_csv_made() { return made.csv.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t zetpa_csv_made_size() { return made.csv.size(); }

/// A survey begins: no rows are kept.
EMSCRIPTEN_KEEPALIVE void zetpa_survey_begin() {
    kept_rows& kept = survey_rows_kept();
    kept.rows = {};
    ++kept.generation;
}

/// Keeps the rows in the `size` bytes at `bytes`, as zetpa_rows_made gave them in another
/// instance, each at its seed (of the page's 65536).
EMSCRIPTEN_KEEPALIVE void zetpa_survey_put(const unsigned char* bytes, std::size_t size) {
    kept_rows& kept = survey_rows_kept();
    for (std::size_t at = 0; at + sizeof(seed_row) <= size; at += sizeof(seed_row)) {
        seed_row row;
        std::memcpy(&row, bytes + at, sizeof row);
        if (row.seed < 0 || row.seed >= page_seeds) continue;
        const auto i = static_cast<std::size_t>(row.seed);
        if (i >= kept.rows.size()) kept.rows.resize(i + 1);
        kept.rows[i] = row;
    }
    ++kept.generation;
}

/// The summary's table of the first `count` rows kept as JSON (summary/table_json.h):
/// the heading, the overlap, and per figure its spread, percentiles, the ranked seed's
/// standing when `ranked_seed` is 0 or more, and the theory's counterpart.
EMSCRIPTEN_KEEPALIVE const char* zetpa_survey_table(std::int32_t count, std::int32_t spin_limit,
                                                    std::int32_t jackpot_limit,
                                                    std::int32_t seeds_asked,
                                                    std::int32_t ranked_seed) {
    return give(
        table_json(survey_of(count, spin_limit, jackpot_limit, seeds_asked, ranked_seed).table));
}

/// The least and the greatest value of the figure named `key` (as in the table's "key")
/// among the first `count` rows kept, for a chart's bins: the least above the greatest when
/// no row has it; valid until the next call. None when the key names no figure.
EMSCRIPTEN_KEEPALIVE const double* zetpa_survey_range(std::int32_t count, const char* key) {
    static std::array<double, 2> range;
    std::optional<figure> f = figure_of_key(key);
    if (!f) return nullptr;
    range = {HUGE_VAL, -HUGE_VAL};
    for (const seed_row& row : rows_of(count))
        if (std::optional<double> v = figure_value(row, *f)) {
            range[0] = std::min(range[0], *v);
            range[1] = std::max(range[1], *v);
        }
    return range.data();
}

/// How many of the first `count` rows kept have a value of the figure named `key` in each
/// of `bins` bins of `width` from `first` on (a value v in bin floor((v - first) / width));
/// valid until the next call. None when the key names no figure.
EMSCRIPTEN_KEEPALIVE const double* zetpa_survey_bins(std::int32_t count, const char* key,
                                                     double first, double width,
                                                     std::int32_t bins) {
    static std::vector<double> counts;
    std::optional<figure> f = figure_of_key(key);
    if (!f || bins < 0) return nullptr;
    counts.assign(static_cast<std::size_t>(bins) + 1, 0);  // one more: no bins still point
    for (const seed_row& row : rows_of(count))
        if (std::optional<double> v = figure_value(row, *f)) {
            const double bin = std::floor((*v - first) / width);
            if (bin >= 0 && bin < bins) ++counts[static_cast<std::size_t>(bin)];
        }
    return counts.data();
}

/// zetpa-survey's summary of the first `count` rows kept, as its text in lines of
/// `width` columns, with `ranked_seed`'s standings when it is 0 or more.
EMSCRIPTEN_KEEPALIVE const char* zetpa_survey_summary(std::int32_t count, std::int32_t spin_limit,
                                                      std::int32_t jackpot_limit,
                                                      std::int32_t seeds_asked,
                                                      std::int32_t ranked_seed, int width) {
    const page_survey& s = survey_of(count, spin_limit, jackpot_limit, seeds_asked, ranked_seed);
    return give(summary_text(s.table, s.rows, width, s.ranked,
                             s.theory ? chances_of(*s.theory) : histogram_chances{}));
}

/// As zetpa_survey_summary, in `lang` ("ja" or "en"), as zetpa-survey writes it where the
/// locale asks for that language.
EMSCRIPTEN_KEEPALIVE const char* zetpa_survey_summary_in(
    std::int32_t count, std::int32_t spin_limit, std::int32_t jackpot_limit,
    std::int32_t seeds_asked, std::int32_t ranked_seed, int width, const char* lang) {
    const page_survey& s = survey_of(count, spin_limit, jackpot_limit, seeds_asked, ranked_seed);
    return give(summary_text(s.table, s.rows, width, s.ranked,
                             s.theory ? chances_of(*s.theory) : histogram_chances{},
                             language_of_locale(lang)));
}

/// The verdict on `ranked_seed`'s evening among the first `count` rows kept, as JSON with
/// its words in `lang` (summary/table_json.h, verdict_json); null without a run or a seed.
EMSCRIPTEN_KEEPALIVE const char* zetpa_survey_verdict(std::int32_t count, std::int32_t spin_limit,
                                                      std::int32_t jackpot_limit,
                                                      std::int32_t seeds_asked,
                                                      std::int32_t ranked_seed, const char* lang) {
    const page_survey& s = survey_of(count, spin_limit, jackpot_limit, seeds_asked, ranked_seed);
    if (!s.table.ranked_seed || s.table.runs == 0) return give("null");
    return give(verdict_json(verdict_of(s.table), language_of_locale(lang)));
}

/// The parts of the theory (theory_part, in all_theory_parts' order).
EMSCRIPTEN_KEEPALIVE int zetpa_theory_parts() { return static_cast<int>(all_theory_parts.size()); }

/// Part `part` of the theory at the limits, worked out here for another instance of the
/// module to put in (zetpa_theory_put): its bytes, zetpa_theory_part_size of them, valid
/// until the next call; none at limits without a theory, or where this instance ran short
/// of memory (whoever asks for the theory then works the part out itself).
EMSCRIPTEN_KEEPALIVE const unsigned char* zetpa_theory_part(int part, std::int32_t spin_limit,
                                                            std::int32_t jackpot_limit) {
    theory_bytes& out = part_made;
    out.bytes.clear();
    const run_limits limits = limits_of(spin_limit, jackpot_limit);
    if (part < 0 || part >= static_cast<int>(all_theory_parts.size()) || !has_theory(limits))
        return out.bytes.data();
    const theory_part p = all_theory_parts[static_cast<std::size_t>(part)];
    survey_theory theory;
    try {
        work_out(plan_theory(limits), p, theory);
    } catch (const std::bad_alloc&) {
        return out.bytes.data();
    }
    for (figure f : figures_of(p)) put_figure(out, theory[f]);
    return out.bytes.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t zetpa_theory_part_size() { return part_made.bytes.size(); }

/// Puts in part `part` of the theory at the limits from the `size` bytes at `bytes`, as
/// zetpa_theory_part gave them in another instance; false, with nothing put in, for bytes
/// that are no such part.
EMSCRIPTEN_KEEPALIVE bool zetpa_theory_put(int part, std::int32_t spin_limit,
                                           std::int32_t jackpot_limit, const unsigned char* bytes,
                                           std::size_t size) {
    const run_limits limits = limits_of(spin_limit, jackpot_limit);
    if (part < 0 || part >= static_cast<int>(all_theory_parts.size()) || !has_theory(limits))
        return false;
    const auto i = static_cast<std::size_t>(part);
    const std::span<const figure> figures = figures_of(all_theory_parts[i]);
    theory_reader in(std::span<const unsigned char>(bytes, size));
    std::vector<figure_theory> got(figures.size());
    for (figure_theory& t : got)
        if (!get_figure(in, t)) return false;
    if (!in.done()) return false;
    theory_of_limits& kept = theory_kept(limits);
    for (std::size_t k = 0; k < figures.size(); ++k) kept.theory[figures[k]] = std::move(got[k]);
    kept.had[i] = true;
    return true;
}

/// The parts of the theory at the limits that have not been put in are stopped, as a
/// signal stops them in zetpa-survey: the summary then has no theory (until the parts are
/// put in again); true when some part was cut so.
EMSCRIPTEN_KEEPALIVE bool zetpa_theory_cut(std::int32_t spin_limit, std::int32_t jackpot_limit) {
    const run_limits limits = limits_of(spin_limit, jackpot_limit);
    if (!has_theory(limits)) return false;
    theory_of_limits& kept = theory_kept(limits);
    bool cut = false;
    for (std::size_t i = 0; i < all_theory_parts.size(); ++i) {
        if (kept.had[i]) continue;
        for (figure f : figures_of(all_theory_parts[i])) {
            kept.theory[f] = figure_theory{};
            kept.theory[f].moments_gap = kept.theory[f].law_gap = theory_gap::stopped;
        }
        kept.had[i] = cut = true;
    }
    return cut;
}

/// What zetpa-survey says on standard error when a signal stopped the theory before the
/// summary, in `lang`.
EMSCRIPTEN_KEEPALIVE const char* zetpa_theory_cut_text(const char* lang) {
    return give(survey_says::theory_stopped(false, language_of_locale(lang)));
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
