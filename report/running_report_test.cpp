#include "report/running_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "report/colours.h"
#include "report/console_report.h"
#include "test_support/capture.h"

namespace zetpa {
namespace {

struct run_output {
    std::string result, err;
};

// The console's events passed on from a run that calls on every jackpot, whatever the
// console asks for.
class on_every_jackpot : public run_events {
public:
    explicit on_every_jackpot(run_events& inner) : inner_(inner) {}
    void run_started(const run_totals& t) override { inner_.run_started(t); }
    void jackpot_drawn(const run_totals& t) override { inner_.jackpot_drawn(t); }
    void jackpot_settled(const run_totals& t) override { inner_.jackpot_settled(t); }
    void run_finished(run_totals& t) override { inner_.run_finished(t); }

private:
    run_events& inner_;
};

// Runs the seeded machine with the options of an argument list, in plain mode, the
// final report going with the results; with `every_jackpot`, the console's events are
// called on every jackpot.
run_output run(std::vector<const char*> args, bool logging = false, bool every_jackpot = false) {
    command_line cl = read_command_line(args, 0);
    cl.layout.logging = logging;
    int result_fd = testing::anonymous_file(), err_fd = testing::anonymous_file();
    {
        text_stream result(result_fd, text_stream::buffering::blocks);
        text_stream err(err_fd, text_stream::buffering::blocks);
        enter_plain_mode();
        console_report report(cl.layout, result, result, err);
        random_source rng;
        rng.seed_random(static_cast<std::uint16_t>(cl.seed));
        on_every_jackpot all(report);
        if (every_jackpot)
            simulate_run(cl.limits, rng, all);
        else
            simulate_run(cl.limits, rng, report);
        reset_colours();
        result.flush();
        err.flush();
    }
    return {testing::read_back(result_fd), testing::read_back(err_fd)};
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2)
        out.push_back(text.substr(start, end - start));
    return out;
}

TEST(RunningReport, TableLayoutWinsInEveryOrder) {
    const std::string table = run({"-s1", "-w12", "-l"}).result;
    ASSERT_EQ(lines(table).size(), 4u);
    // Cells 11 and 12 (56 + 40 spins after the tenth jackpot on spin 1047), eight free.
    EXPECT_EQ(lines(table)[3],
              "   56   40" + std::string(40, ' ') + " :      12       1143   95.25");
    for (auto args : std::vector<std::vector<const char*>>{{"-s1", "-w12", "-m", "-i", "-b", "-l"},
                                                           {"-s1", "-w12", "-l", "-m", "-i", "-b"},
                                                           {"-s1", "-w12", "-i", "-l", "-m"}}) {
        std::string out = run(args).result;
        // -b set the report flag, which -l leaves alone.
        bool with_report =
            std::find(args.begin(), args.end(), std::string_view("-b")) != args.end();
        EXPECT_EQ(out.substr(0, table.size()), table);
        EXPECT_EQ(out.size() > table.size(), with_report);
    }
}

TEST(RunningReport, ListLineFields) {
    EXPECT_EQ(lines(run({"-s1", "-w2"}).result), (std::vector<std::string>{"  175", "   12"}));
    EXPECT_EQ(lines(run({"-s1", "-w2", "-m"}).result),
              (std::vector<std::string>{"       1   175", "       2    12"}));
    EXPECT_EQ(lines(run({"-s1", "-w2", "-i"}).result),
              (std::vector<std::string>{"  175        175  175.00", "   12        187   93.50"}));
}

TEST(RunningReport, TableClosing) {
    // No jackpot: the head alone.
    EXPECT_EQ(lines(run({"-s1", "-n1", "-l"}).result).size(), 2u);
    // The tenth jackpot (spin 1047) completed the row; the 53 spins after it show nowhere.
    std::vector<std::string> full = lines(run({"-s1", "-n1100", "-l"}).result);
    ASSERT_EQ(full.size(), 3u);
    EXPECT_EQ(full[2],
              "  175   12    8   64   31   69   21   29   57  581 :      10       1047  104.70");
}

TEST(RunningReport, BriefAndProgressLinesAtEveryThousandthJackpot) {
    run_output brief = run({"-s1", "-n500000", "-b"}, true);
    std::vector<std::string> result = lines(brief.result);
    // Two brief lines, then the final report.
    ASSERT_GE(result.size(), 3u);
    EXPECT_EQ(result[0].substr(0, 13), "      1000 / ");
    EXPECT_EQ(result[0].substr(23, 7), " = 1 / ");
    EXPECT_EQ(result[1].substr(0, 13), "      2000 / ");
    EXPECT_EQ(result[2], "");
    std::vector<std::string> progress = lines(brief.err);
    ASSERT_EQ(progress.size(), 4u);  // two progress lines, the finish message's two lines
    EXPECT_EQ(progress[0].substr(0, 2), "\x81\x40");
    EXPECT_EQ(progress[0].find('\x1b'), std::string::npos);
    // Without a log file there is no progress line, in any layout.
    for (auto args : std::vector<std::vector<const char*>>{
             {"-s1", "-n500000", "-b"}, {"-s1", "-n500000", "-l"}, {"-s1", "-n500000"}})
        EXPECT_EQ(lines(run(args).err).size(), 2u);
    EXPECT_EQ(lines(run({"-s1", "-n500000", "-l"}, true).err).size(), 4u);
    EXPECT_EQ(lines(run({"-s1", "-n500000"}, true).err).size(), 4u);
}

TEST(RunningReport, CalledOnlyWhereItCanPrintItPrintsTheSame) {
    // The console asks for calls on every 1000th jackpot in the brief layout outside the
    // table: what it prints must be what calls on every jackpot print, in every layout,
    // with a log file open or not.
    const std::vector<std::vector<const char*>> layouts = {
        {"-s1", "-n700000", "-b"},     {"-s1", "-n700000", "-B"},   {"-s7", "-n700000", "-b", "-l"},
        {"-s7", "-w30", "-b", "-m"},   {"-s1", "-w40", "-m", "-i"}, {"-s3", "-w25", "-l"},
        {"-s3", "-w2000", "-b", "-i"},
    };
    for (const auto& args : layouts) {
        for (bool logging : {false, true}) {
            const run_output fewer = run(args, logging);
            const run_output all = run(args, logging, true);
            EXPECT_EQ(fewer.result, all.result) << args[1] << " " << args[2] << " " << logging;
            EXPECT_EQ(fewer.err, all.err) << args[1] << " " << args[2] << " " << logging;
        }
    }
    EXPECT_EQ(running_report::jackpots_per_report(report_layout{.brief = true}), 1000);
    EXPECT_EQ(running_report::jackpots_per_report(report_layout{.brief = true, .table = true}), 1);
    EXPECT_EQ(running_report::jackpots_per_report(report_layout{}), 1);
}

}  // namespace
}  // namespace zetpa
