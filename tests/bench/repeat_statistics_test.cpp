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
        SampleStatistics expected;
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
        EXPECT_DOUBLE_EQ(s.dMinimum, c.expected.dMinimum) << ::testing::PrintToString(c.values);
        EXPECT_DOUBLE_EQ(s.dMedian, c.expected.dMedian) << ::testing::PrintToString(c.values);
        EXPECT_DOUBLE_EQ(s.dMaximum, c.expected.dMaximum) << ::testing::PrintToString(c.values);
        EXPECT_DOUBLE_EQ(s.dRelativeSpread, c.expected.dRelativeSpread) << ::testing::PrintToString(c.values);
    }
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
