/*
 * Checks the text of the uncertainty table, built from per-condition speeds, in English and
 * Japanese. Spacing and rounding are part of the expected strings.
 */
#include "cli/run_summary.h"

#include <gtest/gtest.h>

#include "text/strings.h"

namespace ravelin {
namespace {

// Samples keep the order of the speeds, because outlying runs are reported by position, counted
// from 1.
ConditionResult Result(std::uint32_t cpus, const std::vector<double>& speeds)
{
    ConditionResult result;
    result.condition.bMMX = 1;
    result.condition.nCpuCount = cpus;
    for (const double speed : speeds)
        result.samples.push_back({ speed, 4.0 });
    result.speed = Summarise(speeds);
    return result;
}

TEST(RunSummaryTest, UncertaintyTableFromThreeRunsInBothLanguages)
{
    // cpus 1: mean 12, sd 2, 12 -+ 4.303 * 2 / sqrt(3); cpus 2: Q1 10.5, Q3 12, run 5 beyond 14.25.
    const std::vector<ConditionResult> results
        = { Result(1, { 14.0, 10.0, 12.0 }), Result(2, { 12.0, 10.0, 11.0, 10.5, 30.0 }) };
    SetProcessLanguageForTesting(Language::English);
    // For cpus 2, t is 2.776 with five runs: 2.776 * 8.58 / sqrt(5) = 10.66 either side of 14.70.
    // The outlying 30 stays in the mean and the deviation.
    EXPECT_EQ(UncertaintyTableText(results, 5),
        "the mean, its 95 % confidence interval (Student's t), and runs beyond 1.5 IQR\n"
        "condition                           mean  95 % confidence interval   std. dev.  outlying runs\n"
        "units mmx / psy off / cpus 1      12.00x            7.03x - 16.97x       2.00x  none\n"
        "units mmx / psy off / cpus 2      14.70x            4.04x - 25.36x       8.58x  5\n");
    SetProcessLanguageForTesting(Language::Japanese);
    const std::string japanese = UncertaintyTableText(results, 5);
    // The title line is cut off before comparing. The first heading fills four columns, so 32
    // spaces put the next one at column 36, as in English.
    EXPECT_EQ(japanese.substr(japanese.find('\n') + 1),
        "条件" + std::string(32, ' ')
            + "平均    95 %信頼区間    標準偏差  外れた回\n"
              "units mmx / psy off / cpus 1      12.00x  7.03x - 16.97x       2.00x  なし\n"
              "units mmx / psy off / cpus 2      14.70x  4.04x - 25.36x       8.58x  5\n");
    SetProcessLanguageForTesting(Language::English);

    // Fewer than three runs: the median table says all there is.
    EXPECT_EQ(UncertaintyTableText(results, 2), "");
    // The run count passed in decides, not the samples held: 2 gave nothing above although the
    // results hold three and five. Without conditions, enough runs give nothing either.
    EXPECT_EQ(UncertaintyTableText({}, 3), "");
}

} // namespace
} // namespace ravelin
