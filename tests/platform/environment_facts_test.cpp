/*
 * Checks two text parsers on literal strings: one reads load averages and gives no value when it
 * cannot, the other picks out the bracketed word and gives an empty string when there is none.
 */
#include "platform/environment_facts.h"

#include <gtest/gtest.h>

namespace ravelin {
namespace {

TEST(EnvironmentFactsTest, LoadAveragesAreTheFirstThreeFields)
{
    const std::optional<LoadAverages> averages = LoadAveragesFromText("7.67 2.91 1.67 11/272 17075\n");
    ASSERT_TRUE(averages);
    EXPECT_DOUBLE_EQ(averages->d1Minute, 7.67);
    EXPECT_DOUBLE_EQ(averages->d5Minutes, 2.91);
    EXPECT_DOUBLE_EQ(averages->d15Minutes, 1.67);
    // Empty text, two fields and words are refused alike, so a partial reading never yields some
    // of the averages.
    for (const char* text : { "", "0.5 0.25", "load high" })
        EXPECT_FALSE(LoadAveragesFromText(text)) << text;
}

TEST(EnvironmentFactsTest, SelectedModeIsTheBracketedWord)
{
    struct Case {
        const char* text;
        const char* mode;
    };
    for (const Case& c : { Case { "always [madvise] never\n", "madvise" }, Case { "[always] madvise never", "always" },
             Case { "always madvise [never]", "never" }, Case { "", "" }, Case { "always madvise never", "" },
             Case { "[unclosed", "" } })
        EXPECT_EQ(SelectedMode(c.text), c.mode) << c.text;
}

} // namespace
} // namespace ravelin
