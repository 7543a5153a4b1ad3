/*
 * Checks the CSV form of a memory sweep in both directions: the exact text written, the values
 * read back, and the texts the parser must refuse by returning nothing. Sample() and kSampleCsv
 * describe the same sweep, so a change to one needs the same change to the other. The text must
 * not depend on the process's locale.
 */
#include "results/sweep_csv.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/comma_locale.h"

namespace ravelin {
namespace {

RecordedSweep Sample()
{
    RecordedSweep sweep;
    sweep.caches = { 48, 2048, 491520 };
    sweep.fClockMHz = 2600.0f;
    // Sizes are in bytes here and in KB in the text: 256u << 20 becomes 262144. The nanoseconds
    // follow from the clock: 4.25 clocks / 2.6 GHz = 1.635.
    sweep.points = { { 4096, 4.25f, 1.635f, 154838.4f }, { 1218 * 1024, 15.5f, 5.962f, 76639.2f },
        { 256u << 20, 863.0f, 331.923f, 9787.8f } };
    return sweep;
}

// The header first, so that CSV readers take the columns; the comment after the points.
constexpr const char* kSampleCsv = "size_kb,latency_clk,latency_ns,bandwidth_mib_s\n"
                                   "4,4.25,1.635,154838.4\n"
                                   "1218,15.50,5.962,76639.2\n"
                                   "262144,863.00,331.923,9787.8\n"
                                   "# L1D_KB=48 L2_KB=2048 L3_KB=491520 clock_MHz=2600.0\n";

TEST(MemorySweepCsv, WritesCachesClockAndOnePointPerLine)
{
    EXPECT_EQ(MemorySweepCsv(Sample()), kSampleCsv);
}

TEST(MemorySweepCsv, KeepsTheDecimalPointUnderACommaLocale)
{
    std::string text;
    std::optional<RecordedSweep> read;
    {
        // The block ends the comma locale before the results are compared; both writing and
        // parsing must happen inside it.
        const testing::CommaLocale comma;
        if (!comma.IsActive())
            GTEST_SKIP() << "no locale with a decimal comma can be had on this machine";
        char plain[16];
        std::snprintf(plain, sizeof plain, "%.1f", 2.5);
        // Without this proof that printf is affected, the test could pass without testing
        // anything.
        ASSERT_STREQ(plain, "2,5") << "the locale in use writes a decimal comma";
        text = MemorySweepCsv(Sample());
        read = ParseMemorySweepCsv(text);
    }
    EXPECT_EQ(text, kSampleCsv);
    ASSERT_TRUE(read);
    // A parser that obeyed the locale could stop at the point and read 4.
    EXPECT_FLOAT_EQ(read->points[0].fLatencyClocks, 4.25f);
}

TEST(MemorySweepCsv, ReadsBackWhatItWrote)
{
    const std::optional<RecordedSweep> read = ParseMemorySweepCsv(kSampleCsv);
    ASSERT_TRUE(read);
    const RecordedSweep sample = Sample();
    EXPECT_EQ(read->caches, sample.caches);
    EXPECT_FLOAT_EQ(read->fClockMHz, 2600.0f);
    ASSERT_EQ(read->points.size(), sample.points.size());
    for (std::size_t i = 0; i < sample.points.size(); ++i) {
        EXPECT_EQ(read->points[i].dwSize, sample.points[i].dwSize) << i;
        // Each tolerance is half a unit of the last digit written: two decimals for clocks, three
        // for nanoseconds, one for bandwidth.
        EXPECT_NEAR(read->points[i].fLatencyClocks, sample.points[i].fLatencyClocks, 0.005) << i;
        EXPECT_NEAR(read->points[i].fLatencyNs, sample.points[i].fLatencyNs, 0.0005) << i;
        EXPECT_NEAR(read->points[i].fBandwidth, sample.points[i].fBandwidth, 0.05) << i;
    }
}

TEST(MemorySweepCsv, RefusesWhatIsNoSweep)
{
    const std::string header = "size_kb,latency_clk,latency_ns,bandwidth_mib_s\n";
    // L3_KB=0 is accepted, as the last case shows, while leaving the key out is refused.
    const std::string comment = "# L1D_KB=48 L2_KB=2048 L3_KB=0 clock_MHz=2600.0\n";
    // Some limits: 4194304 KB is 2^32 bytes, one more than 32 bits can hold; 1e39 exceeds the
    // largest float, about 3.4e38; 3e9 exceeds 2147483647. A nan compares false with any bound, so
    // a plain "too small or too large" test would let it through.
    const std::pair<const char*, std::string> cases[] = {
        { "empty", "" },
        { "no comment line", header + "4,1,1,1\n" },
        { "the comment before the header", comment + header + "4,1,1,1\n" },
        { "a point after the comment", header + comment + "4,1,1,1\n" },
        { "a cache missing", header + "# L1D_KB=48 L2_KB=2048 clock_MHz=1.0\n" },
        { "another header", "size,lat,ns,bw\n" + comment },
        { "three fields", header + "4,1.0,2.0\n" + comment },
        { "five fields", header + "4,1.0,2.0,3.0,4.0\n" + comment },
        { "not a number", header + "4,fast,2.0,3.0\n" + comment },
        { "a negative figure", header + "4,1.0,-2.0,3.0\n" + comment },
        { "a size below 4 KB", header + "2,1.0,2.0,3.0\n" + comment },
        { "a size the probes cannot take", header + "4194304,1.0,2.0,3.0\n" + comment },
        // Checked for range before the conversion to float and to int.
        { "a latency beyond a float", header + "4,1e300,2.0,3.0\n" + comment },
        { "a bandwidth beyond a float", header + "4,1.0,2.0,1e39\n" + comment },
        { "an infinite figure", header + "4,1.0,inf,3.0\n" + comment },
        { "not a number at all", header + "4,1.0,nan,3.0\n" + comment },
        { "a cache beyond an int", header + "# L1D_KB=1e300 L2_KB=2048 L3_KB=0\n" },
        { "a cache beyond 31 bits", header + "# L1D_KB=48 L2_KB=3e9 L3_KB=0\n" },
        { "a cache that is no number", header + "# L1D_KB=48 L2_KB=nan L3_KB=0\n" },
    };
    for (const auto& [name, text] : cases)
        EXPECT_FALSE(ParseMemorySweepCsv(text)) << name;
    // Header and comment alone make a valid sweep, so points may be empty and callers cannot count
    // on a first one.
    const std::optional<RecordedSweep> noPoints = ParseMemorySweepCsv(header + comment);
    ASSERT_TRUE(noPoints) << "a sweep stopped before its first size";
    EXPECT_TRUE(noPoints->points.empty());
    EXPECT_EQ(noPoints->caches, (MemorySweepCaches { 48, 2048, 0 }));
}

} // namespace
} // namespace ravelin
