#include "survey_cli/progress.h"

#include <gtest/gtest.h>

namespace zetpa {
namespace {

TEST(Progress, LineRoundsAsTheSummaryDoes) {
    // Exact halves round up, as in zetpa's report: 1 of 16 is 6.25%, and with it done in
    // 0.4 s the rest takes 6.0 s (printf would give 6.2).
    EXPECT_EQ(progress_line(1.0 / 16, 0.4), "  6.3% of the draws walked  6.0 s left");
    EXPECT_EQ(progress_line(0.5, 2), " 50.0% of the draws walked  2.0 s left");
    EXPECT_EQ(progress_line(0.99999, 0.25), "100.0% of the draws walked  0.0 s left");
    // Before the first draw or the first tick, no rate to give; never beyond the ends.
    EXPECT_EQ(progress_line(0, 1), "  0.0% of the draws walked");
    EXPECT_EQ(progress_line(0.05, 0), "  5.0% of the draws walked");
    EXPECT_EQ(progress_line(1.5, 3), "100.0% of the draws walked  0.0 s left");
    // With every run made whole, the share is of the runs.
    EXPECT_EQ(progress_line(0.25, 1, progress_of::runs_made),
              " 25.0% of the runs made  3.0 s left");
}

TEST(Progress, LineInJapanese) {
    EXPECT_EQ(progress_line(1.0 / 16, 0.4, progress_of::draws_walked, language::japanese),
              "  6.3% の道筋を歩きました  残り 6.0 秒");
    EXPECT_EQ(progress_line(0.25, 0, progress_of::runs_made, language::japanese),
              " 25.0% の晩を打ちました");
}

}  // namespace
}  // namespace zetpa
