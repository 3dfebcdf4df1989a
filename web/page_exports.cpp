// What the page asks of the module besides zetpa's own main: the command line read by
// zetpa's own rules, a survey's options by zetpa-survey's, and the survey's rows, search
// and summary. Each result is text in a
// buffer that stays valid until the next call.

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "sim/spin_scan.h"
#include "summary/csv.h"
#include "summary/summary.h"
#include "survey/seed_run.h"
#include "survey_cli/survey_options.h"
#include "theory/theory.h"

using namespace zetpa;

namespace {

std::string result;

const char* give(std::string text) {
    result = std::move(text);
    return result.c_str();
}

void append_json_string(std::string& out, const std::string& text) {
    out += '"';
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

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

// The dry spells typed in, as "12,340,5"; what is not a number ends the list.
std::vector<std::int64_t> read_spells(const char* text) {
    std::vector<std::int64_t> spells;
    while (*text) {
        char* end = nullptr;
        long long v = std::strtoll(text, &end, 10);
        if (end == text) break;
        spells.push_back(v);
        text = *end == ',' ? end + 1 : end;
    }
    return spells;
}

// The rows as zetpa_survey_rows writes them, back into rows.
std::vector<seed_row> read_rows(const char* text) {
    std::vector<seed_row> rows;
    const char* p = text;
    while (*p) {
        long long v[9];
        for (long long& field : v) {
            char* end = nullptr;
            field = std::strtoll(p, &end, 10);
            p = *end ? end + 1 : end;
        }
        rows.push_back(
            {static_cast<std::int32_t>(v[0]), v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
    }
    return rows;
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

/// zetpa-survey's reading of its options (the page gives it a survey's limits as --spins
/// and --jackpots, and a search's dry spells as --find), as JSON: its one-line error, ""
/// when it takes them, and the dry spells.
EMSCRIPTEN_KEEPALIVE const char* zetpa_read_survey_options(int argc, const char* const* argv) {
    std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
    survey_command_line cl = read_survey_options(arguments);
    std::string out = "{\"error\":";
    append_json_string(out, cl.error);
    out += ",\"find\":[";
    for (std::size_t i = 0; i < cl.options.find.size(); ++i)
        out += (i ? "," : "") + std::to_string(cl.options.find[i]);
    out += "]}";
    return give(std::move(out));
}

/// The name of the scan path that this module's runs are made on.
EMSCRIPTEN_KEEPALIVE const char* zetpa_scan_path() { return chosen_scan_path().name; }

/// The CSV header line of zetpa-survey --csv.
EMSCRIPTEN_KEEPALIVE const char* zetpa_csv_header() { return give(csv_header()); }

/// The rows of `count` seeds from `first_seed` on, at zetpa's limits: each its CSV row
/// with one more field at the end, the raw draws its run read, which the summary's overlap
/// needs and the CSV leaves out (the page drops it from the file it saves).
EMSCRIPTEN_KEEPALIVE const char* zetpa_survey_rows(std::int32_t spin_limit,
                                                   std::int32_t jackpot_limit,
                                                   std::int32_t first_seed, std::int32_t count) {
    run_limits limits = limits_of(spin_limit, jackpot_limit);
    std::string out;
    for (std::int32_t seed = first_seed; seed < first_seed + count; ++seed) {
        seed_row row = survey_seed(limits, seed);
        std::string line = csv_row(row);
        line.pop_back();
        out += line + ',' + std::to_string(row.draws) + '\n';
    }
    return give(std::move(out));
}

/// The seeds among `count` from `first_seed` on whose runs begin with `spells`, one
/// "seed,replay command" line each; only the runs' first jackpots are made.
EMSCRIPTEN_KEEPALIVE const char* zetpa_find_seeds(std::int32_t spin_limit,
                                                  std::int32_t jackpot_limit,
                                                  std::int32_t first_seed, std::int32_t count,
                                                  const char* spells) {
    run_limits limits = limits_of(spin_limit, jackpot_limit);
    std::vector<std::int64_t> opening = read_spells(spells);
    run_limits cut = opening_limits(limits, opening.size());
    std::string out;
    for (std::int32_t seed = first_seed; seed < first_seed + count; ++seed)
        if (survey_seed(cut, seed, opening).begins_as_asked)
            out += std::to_string(seed) + "," + replay_command(limits, seed) + "\n";
    return give(std::move(out));
}

/// zetpa-survey's summary of the rows in `csv`, as zetpa_survey_rows writes them (in seed
/// order, from the first seed on), with `ranked_seed`'s standings when it is 0 or more.
EMSCRIPTEN_KEEPALIVE const char* zetpa_survey_summary(const char* csv, std::int32_t spin_limit,
                                                      std::int32_t jackpot_limit,
                                                      std::int32_t seeds_asked,
                                                      std::int32_t ranked_seed, int width) {
    std::vector<seed_row> rows = read_rows(csv);
    run_limits limits = limits_of(spin_limit, jackpot_limit);
    std::optional<seed_row> ranked;
    if (ranked_seed >= 0 && !rows.empty()) ranked = survey_seed(limits, ranked_seed);
    auto done = static_cast<std::int32_t>(rows.size());
    survey_heading heading{limits, rows.empty() ? 0 : rows.front().seed, seeds_asked,
                           done < seeds_asked};
    const survey_theory* theory = theory_for(limits);
    return give(survey_summary(heading, rows, width, ranked,
                               theory ? chances_of(*theory) : histogram_chances{}, theory));
}

/// The chance that a truly random machine's run at the limits has a value of `figure`
/// (numbered as in the summary) from `low` to `high`; -1 where the theory has no law.
EMSCRIPTEN_KEEPALIVE double zetpa_theory_share(int which, std::int32_t spin_limit,
                                               std::int32_t jackpot_limit, double low,
                                               double high) {
    const survey_theory* theory = theory_for(limits_of(spin_limit, jackpot_limit));
    if (!theory || which < 0 || which >= static_cast<int>(all_figures.size())) return -1;
    const figure_theory& t = (*theory)[all_figures[static_cast<std::size_t>(which)]];
    if (!t.law) return -1;
    return law_share(*t.law, low, high);
}

}  // extern "C"
