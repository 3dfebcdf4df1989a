/*
 * Checks the two parsing functions against tables, one input per row with the complete result
 * expected from it. Rows that look like mistakes, such as a number split from its option, pin down
 * behaviour that callers can observe, so a change to the parser that alters them is a change to
 * the command line itself.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zetpa {
namespace {

TEST(ReadNumber, BlanksSignDigitsAndWrap) {
    struct row {
        const char* text;
        std::int32_t value;
    };
    // The wrapped values are remainders modulo 2^32: 99999999999 less 23 times 4294967296 leaves
    // 1215752191. 2147483648 is its own negation in 32 bits, so both signs give INT32_MIN. In
    // "--3" and "- 3" one sign is consumed and the next character is no digit, which leaves 0.
    const row rows[] = {
        {"12abc", 12},
        {"+7", 7},
        {"-5", -5},
        {"x", 0},
        {"", 0},
        {"4294967297", 1},
        {" \t 42", 42},
        {"2147483648", INT32_MIN},
        {"-2147483648", INT32_MIN},
        {"--3", 0},
        {"- 3", 0},
        {"65536", 65536},
        {"99999999999", 1215752191},
        {"0x10", 0},
    };
    for (const row& r : rows) EXPECT_EQ(read_number(r.text), r.value) << '"' << r.text << '"';
}

// Differs from every seed the rows pass with -s, so finding it in a result proves that the default
// was kept.
constexpr std::int32_t clock_seed = 777;

// The vector lives only for this call; the result stays valid because log_file holds its own
// string.
command_line read(std::vector<const char*> args) { return read_command_line(args, clock_seed); }

// The option table and its order rules, one argument list per row.
TEST(ReadCommandLine, OptionTable) {
    struct row {
        std::vector<const char*> args;
        std::int32_t spin_limit, jackpot_limit, seed;
        const char* flags;  // m i b t l: the set flags, in that order, '.' when clear
        bool plain;
        int info_openings;
        bool unknown;
        const char* log_file;  // null: none
    };
    // A detached number is not joined to its option: "-n" alone reads 0 and "5000" becomes the log
    // file. Letters are not combined either, so "-mi" sets only m, and "/tmp/out" is the option t
    // with its tail ignored. "-l" clears m, i and b but leaves t, which is why "-b" before it
    // still shows t, while the same options after "-l" stay set.
    const row rows[] = {
        {{}, 100000, -1, clock_seed, ".....", false, 0, false, nullptr},
        {{"-n", "5000"}, 0, -1, clock_seed, ".....", false, 0, false, "5000"},
        {{"-n12abc"}, 12, -1, clock_seed, ".....", false, 0, false, nullptr},
        {{"-s"}, 100000, -1, 0, ".....", false, 0, false, nullptr},
        {{"-s-1"}, 100000, -1, -1, ".....", false, 0, false, nullptr},
        {{"-w50"}, -1, 50, clock_seed, ".....", false, 0, false, nullptr},
        {{"-w50", "-n1000"}, 1000, 50, clock_seed, ".....", false, 0, false, nullptr},
        {{"-n1000", "-w50"}, -1, 50, clock_seed, ".....", false, 0, false, nullptr},
        {{"-mi"}, 100000, -1, clock_seed, "m....", false, 0, false, nullptr},
        {{"-pn100"}, 100000, -1, clock_seed, ".....", true, 0, false, nullptr},
        {{"/t"}, 100000, -1, clock_seed, "...t.", false, 0, false, nullptr},
        {{"/tmp/out"}, 100000, -1, clock_seed, "...t.", false, 0, false, nullptr},
        {{"out.txt", "-p"}, 100000, -1, clock_seed, ".....", false, 0, false, "out.txt"},
        {{"a.txt", "b.txt"}, 100000, -1, clock_seed, ".....", false, 0, false, "a.txt"},
        {{"-p", "-x", "-m"}, 100000, -1, clock_seed, ".....", true, 0, true, nullptr},
        {{"-x", "-p"}, 100000, -1, clock_seed, ".....", false, 0, true, nullptr},
        {{"-T", "-x"}, 100000, -1, clock_seed, "...t.", false, 1, true, nullptr},
        {{"-T", "-t"}, 100000, -1, clock_seed, "...t.", false, 1, false, nullptr},
        {{"-t", "-B", "-T"}, 100000, -1, clock_seed, "..bt.", false, 2, false, nullptr},
        {{"-l", "-b"}, 100000, -1, clock_seed, "..btl", false, 0, false, nullptr},
        {{"-m", "-i", "-b", "-l"}, 100000, -1, clock_seed, "...tl", false, 0, false, nullptr},
        {{"-l", "-m", "-i"}, 100000, -1, clock_seed, "mi..l", false, 0, false, nullptr},
        {{"-"}, 100000, -1, clock_seed, ".....", false, 0, true, nullptr},
        {{"/"}, 100000, -1, clock_seed, ".....", false, 0, true, nullptr},
        {{"-P"}, 100000, -1, clock_seed, ".....", false, 0, true, nullptr},
        {{"-L"}, 100000, -1, clock_seed, ".....", false, 0, true, nullptr},
        {{"-N5"}, 100000, -1, clock_seed, ".....", false, 0, true, nullptr},
        {{"-s7", "-l", "out.txt"}, 100000, -1, 7, "....l", false, 0, false, "out.txt"},
    };
    for (const row& r : rows) {
        // Put into the trace so that a failure names the argument list it came from.
        std::string joined;
        for (const char* a : r.args) joined += std::string(a) + " ";
        SCOPED_TRACE(joined);
        command_line cl = read(r.args);
        const report_layout& o = cl.layout;
        EXPECT_EQ(cl.limits.spin_limit, r.spin_limit);
        EXPECT_EQ(cl.limits.jackpot_limit, r.jackpot_limit);
        EXPECT_EQ(cl.seed, r.seed);
        // Five characters in the order the row's flags use, so one comparison covers all five
        // switches and a mismatch shows which one differs.
        std::string flags = {o.show_count ? 'm' : '.', o.show_average ? 'i' : '.',
                             o.brief ? 'b' : '.', o.report ? 't' : '.', o.table ? 'l' : '.'};
        EXPECT_EQ(flags, r.flags);
        // Parsing leaves this flag alone even when a log file is named.
        EXPECT_FALSE(o.logging);
        EXPECT_EQ(cl.plain, r.plain);
        EXPECT_EQ(cl.info_file_openings, r.info_openings);
        EXPECT_EQ(cl.unknown_option, r.unknown);
        EXPECT_EQ(cl.log_file.has_value(), r.log_file != nullptr);
        // The expectation above does not stop the test when it fails, so both sides are checked
        // before either is dereferenced.
        if (cl.log_file && r.log_file) {
            EXPECT_EQ(*cl.log_file, r.log_file);
        }
    }
}

}  // namespace
}  // namespace zetpa
