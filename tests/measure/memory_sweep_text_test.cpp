/*
 * Checks the sweep's texts: block sizes with a fitting unit, and the progress and closing lines in
 * English and Japanese.
 */
#include "measure/memory_sweep_text.h"

#include <gtest/gtest.h>

#include "text/strings.h"

namespace ravelin {
namespace {

TEST(MemorySweepText, SizesInKBMBAndGB)
{
    // Fractions are rounded to two places and whole values show none: 1218 / 1024 = 1.189 becomes
    // 1.19 MB.
    const std::pair<std::uint64_t, const char*> cases[] = {
        { 4096, "4 KB" },
        { 5120, "5 KB" },
        { 1023 * 1024, "1023 KB" },
        { 1024 * 1024, "1 MB" },
        { 1218 * 1024, "1.19 MB" },
        { 491520ull * 1024, "480 MB" },
        { 1ull << 30, "1 GB" },
        { 3526975ull * 1024, "3.36 GB" },
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(SweepSizeText(bytes), text) << bytes;
}

TEST(MemorySweepText, ProgressAndEndInBothLanguages)
{
    SetProcessLanguageForTesting(Language::English);
    // The index counts from 0 but is shown from 1, so 16 reads as 17.
    EXPECT_EQ(SweepMeasuringText(16, 65, 64 * 1024), "Measuring 64 KB (17 / 65)");
    EXPECT_EQ(SweepEndText(65, 65), "Done: 65 sizes measured");
    EXPECT_EQ(SweepEndText(3, 65), "Stopped: 3 of 65 sizes measured");
    SetProcessLanguageForTesting(Language::Japanese);
    EXPECT_EQ(SweepMeasuringText(16, 65, 64 * 1024), "64 KB を計測中 (17 / 65)");
    EXPECT_EQ(SweepEndText(65, 65), "完了: 65 サイズを計測しました");
    EXPECT_EQ(SweepEndText(3, 65), "中止: 3 / 65 サイズを計測しました");
    // The language is process-wide, so it is set back for later tests.
    SetProcessLanguageForTesting(Language::English);
}

} // namespace
} // namespace ravelin
