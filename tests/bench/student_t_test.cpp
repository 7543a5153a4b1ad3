#include "bench/student_t.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace ravelin {
namespace {

// The 97.5 % points of the printed t table, which make 95 % intervals.
TEST(StudentTTest, QuantilesOfThePrintedTable)
{
    struct Case {
        double degrees;
        double quantile;
    };
    const Case cases[] = { { 1, 12.706 }, { 2, 4.303 }, { 3, 3.182 }, { 4, 2.776 }, { 5, 2.571 }, { 9, 2.262 },
        { 19, 2.093 }, { 29, 2.045 }, { 100, 1.984 }, { 1e6, 1.960 } };
    for (const Case& c : cases)
        EXPECT_NEAR(StudentTQuantile(0.975, c.degrees), c.quantile, 0.0005) << c.degrees;
    // The 95 % point of one degree of freedom (6.314) and the 99.5 % point of ten (3.169).
    EXPECT_NEAR(StudentTQuantile(0.95, 1), 6.314, 0.0005);
    EXPECT_NEAR(StudentTQuantile(0.995, 10), 3.169, 0.0005);
}

// One and two degrees of freedom have closed forms: p = 1 - 2 atan(t) / pi (the Cauchy law) and
// p = 1 - t / sqrt(2 + t^2).
TEST(StudentTTest, TwoSidedPValues)
{
    for (const double t : { 0.0, 0.5, 1.0, 2.0, 10.0, 100.0 }) {
        EXPECT_NEAR(StudentTTwoSidedP(t, 1), 1.0 - 2.0 * std::atan(t) / std::numbers::pi, 1e-12) << t;
        EXPECT_NEAR(StudentTTwoSidedP(-t, 2), 1.0 - t / std::sqrt(2.0 + t * t), 1e-12) << t;
    }
    // Fractional degrees, as Welch's test gives them.
    EXPECT_NEAR(StudentTTwoSidedP(3.0, 5.5), 0.026723, 1e-6);
    EXPECT_NEAR(StudentTTwoSidedP(2.0, 8), 0.080516, 1e-6);
    EXPECT_DOUBLE_EQ(StudentTTwoSidedP(INFINITY, 4), 0.0);
}

TEST(StudentTTest, WelchOfKnownSamples)
{
    // {1, 2, 3, 4, 5} against {3, 4, 5, 6, 7}: means 3 and 5, deviations sqrt(2.5), standard
    // error sqrt(0.5 + 0.5) = 1, t = 2, df = 1 / (0.25 / 4 + 0.25 / 4) = 8.
    const double deviation = std::sqrt(2.5);
    const WelchResult equal = WelchTTest(3.0, deviation, 5, 5.0, deviation, 5);
    EXPECT_DOUBLE_EQ(equal.dT, 2.0);
    EXPECT_NEAR(equal.dDegreesOfFreedom, 8.0, 1e-12);
    EXPECT_NEAR(equal.dP, 0.080516, 1e-6);

    // {10, 11, 12} against {13, 14, 15, 16, 17}: t = 4 / sqrt(1/3 + 1/2) = 4.382,
    // df = (5/6)^2 / ((1/3)^2 / 2 + (1/2)^2 / 4) = 5.882, p = 0.00488.
    const WelchResult unequal = WelchTTest(11.0, 1.0, 3, 15.0, deviation, 5);
    EXPECT_NEAR(unequal.dT, 4.0 / std::sqrt(5.0 / 6.0), 1e-12);
    EXPECT_NEAR(unequal.dDegreesOfFreedom, 5.882353, 1e-6);
    EXPECT_NEAR(unequal.dP, 0.004883, 1e-6);
    // The sign follows B - A; the p-value does not.
    const WelchResult reversed = WelchTTest(15.0, deviation, 5, 11.0, 1.0, 3);
    EXPECT_NEAR(reversed.dT, -unequal.dT, 1e-12);
    EXPECT_NEAR(reversed.dP, unequal.dP, 1e-12);

    // No deviation on either side: equal means are no difference, unequal ones a certain one.
    EXPECT_DOUBLE_EQ(WelchTTest(4.0, 0.0, 3, 4.0, 0.0, 3).dP, 1.0);
    EXPECT_DOUBLE_EQ(WelchTTest(4.0, 0.0, 3, 5.0, 0.0, 3).dP, 0.0);
}

} // namespace
} // namespace ravelin
