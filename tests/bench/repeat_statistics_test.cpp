#include "bench/repeat_statistics.h"

#include <gtest/gtest.h>

#include "bench/noise_check.h"
#include "bench/scaling_table.h"

namespace ravelin {
namespace {

TEST(RepeatStatisticsTest, MinimumMedianMaximumAndRelativeSpread)
{
    struct Case {
        std::vector<double> values;
        struct {
            double minimum, median, maximum, spread;
        } expected;
    };
    const Case cases[] = {
        { {}, { 0.0, 0.0, 0.0, 0.0 } },
        { { 5.0 }, { 5.0, 5.0, 5.0, 0.0 } },
        { { 3.0, 1.0, 2.0 }, { 1.0, 2.0, 3.0, 1.0 } },
        // An even count takes the mean of the two middle values.
        { { 4.0, 1.0, 3.0, 2.0 }, { 1.0, 2.5, 4.0, 1.2 } },
        { { 12.0, 10.0, 11.0, 10.5, 30.0 }, { 10.0, 11.0, 30.0, 20.0 / 11.0 } },
        // Nothing measured: no spread rather than a division by zero.
        { { 0.0, 0.0 }, { 0.0, 0.0, 0.0, 0.0 } },
    };
    for (const Case& c : cases) {
        const SampleStatistics s = Summarise(c.values);
        EXPECT_DOUBLE_EQ(s.dMinimum, c.expected.minimum) << ::testing::PrintToString(c.values);
        EXPECT_DOUBLE_EQ(s.dMedian, c.expected.median) << ::testing::PrintToString(c.values);
        EXPECT_DOUBLE_EQ(s.dMaximum, c.expected.maximum) << ::testing::PrintToString(c.values);
        EXPECT_DOUBLE_EQ(s.dRelativeSpread, c.expected.spread) << ::testing::PrintToString(c.values);
        EXPECT_EQ(s.nSamples, static_cast<int>(c.values.size()));
    }
}

// Worked by hand: mean, the deviation of n - 1, and mean -+ t(0.975, n - 1) * deviation / sqrt(n)
// with t from the printed table (4.303 for two degrees of freedom, 2.776 for four).
TEST(RepeatStatisticsTest, MeanDeviationAndConfidenceInterval)
{
    struct Case {
        std::vector<double> values;
        double mean;
        std::optional<double> deviation;
        std::optional<double> halfWidth;
    };
    const Case cases[] = {
        { { 7.0 }, 7.0, std::nullopt, std::nullopt },
        // sd = sqrt(2 / 1) = 1.414; 12.706 * 1.414 / sqrt(2) = 12.706
        { { 4.0, 6.0 }, 5.0, 1.4142135623730951, 12.706204736174705 },
        // sd = sqrt(8 / 2) = 2; 4.303 * 2 / sqrt(3) = 4.968
        { { 14.0, 10.0, 12.0 }, 12.0, 2.0, 4.3026527297494639 * 2.0 / 1.7320508075688772 },
        // sd = sqrt(10 / 4) = 1.581; 2.776 * 1.581 / sqrt(5) = 1.963
        { { 1.0, 2.0, 3.0, 4.0, 5.0 }, 3.0, 1.5811388300841898,
            2.7764451051977934 * 1.5811388300841898 / 2.2360679774997898 },
        // Identical samples: no deviation, an interval of no width.
        { { 9.0, 9.0, 9.0 }, 9.0, 0.0, 0.0 },
    };
    for (const Case& c : cases) {
        const SampleStatistics s = Summarise(c.values);
        EXPECT_DOUBLE_EQ(s.dMean, c.mean) << ::testing::PrintToString(c.values);
        ASSERT_EQ(s.standardDeviation.has_value(), c.deviation.has_value()) << ::testing::PrintToString(c.values);
        ASSERT_EQ(s.confidence95.has_value(), c.halfWidth.has_value());
        if (!c.deviation)
            continue;
        EXPECT_NEAR(*s.standardDeviation, *c.deviation, 1e-12) << ::testing::PrintToString(c.values);
        EXPECT_NEAR(s.confidence95->dLow, c.mean - *c.halfWidth, 1e-9) << ::testing::PrintToString(c.values);
        EXPECT_NEAR(s.confidence95->dHigh, c.mean + *c.halfWidth, 1e-9) << ::testing::PrintToString(c.values);
    }
}

// Quartiles by linear interpolation between order statistics; a sample beyond 1.5 interquartile
// ranges outside them is an outlier, named by its place in the order measured.
TEST(RepeatStatisticsTest, OutliersBeyondOneAndAHalfInterquartileRanges)
{
    struct Case {
        std::vector<double> values;
        std::vector<std::size_t> outliers;
    };
    const Case cases[] = {
        // Two samples: too few for quartiles.
        { { 1.0, 100.0 }, {} },
        // Three can never hold one: the far sample moves its own quartile with it.
        { { 1.0, 2.0, 100.0 }, {} },
        // Q1 10.5, Q3 12, fences 8.25 and 14.25.
        { { 12.0, 10.0, 11.0, 10.5, 30.0 }, { 4 } },
        { { 12.0, 10.0, 11.0, 10.5, 14.25 }, {} },
        { { 12.0, 10.0, 11.0, 10.5, 14.26 }, { 4 } },
        // A slow sample is flagged as well as a fast one: Q1 98.5, Q3 100.5, fences 95.5 and 103.5.
        { { 100.0, 99.0, 50.0, 101.0, 98.0, 100.0, 160.0 }, { 2, 6 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Summarise(c.values).outliers, c.outliers) << ::testing::PrintToString(c.values);
}

TEST(RepeatStatisticsTest, NoisyAboveTenPercentSpreadOrAQuarterOfTheProcessorsBusy)
{
    struct Case {
        std::vector<double> spreads;
        std::optional<double> load;
        int processors;
        std::vector<std::string> reasons;
    };
    // 10.5 / 105 is exactly the threshold: not above it.
    const double atThreshold = Summarise({ 100.0, 105.0, 110.5 }).dRelativeSpread;
    const double justAbove = Summarise({ 100.0, 105.0, 110.6 }).dRelativeSpread;
    const Case cases[] = {
        { { 0.0, 0.05 }, 0.5, 16, {} },
        { { atThreshold }, std::nullopt, 16, {} },
        { { justAbove, 0.02 }, std::nullopt, 16, { "the spread of 1 of 2 conditions exceeds 10 % (largest 10.1 %)" } },
        { { 0.31, 0.2, 0.0 }, std::nullopt, 16, { "the spread of 2 of 3 conditions exceeds 10 % (largest 31.0 %)" } },
        { {}, 4.0, 16, {} },
        { {}, 4.01, 16, { "the load average at the start was 4.01, above a quarter of the 16 processors" } },
        { { 0.5 }, 1.5, 4,
            { "the spread of 1 of 1 conditions exceeds 10 % (largest 50.0 %)",
                "the load average at the start was 1.50, above a quarter of the 4 processors" } },
    };
    for (const Case& c : cases) {
        const NoiseAssessment assessment = AssessNoise(c.spreads, c.load, c.processors);
        EXPECT_EQ(assessment.reasons, c.reasons) << ::testing::PrintToString(c.spreads);
        EXPECT_EQ(assessment.IsNoisy(), !c.reasons.empty());
    }
}

TEST(RepeatStatisticsTest, ScalingAgainstTheFewestProcessors)
{
    const std::vector<ScalingRow> rows = ScalingTable({ { 4, 30.0 }, { 1, 10.0 }, { 2, 18.0 } });
    ASSERT_EQ(rows.size(), 3u);
    const int processors[] = { 1, 2, 4 };
    const double speedUps[] = { 1.0, 1.8, 3.0 };
    const double efficiencies[] = { 1.0, 0.9, 0.75 };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].nProcessors, processors[i]);
        ASSERT_TRUE(rows[i].speedUp && rows[i].efficiency);
        EXPECT_DOUBLE_EQ(*rows[i].speedUp, speedUps[i]);
        EXPECT_DOUBLE_EQ(*rows[i].efficiency, efficiencies[i]);
    }

    // Without one processor measured, the base is the smallest count.
    const std::vector<ScalingRow> fromTwo = ScalingTable({ { 2, 20.0 }, { 4, 30.0 } });
    ASSERT_TRUE(fromTwo[1].speedUp && fromTwo[1].efficiency);
    EXPECT_DOUBLE_EQ(*fromTwo[1].speedUp, 1.5);
    EXPECT_DOUBLE_EQ(*fromTwo[1].efficiency, 0.75);

    // A base that measured nothing gives no ratios.
    for (const ScalingRow& row : ScalingTable({ { 1, 0.0 }, { 2, 5.0 } })) {
        EXPECT_FALSE(row.speedUp);
        EXPECT_FALSE(row.efficiency);
    }
    EXPECT_TRUE(ScalingTable({}).empty());
}

} // namespace
} // namespace ravelin
