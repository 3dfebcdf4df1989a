// zetpa-survey's theory at the largest limits, as a whole process under an address-space
// limit (ulimit -v) and a deadline: it ends, in bounded memory, with every figure's mean
// and deviation. Before, two limits of 2^31 - 1 reached 17 GB and 20 million jackpots took
// 103 s; the deadline is no timing (the work takes a few seconds), only the proof that the
// work ends.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "test_support/run_survey.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZETPA_UNDER_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define ZETPA_UNDER_SANITIZERS 1
#endif
#endif

namespace zetpa::testing {
namespace {

TEST(SurveyTheoryBounds, BothLimitsAtTheLargestEndInBoundedMemoryWithEveryMean) {
#ifdef ZETPA_UNDER_SANITIZERS
    GTEST_SKIP() << "the sanitizers take more address space and time than these bounds leave";
#endif
    scratch_dir dir;
    // 2^31 - 1 spins make about 10.47 million jackpots (sd about 5500): a jackpot limit of
    // 2^31 - 1, 40 or 20 million is never met first, one near the mean is met by about
    // half the runs; and a jackpot limit alone.
    const std::vector<std::vector<std::string>> cases = {
        {"--spins", "2147483647", "--jackpots", "2147483647"},
        {"--spins", "2147483647", "--jackpots", "40000000"},
        {"--spins", "2147483647", "--jackpots", "20000000"},
        {"--spins", "2147483647", "--jackpots", "10470000"},
        {"--jackpots", "2147483647"},
    };
    for (const std::vector<std::string>& limits : cases) {
        SCOPED_TRACE(limits[1] + " " + limits.back());
        // 400 MB of address space: the theory takes some 50 MB at these limits.
        std::vector<std::string> sh = {"-c", "ulimit -v 400000 && exec \"$@\"", "sh",
                                       ZETPA_SURVEY_BINARY, "--theory"};
        sh.insert(sh.end(), limits.begin(), limits.end());
        process_result r =
            finish_within(spawn_program("/bin/sh", sh, dir), dir, std::chrono::seconds(60));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), 8u);
        for (const std::string& line : lines) {
            // name, mean, deviation, seven percentiles, separated by tabs
            std::vector<std::string> fields;
            for (std::size_t at = 0, tab; at <= line.size(); at = tab + 1) {
                tab = line.find('\t', at);
                if (tab == std::string::npos) tab = line.size();
                fields.push_back(line.substr(at, tab - at));
            }
            ASSERT_EQ(fields.size(), 10u) << line;
            EXPECT_NE(fields[1], "-") << line;
            EXPECT_NE(fields[2], "-") << line;
        }
    }
}

}  // namespace
}  // namespace zetpa::testing
