/*
 * Checks that result text keeps its decimal point while the C locale writes a comma; a plain
 * snprintf first proves that the comma is really in force.
 */
#include "text/format_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "bench/result_text.h"
#include "support/comma_locale.h"
#include "text/strings.h"

namespace ravelin {
namespace {

// The dialog program runs under the user's locale, which may write a decimal comma.
class CommaLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProcessLanguageForTesting(Language::English);
        PinThreadLocale();
        m_pLocale = std::make_unique<testing::CommaLocale>();
        // A skip in SetUp passes over the test body but not TearDown, so the language set above is
        // put back even on a machine without such a locale.
        if (!m_pLocale->IsActive())
            GTEST_SKIP() << "no locale with a decimal comma can be had on this machine";
    }
    void TearDown() override
    {
        m_pLocale.reset();
        SetProcessLanguageForTesting(LanguageFromEnvironment());
        PinThreadLocale();
    }

    std::unique_ptr<testing::CommaLocale> m_pLocale;
};

TEST_F(CommaLocaleTest, NumbersKeepTheirDecimalPoint)
{
    char plain[16];
    std::snprintf(plain, sizeof plain, "%.1f", 2.5);
    ASSERT_STREQ(plain, "2,5") << "the locale in use writes a decimal comma";

    EXPECT_EQ(FormatText("%.1fMHz (%.1f * %.2f)", 166.2, 95.0, 1.75), "166.2MHz (95.0 * 1.75)");
    EXPECT_EQ(SpeedText(2.5), " 2.50x ");
    EXPECT_EQ(SpeedText(0.5), " 0.5x ");
    EXPECT_EQ(FormatDuration(4.02, 1, 0), "4.02sec");
}

} // namespace
} // namespace ravelin
