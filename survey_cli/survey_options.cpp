#include "survey_cli/survey_options.h"

#include <limits>
#include <string>

namespace zetpa {

std::optional<std::int32_t> read_strict_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::string quoted(std::string_view argument) {
    std::string q = "'";
    for (char c : argument) q += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return q + "'";
}

namespace {

struct reader {
    survey_options& o;
    std::string error;
    bool spins_given = false;
    bool jackpots_given = false;
    bool seeds_given = false;

    void fail(std::string_view option, std::string_view value, std::string_view why) {
        if (error.empty())
            error = std::string(option) + " " + quoted(value) + ": " + std::string(why);
    }

    std::optional<std::int32_t> number(std::string_view option, std::string_view value,
                                       std::int32_t lowest, std::int32_t highest) {
        // Both messages give the option's own range, whatever the reader could take.
        std::string range = "from " + std::to_string(lowest) + " to " + std::to_string(highest);
        std::optional<std::int32_t> n = read_strict_number(value);
        if (!n) {
            fail(option, value, "not a whole number " + range);
            return std::nullopt;
        }
        if (*n < lowest || *n > highest) {
            fail(option, value, "must be " + range);
            return std::nullopt;
        }
        return n;
    }

    void seeds(std::string_view value) {
        std::size_t dash = value.find('-');
        std::string_view first = value.substr(0, dash);
        std::string_view last = dash == std::string_view::npos ? first : value.substr(dash + 1);
        std::optional<std::int32_t> a = read_strict_number(first), b = read_strict_number(last);
        if (!a || !b || *a > highest_seed || *b > highest_seed)
            return fail(
                "--seeds", value,
                "not a seed or a range A-B of seeds from 0 to " + std::to_string(highest_seed));
        if (*a > *b) return fail("--seeds", value, "the first seed is above the last");
        o.first_seed = *a;
        o.last_seed = *b;
    }

    void find(std::string_view value) {
        o.find.clear();
        for (;;) {
            std::size_t comma = value.find(',');
            auto d = number("--find", value.substr(0, comma), 1,
                            std::numeric_limits<std::int32_t>::max());
            if (!d) return;
            o.find.push_back(*d);
            if (comma == std::string_view::npos) return;
            value.remove_prefix(comma + 1);
        }
    }

    void take(std::string_view option, std::string_view value) {
        constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
        if (option == "--spins") {
            std::optional<std::int32_t> n = number(option, value, 0, most);
            if (!n) return;
            o.limits.spin_limit = *n;
            spins_given = true;
        } else if (option == "--jackpots") {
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
                return fail(option, value, "needs a file name, or - for standard output");
            o.csv = std::string(value);
        } else if (option == "--rank") {
            if (auto n = number(option, value, 0, highest_seed)) o.rank_seed = *n;
        } else if (option == "--find") {
            find(value);
        } else if (option == "--method") {
            if (value == "direct")
                o.method = survey_method::direct;
            else if (value == "path")
                o.method = survey_method::shared_path;
            else
                fail(option, value, "must be direct or path");
        }
    }

    // The rules that no single option breaks.
    void check_whole() {
        if (!error.empty()) return;
        // --jackpots alone drops the spin limit, as zetpa's -w does.
        if (jackpots_given && !spins_given) o.limits.spin_limit = 0;
        if (o.limits.spin_limit == 0 && o.limits.jackpot_limit < 1)
            error = "--spins 0 without --jackpots: no limit would end the runs";
        else if (o.csv_on_standard_output() && !o.find.empty())
            error = "--csv - and --find both write to standard output";
        else if (o.csv_on_standard_output() && o.rank_seed)
            error = "--rank adds to the summary, which --csv - replaces";
        else if (!o.find.empty() && o.rank_seed)
            error = "--rank adds to the summary, which --find replaces";
        else if (o.theory && (seeds_given || o.rank_seed || o.csv || !o.find.empty()))
            error =
                std::string("--theory makes no run, so it takes no ") + (seeds_given   ? "--seeds"
                                                                         : o.rank_seed ? "--rank"
                                                                         : o.csv       ? "--csv"
                                                                                       : "--find");
    }
};

bool takes_value(std::string_view option) {
    for (std::string_view o :
         {"--spins", "--jackpots", "--seeds", "--threads", "--csv", "--rank", "--find", "--method"})
        if (option == o) return true;
    return false;
}

}  // namespace

survey_command_line read_survey_options(std::span<const char* const> arguments) {
    survey_command_line cl;
    reader r{cl.options, {}};
    for (std::size_t i = 0; i < arguments.size() && r.error.empty(); ++i) {
        std::string_view argument = arguments[i];
        std::size_t equals = argument.find('=');
        std::string_view option = argument.substr(0, equals);
        if (argument == "--help") {
            cl.options.help = true;
        } else if (argument == "--version") {
            cl.options.version = true;
        } else if (argument == "--theory") {
            cl.options.theory = true;
        } else if (!takes_value(option)) {
            r.error = (argument.starts_with("-") ? "unknown option " : "unexpected argument ") +
                      quoted(argument);
        } else if (equals != std::string_view::npos) {
            r.take(option, argument.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
            r.take(option, arguments[++i]);
        } else {
            r.error = "option " + quoted(option) + " needs a value";
        }
    }
    r.check_whole();
    cl.error = r.error;
    return cl;
}

namespace {

// Whether a command at these limits names the spin limit: the default needs no name, but
// -w and --jackpots drop the spin limit, so with a jackpot limit any spin limit is named.
bool names_spin_limit(const run_limits& limits) {
    bool spins_default = limits.jackpot_limit < 1 && limits.spin_limit == default_spin_limit;
    return limits.spin_limit > 0 && !spins_default;
}

}  // namespace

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
