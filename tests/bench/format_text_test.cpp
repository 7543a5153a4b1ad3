#include "text/format_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "text/strings.h"
#include "bench/result_text.h"

namespace ravelin {
namespace {

// The dialog program runs under the user's locale, which may write a decimal comma.
class CommaLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProcessLanguageForTesting(Language::English);
        PinThreadLocale();
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8" })
            if (std::setlocale(LC_ALL, name) != nullptr)
                return;
        // None installed: build one for this test from the system's locale sources.
        m_dir = std::filesystem::temp_directory_path() / ("ravelin_locale_" + std::to_string(std::random_device {}()));
        std::filesystem::create_directories(m_dir);
        const std::string command
            = "localedef -i de_DE -f UTF-8 '" + (m_dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        [[maybe_unused]] const int status = std::system(command.c_str());
        setenv("LOCPATH", m_dir.c_str(), 1);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
            GTEST_SKIP() << "no locale with a decimal comma can be had on this machine";
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir);
        SetProcessLanguageForTesting(LanguageFromEnvironment());
        PinThreadLocale();
    }

    std::filesystem::path m_dir;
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
