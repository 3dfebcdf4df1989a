#include "survey/progress.h"

#include <gtest/gtest.h>

namespace zetpa {
namespace {

TEST(Progress, LineRoundsAsTheSummaryDoes) {
    // Exact halves round up, as in zetpa's report: 1 of 16 is 6.25%, and 1 seed in 0.4 s
    // is 2.5 seeds a second (printf would give 6.2 and 2).
    EXPECT_EQ(progress_line(1, 16, 0.4), "1/16 seeds    6.3%  3 seeds/s  6.0 s left");
    EXPECT_EQ(progress_line(50, 100, 2), "50/100 seeds   50.0%  25 seeds/s  2.0 s left");
    EXPECT_EQ(progress_line(65535, 65536, 0.25),
              "65535/65536 seeds  100.0%  262140 seeds/s  0.0 s left");
    // Before the first run or the first tick, no rate to give.
    EXPECT_EQ(progress_line(0, 100, 1), "0/100 seeds");
    EXPECT_EQ(progress_line(5, 100, 0), "5/100 seeds");
}

}  // namespace
}  // namespace zetpa
