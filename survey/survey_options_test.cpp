/*
 * Checks how a survey's command line turns into options or an error, and how a run's limits turn
 * back into a zetpa command. Argument lists go through read(); an empty error means the line was
 * accepted, and a refusal shows only as error text. The limits asked for, the defaults and the
 * replay commands have to agree, since a replayed seed must stop where the survey's run did.
 */
#include "survey/survey_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace zetpa {
namespace {

// The list holds the arguments alone, with no program name in front, so {} stands for a bare
// command line and gives the defaults.
survey_command_line read(std::vector<const char*> args) { return read_survey_options(args); }

TEST(SurveyOptions, StrictNumbers) {
    EXPECT_EQ(read_strict_number("0"), 0);
    EXPECT_EQ(read_strict_number("100000"), 100000);
    EXPECT_EQ(read_strict_number("007"), 7);
    // The largest 32-bit value is still read; one more, first among the longer numbers below, must
    // be refused and not wrap to a negative.
    EXPECT_EQ(read_strict_number("2147483647"), 2147483647);
    // Twenty nines overflow 64 bits as well, so a wider accumulator alone would not be enough to
    // refuse them.
    for (const char* bad : {"", "2147483648", "99999999999999999999", "-1", "+1", " 1", "1 ", "12x",
                            "0x10", "1e3", "1.0"})
        EXPECT_EQ(read_strict_number(bad), std::nullopt) << "'" << bad << "'";
}

TEST(SurveyOptions, LimitsAsZetpaMeetsThem) {
    struct limit_case {
        std::vector<const char*> args;
        // A spin limit of 0 and a jackpot limit of -1 each mean no limit.
        std::int32_t spins, jackpots;
    };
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
    // The last --seeds replaces both ends of the range: 7 after 10-20 leaves one seed, not 7 to
    // 20.
    survey_command_line cl =
        read({"--seeds", "10-20", "--threads=3", "--csv", "-", "--seeds", "7"});
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.options.first_seed, 7);
    EXPECT_EQ(cl.options.seed_count(), 1);
    EXPECT_EQ(cl.options.threads, 3);
    EXPECT_TRUE(cl.options.csv_on_standard_output());

    // Both ends of a range count, so 0-65535 is 65536 seeds.
    cl = read({"--find", "175,12,8", "--seeds", "0-65535"});
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.options.find, (std::vector<std::int64_t>{175, 12, 8}));
    EXPECT_EQ(cl.options.seed_count(), 65536);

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
    // Some cases are wrong only in company or alone: --spins 0 passes above beside a jackpot
    // limit, but by itself leaves a run without an end, and --rank goes with a CSV file but not
    // with CSV on standard output.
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
    // Each control byte becomes one '?' and the rest stays, so an escape sequence keeps its
    // harmless tail '[2J'. A range is quoted whole even when one end is at fault.
    const message_case cases[] = {
        {{"--seeds", "1-"}, "--seeds '1-': not a seed or a range A-B of seeds from 0 to 65535"},
        {{"--seeds", "-5"}, "--seeds '-5': not a seed or a range A-B of seeds from 0 to 65535"},
        {{"--seeds", "0-65536"},
         "--seeds '0-65536': not a seed or a range A-B of seeds from 0 to 65535"},
        {{"--seeds", "5-3"}, "--seeds '5-3': the first seed is above the last"},
        {{"--spins", "1\n2"}, "--spins '1?2': not a whole number from 0 to 2147483647"},
        {{"--csv", "-", "x\x1b[2J"}, "unexpected argument 'x?[2J'"},
        {{"--bogus\r"}, "unknown option '--bogus?'"},
    };
    for (const message_case& c : cases) EXPECT_EQ(read(c.args).error, c.error);
}

TEST(SurveyOptions, ReplayCommandsMakeTheSameRun) {
    EXPECT_EQ(replay_command({100000, -1}, 7), "zetpa -s7");
    EXPECT_EQ(replay_command({5000, -1}, 7), "zetpa -s7 -n5000");
    // No -n0 is needed here, as -w has already dropped the default spin limit.
    EXPECT_EQ(replay_command({0, 12}, 65535), "zetpa -s65535 -w12");
    // -w drops the spin limit, so a limit of both needs -n after it, the default too.
    EXPECT_EQ(replay_command({5000, 12}, 0), "zetpa -s0 -w12 -n5000");
    EXPECT_EQ(replay_command({100000, 12}, 0), "zetpa -s0 -w12 -n100000");
}

}  // namespace
}  // namespace zetpa
