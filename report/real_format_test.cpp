#include "report/real_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "report/format.h"

namespace zetpa {
namespace {

TEST(RealFormat, TwoStepRoundingHalfUp) {
    struct row {
        double value;
        int width, decimals;
        std::string expected;
    };
    const row rows[] = {
        {3153.0 / 8, 7, 2, " 394.13"},    // exact half
        {3.125, 5, 2, " 3.13"},           // exact half
        {0.03125, 6, 4, "0.0313"},        // exact half
        {107.0 / 40, 7, 2, "   2.68"},    // 2.67499999999999982... has 16 digits 2.675000000000000
        {1999.0 / 200, 7, 2, "   9.99"},  // 9.99499999999999921... has 16 digits 9.994999999999999
        {99.999, 5, 2, "100.00"},         // the carry adds a digit in front
        {0.0, 7, 2, "   0.00"},
        {-0.0, 4, 2, "0.00"},
        {0.0, 6, 4, "0.0000"},
        {100000.0, 7, 2, "100000.00"},  // the width is a minimum
        {100.0, 5, 2, "100.00"},
        {0.005, 4, 2, "0.01"},  // 0.005000000000000000104...
        {0.0049, 4, 2, "0.00"},
        {0.6250, 6, 4, "0.6250"},
        {7.0 / 12, 6, 4, "0.5833"},
        {198.81, 7, 2, " 198.81"},
        {51.125, 7, 2, "  51.13"},
        {0.95, 4, 2, "0.95"},
        {1e300, 4, 2, "1000000000000000" + std::string(285, '0') + ".00"},
        {DBL_TRUE_MIN, 6, 4, "0.0000"},
        {1e16, 4, 2, "10000000000000000.00"},
        {2147483647.0 / 3, 7, 2, "715827882.33"},
    };
    for (const row& r : rows)
        EXPECT_EQ(format_real(r.value, r.width, r.decimals), r.expected)
            << r.value << " %" << r.width << "." << r.decimals << "f";
}

TEST(RealFormat, SixteenDigitsBeforeTheCut) {
    // 0.285 is stored as 0.28499999999999998..., whose 16 digits 0.2850000000000000
    // round up under a cut to two places, where exact rounding would give 0.28.
    EXPECT_EQ(format_real(0.285, 4, 2), "0.29");
    // 1.0000000000000002 (one ulp above 1) has 16 digits 1.000000000000000.
    EXPECT_EQ(format_real(std::nextafter(1.0, 2.0), 6, 4), "1.0000");
}

TEST(Format, ProgramConversions) {
    EXPECT_EQ(format("%8ld |%5d|%02d|%4d|%%", 12, 7, 3, 12345), "      12 |    7|03|12345|%");
    EXPECT_EQ(format("%s%5ld%s", "<", 100000, ">"), "<100000>");
    EXPECT_EQ(format(" %10ld %7.2f", 187, 93.5), "        187   93.50");
    EXPECT_EQ(format("(%5.2f%%)", 100.0), "(100.00%)");
    EXPECT_EQ(format("%ld", std::int64_t{5000000000}), "5000000000");
}

}  // namespace
}  // namespace zetpa
