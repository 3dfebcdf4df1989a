/*
 * Checks the reading of survey options from the single number up to the whole line, and the
 * commands written back from limits. Most tests are tables of argument lists that go through one
 * helper and are compared with the options or the exact English message expected. Good lines must
 * leave the error empty, and refused ones must give a message without control characters. The last
 * test closes the circle by reading a written command again.
 */
#include "survey_cli/survey_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace zetpa {
namespace {

// Takes a vector so that a case can be a braced list. The span made from it is valid during the
// call, which is enough, as the result holds its own strings. The language is left at English,
// which the expected messages rely on.
survey_command_line read(std::vector<const char*> args) { return read_survey_options(args); }

TEST(SurveyOptions, StrictNumbers) {
    EXPECT_EQ(read_strict_number("0"), 0);
    EXPECT_EQ(read_strict_number("100000"), 100000);
    EXPECT_EQ(read_strict_number("007"), 7);
    // The largest value that fits; the first long number in the list below is one more and must
    // fail.
    EXPECT_EQ(read_strict_number("2147483647"), 2147483647);
    // The twenty nines would overflow 64 bits as well, so they pass this test only if the reader
    // stops early: it does so at the tenth digit.
    for (const char* bad : {"", "2147483648", "99999999999999999999", "-1", "+1", " 1", "1 ", "12x",
                            "0x10", "1e3", "1.0"})
        EXPECT_EQ(read_strict_number(bad), std::nullopt) << "'" << bad << "'";
}

TEST(SurveyOptions, LimitsAsZetpaMeetsThem) {
    struct limit_case {
        std::vector<const char*> args;
        std::int32_t spins, jackpots;
    };
    // A jackpot limit of -1 is the default and means none. The pairs with both limits in either
    // order show that the spin limit is dropped after the whole line is read, not when --jackpots
    // is met.
    const limit_case cases[] = {
        {{}, 100000, -1},
        {{"--spins", "5000"}, 5000, -1},
        {{"--jackpots=12"}, 0, 12},  // alone, it drops the spin limit
        {{"--jackpots", "12", "--spins", "5000"}, 5000, 12},
        {{"--spins", "5000", "--jackpots", "12"}, 5000, 12},  // in either order
        {{"--spins", "0", "--jackpots", "1"}, 0, 1},
    };
    for (const limit_case& c : cases) {
        survey_command_line cl = read(c.args);
        EXPECT_EQ(cl.error, "");
        EXPECT_EQ(cl.options.limits.spin_limit, c.spins);
        EXPECT_EQ(cl.options.limits.jackpot_limit, c.jackpots);
    }
}

TEST(SurveyOptions, SeedsThreadsFilesAndSearches) {
    // Mixes both ways to give a value. The second --seeds replaces both ends of 10-20, so one seed
    // is left, and the "-" after --csv must be taken as its value, not as an unknown option.
    survey_command_line cl =
        read({"--seeds", "10-20", "--threads=3", "--csv", "-", "--seeds", "7"});
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.options.first_seed, 7);
    EXPECT_EQ(cl.options.seed_count(), 1);
    EXPECT_EQ(cl.options.threads, 3);
    EXPECT_TRUE(cl.options.csv_on_standard_output());

    // The full range counts 65536 seeds, one more than the highest seed, because both ends are
    // included.
    cl = read({"--find", "175,12,8", "--seeds", "0-65535"});
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.options.find, (std::vector<std::int64_t>{175, 12, 8}));
    EXPECT_EQ(cl.options.seed_count(), 65536);

    // The highest seed is still accepted, and --rank goes with a CSV file; only --csv on standard
    // output excludes it.
    cl = read({"--rank=65535", "--csv", "out.csv"});
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.options.rank_seed, 65535);
    EXPECT_EQ(cl.options.csv, "out.csv");
    EXPECT_FALSE(cl.options.csv_on_standard_output());

    // The method: the survey's choice unless asked for; the last one asked for counts.
    EXPECT_EQ(read({}).options.method, survey_method::by_limits);
    EXPECT_EQ(read({"--method", "path"}).options.method, survey_method::shared_path);
    EXPECT_EQ(read({"--method=path", "--method=direct"}).options.method, survey_method::direct);
}

TEST(SurveyOptions, BadUsageIsRefused) {
    // The cases cover values that are no number or out of range, missing and empty values, unknown
    // words, pairs of options that exclude each other, and arguments with control characters. Each
    // must be refused for its own reason, so a new case should break just one rule.
    const std::vector<std::vector<const char*>> cases = {
        {"--spins", "-1"},
        {"--spins", "1e5"},
        {"--spins", "2147483648"},
        {"--spins="},
        {"--spins"},
        {"--spins", "0"},
        {"--jackpots", "0"},
        {"--seeds", "0-65536"},
        {"--seeds", "5-3"},
        {"--seeds", "-5"},
        {"--seeds", "1-"},
        {"--seeds", "a"},
        {"--threads", "0"},
        {"--find", "1,,2"},
        {"--find", "0"},
        {"--find", "3,"},
        {"--rank", "65536"},
        {"--csv="},
        {"--bogus"},
        {"-n5"},
        {"stray"},
        {"--csv", "-", "--find", "3"},
        {"--csv", "-", "--rank", "3"},
        {"--find", "3", "--rank", "3"},
        {"--method", "Path"},
        {"--method="},
        {"--method"},
        {"--spins", "1\n2"},
        {"--seeds=\r7"},
        {"--bogus\x1b[2J"},
        {"stray\x7f\t"},
    };
    // The character test works because the messages are English. Where char is signed, the bytes
    // of a Japanese message would be negative and fail it.
    for (const auto& args : cases) {
        survey_command_line cl = read(args);
        EXPECT_NE(cl.error, "") << args[0] << (args.size() > 1 ? args[1] : "");
        // One line of plain text, whatever the arguments hold.
        for (char c : cl.error) EXPECT_FALSE(c < 0x20 || c == 0x7f) << cl.error;
    }
}

TEST(SurveyOptions, BadUsageMessagesQuoteTheWholeValue) {
    struct message_case {
        std::vector<const char*> args;
        const char* error;
    };
    // Pins the exact text. The options that take one value quote it whole, while --find quotes
    // only the number that failed: "1,,2" shows '' and "3,0" shows '0'. The stray word after
    // "--csv -" shows that the dash used up the option's value.
    const message_case cases[] = {
        {{"--seeds", "1-"}, "--seeds '1-': not a seed or a range A-B of seeds from 0 to 65535"},
        {{"--seeds", "-5"}, "--seeds '-5': not a seed or a range A-B of seeds from 0 to 65535"},
        {{"--seeds", "0-65536"},
         "--seeds '0-65536': not a seed or a range A-B of seeds from 0 to 65535"},
        {{"--seeds", "5-3"}, "--seeds '5-3': the first seed is above the last"},
        {{"--spins", "1\n2"}, "--spins '1?2': not a whole number from 0 to 2147483647"},
        {{"--csv", "-", "x\x1b[2J"}, "unexpected argument 'x?[2J'"},
        {{"--bogus\r"}, "unknown option '--bogus?'"},
        // Each number's range is its option's own, whether the value is no number or one
        // out of range.
        {{"--spins", "99999999999"},
         "--spins '99999999999': not a whole number from 0 to 2147483647"},
        {{"--jackpots", "0"}, "--jackpots '0': must be from 1 to 2147483647"},
        {{"--threads", "-2"}, "--threads '-2': not a whole number from 1 to 2147483647"},
        {{"--threads", "0"}, "--threads '0': must be from 1 to 2147483647"},
        {{"--rank", "x"}, "--rank 'x': not a whole number from 0 to 65535"},
        {{"--rank", "65536"}, "--rank '65536': must be from 0 to 65535"},
        {{"--find", "1,,2"}, "--find '': not a whole number from 1 to 2147483647"},
        {{"--find", "3,0"}, "--find '0': must be from 1 to 2147483647"},
    };
    for (const message_case& c : cases) EXPECT_EQ(read(c.args).error, c.error);
}

TEST(SurveyOptions, HelpAndVersionAreAnsweredAsSoonAsRead) {
    // --help added to a command line that was refused shows the help: the rules of the
    // whole line and what comes after it do not count. What came before it still does.
    struct help_case {
        std::vector<const char*> args;
        bool help, version;
    };
    // The first three and the --csv case would be refused by the rules for the whole line, which
    // an early answer skips. In the last case the first of the two requests wins, so help stays
    // false.
    const help_case cases[] = {
        {{"--spins", "0", "--help"}, true, false},
        {{"--find-at", "17", "--help"}, true, false},
        {{"--theory", "--rank", "1", "--help"}, true, false},
        {{"--help", "--bogus"}, true, false},
        {{"--help", "--spins", "x"}, true, false},
        {{"--csv", "-", "--find", "3", "--version"}, false, true},
        {{"--version", "--help"}, false, true},
    };
    for (const help_case& c : cases) {
        survey_command_line cl = read(c.args);
        EXPECT_EQ(cl.error, "") << c.args[0];
        EXPECT_EQ(cl.options.help, c.help) << c.args[0];
        EXPECT_EQ(cl.options.version, c.version) << c.args[0];
    }
    // An error found before --help ends the reading, so the request is not reached.
    EXPECT_EQ(read({"--spins", "x", "--help"}).error,
              "--spins 'x': not a whole number from 0 to 2147483647");
    EXPECT_EQ(read({"--bogus", "--help"}).error, "unknown option '--bogus'");
}

// Limits and --threads may stand beside --theory, in either order; options that choose, rank,
// search or write runs may not.
TEST(SurveyOptions, TheoryAloneTakesLimitsOnly) {
    survey_command_line cl =
        read({"--theory", "--jackpots", "12", "--spins", "5000", "--threads", "2"});
    ASSERT_EQ(cl.error, "");
    EXPECT_TRUE(cl.options.theory);
    EXPECT_EQ(cl.options.limits.spin_limit, 5000);
    EXPECT_EQ(cl.options.limits.jackpot_limit, 12);
    EXPECT_TRUE(read({"--jackpots=7", "--theory"}).options.theory);

    struct message_case {
        std::vector<const char*> args;
        const char* error;
    };
    // "--seeds 0-65535" equals the default range and is still refused, so the reader must remember
    // that the option was given. The last case breaks the rule on limits, which is checked ahead
    // of those on --theory.
    const message_case cases[] = {
        {{"--theory", "--seeds", "0-65535"}, "--theory makes no run, so it takes no --seeds"},
        {{"--seeds", "3", "--theory"}, "--theory makes no run, so it takes no --seeds"},
        {{"--theory", "--rank", "1"}, "--theory makes no run, so it takes no --rank"},
        {{"--csv", "out.csv", "--theory"}, "--theory makes no run, so it takes no --csv"},
        {{"--theory", "--find", "175,12"}, "--theory makes no run, so it takes no --find"},
        {{"--theory", "--spins", "0"}, "--spins 0 without --jackpots: no limit would end the runs"},
    };
    for (const message_case& c : cases) EXPECT_EQ(read(c.args).error, c.error);
}

TEST(SurveyOptions, ReplayCommandsMakeTheSameRun) {
    // The braces give the spin limit first, then the jackpot limit. The default spin limit with no
    // jackpot limit leaves just the seed.
    EXPECT_EQ(replay_command({100000, -1}, 7), "zetpa -s7");
    EXPECT_EQ(replay_command({5000, -1}, 7), "zetpa -s7 -n5000");
    EXPECT_EQ(replay_command({0, 12}, 65535), "zetpa -s65535 -w12");
    // -w drops the spin limit, so a limit of both needs -n after it, the default too.
    EXPECT_EQ(replay_command({5000, 12}, 0), "zetpa -s0 -w12 -n5000");
    EXPECT_EQ(replay_command({100000, 12}, 0), "zetpa -s0 -w12 -n100000");
}

TEST(SurveyOptions, RankCommandsKeepTheLimits) {
    // Same limits as in the replay test, in the survey's long options; here the order of the two
    // limits would not matter to the reader.
    EXPECT_EQ(rank_command({100000, -1}, 7), "zetpa-survey --rank 7");
    EXPECT_EQ(rank_command({5000, -1}, 7), "zetpa-survey --spins 5000 --rank 7");
    EXPECT_EQ(rank_command({0, 12}, 65535), "zetpa-survey --jackpots 12 --rank 65535");
    // --jackpots alone drops the spin limit, so a limit of both names the spins, the
    // default too.
    EXPECT_EQ(rank_command({5000, 12}, 0), "zetpa-survey --jackpots 12 --spins 5000 --rank 0");
    EXPECT_EQ(rank_command({100000, 12}, 0), "zetpa-survey --jackpots 12 --spins 100000 --rank 0");
    // The command reads back as the same limits and seed.
    for (run_limits limits : {run_limits{100000, -1}, run_limits{0, 12}, run_limits{5000, 12}}) {
        // Limits of 0 and 12 come back only if --jackpots alone drops the spin limit, and 5000 and
        // 12 only if the spins are named.
        std::string command = rank_command(limits, 3);
        std::vector<std::string> words;
        for (std::size_t at = 0; at < command.size();) {
            // After the last word find returns npos; min turns that into the length, so the word
            // ends there and `at` moves past the end, which stops the loop.
            std::size_t blank = std::min(command.find(' ', at), command.size());
            words.push_back(command.substr(at, blank - at));
            at = blank + 1;
        }
        // The pointers lead into the strings of `words`, so they are taken only once that vector
        // has stopped growing, since growth could move the text. Counting from 1 leaves out the
        // program's name, which the reader does not expect.
        std::vector<const char*> args;
        for (std::size_t i = 1; i < words.size(); ++i) args.push_back(words[i].c_str());
        survey_command_line cl = read(args);
        ASSERT_EQ(cl.error, "") << command;
        EXPECT_EQ(cl.options.limits.spin_limit, limits.spin_limit) << command;
        EXPECT_EQ(cl.options.limits.jackpot_limit, limits.jackpot_limit) << command;
        EXPECT_EQ(cl.options.rank_seed, 3) << command;
    }
}

}  // namespace
}  // namespace zetpa
