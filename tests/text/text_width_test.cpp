#include "text/text_width.h"

#include <gtest/gtest.h>

namespace ravelin {
namespace {

TEST(TextWidthTest, WideCharactersTakeTwoColumns)
{
    struct Case {
        const char* text;
        std::size_t width;
    };
    const Case cases[] = {
        { "", 0 },
        { "mean", 4 },
        { "平均", 4 },
        { "95 %信頼区間", 12 },
        // Half-width katakana takes one column, as the terminal draws it.
        { "ﾊﾞｰｼﾞｮﾝ", 7 },
        { "±", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalWidth(c.text), c.width) << c.text;
    EXPECT_EQ(PadRight("平均", 6), "平均  ");
    EXPECT_EQ(PadLeft("平均", 6), "  平均");
    EXPECT_EQ(PadLeft("condition", 4), "condition");
}

} // namespace
} // namespace ravelin
