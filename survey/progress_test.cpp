// The survey's progress line: seeds done, the share, the rate so far and the time left
// for the seeds left at that rate.

#include "survey/progress.h"

#include <gtest/gtest.h>

namespace zetpa {
namespace {

TEST(ProgressLine, FiguresFromTheSeedsDoneAndLeft) {
    struct row {
        std::int32_t done, seeds;
        double seconds;
        const char* line;
    };
    const row rows[] = {
        {0, 65536, 0.0, "0/65536 seeds"},
        {0, 100, 5.0, "0/100 seeds"},  // no rate yet, so no time left
        {10, 100, 0.0, "10/100 seeds"},
        {1000, 4000, 2.0, "1000/4000 seeds   25.0%  500 seeds/s  6.0 s left"},
        {3, 7, 1.5, "3/7 seeds   42.9%  2 seeds/s  2.0 s left"},
        {100, 65536, 0.25, "100/65536 seeds    0.2%  400 seeds/s  163.6 s left"},
        {65535, 65536, 10.0, "65535/65536 seeds  100.0%  6554 seeds/s  0.0 s left"},
        {4000, 4000, 8.0, "4000/4000 seeds  100.0%  500 seeds/s  0.0 s left"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(progress_line(r.done, r.seeds, r.seconds), r.line);
    }
}

}  // namespace
}  // namespace zetpa
