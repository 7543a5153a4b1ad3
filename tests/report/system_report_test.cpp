#include "report/system_report.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "report/fake_system_facts.h"
#include "support/fake_encoders.h"
#include "text/strings.h"

namespace ravelin {
namespace {

class SystemReportTest : public ::testing::Test {
protected:
    SystemReportTest()
    {
        m_facts.m_version.nPlatformId = kPlatformLinux;
        m_facts.m_version.strRelease = "6.1.0-18-amd64";
        m_facts.m_version.strPrettyName = "Debian GNU/Linux 12 (bookworm)";
        m_facts.m_nProcessors = 4;
        m_facts.m_qwMemoryBytes = 130ull << 20;
        m_facts.m_now = { 2026, 3, 7, 9, 5, 3 };
        Use(Language::English);
    }
    ~SystemReportTest() override
    {
        m_lib.Free();
        Use(LanguageFromEnvironment());
    }
    static void Use(Language language)
    {
        SetProcessLanguageForTesting(language);
        PinThreadLocale();
    }
    void Build() { BuildSystemReport({ m_info, m_figures, m_checks, m_lib, m_facts }, m_dialog); }

    testing::FakeSystemFacts m_facts;
    CSystemInfo m_info;
    MeasuredFigures m_figures;
    ProcessorChecks m_checks;
    CEncoderLib m_lib;
    CBenchDlgFields m_dialog;
};

TEST_F(SystemReportTest, EmptyRecordWithoutLibrary)
{
    m_dialog.m_strLog = "old log";
    m_dialog.m_bUsePsy = 1;
    m_dialog.m_bLoopMode = 1;
    m_dialog.m_bMMX = 1;
    m_dialog.m_strUnits = "stale";
    m_figures.fMemBandwidth = 2048.25f;
    m_figures.fMemLatency = 180.0f;
    Build();

    const std::string expected = "--- Ravelin 1.28 [2026/03/07 9:05:03] ---\r\n"
                                 "[OS] Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)\r\n"
                                 "[CPU] Unknown CPU * 4 / ? MHz\r\n"
                                 " Memory       132MB, 2048.25MB/s, 180clk\r\n"
                                 "[DLL] Not Found";
    EXPECT_EQ(m_dialog.m_strReport, expected);
    EXPECT_EQ(m_dialog.m_strLog, "old log" + expected);
    EXPECT_EQ(m_dialog.m_strOS, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(m_dialog.m_strCpu, "Unknown * 4");
    EXPECT_EQ(m_dialog.m_strClock, "? MHz");
    EXPECT_EQ(m_dialog.m_nCpuCount, 4);
    EXPECT_EQ(m_dialog.m_nUseCpu, 4);
    EXPECT_EQ(m_dialog.m_dwUnitStates, 0u);
    EXPECT_EQ(m_dialog.m_strUnits, "");
    EXPECT_EQ(m_dialog.m_bMMX + m_dialog.m_bSSE + m_dialog.m_bSSE2 + m_dialog.m_b3DNow + m_dialog.m_bE3DNow, 0);
    EXPECT_EQ(m_dialog.m_strDllVersion, "Not Found");
    EXPECT_EQ(m_dialog.m_bUsePsy, 1) << "psycho-acoustics and loop mode are left alone";
    EXPECT_EQ(m_dialog.m_bLoopMode, 1);

    // Built again, the report starts afresh and the log grows by it.
    m_facts.m_now.nSecond = 4;
    Build();
    EXPECT_EQ(m_dialog.m_strReport.substr(0, 42), "--- Ravelin 1.28 [2026/03/07 9:05:04] ---\r");
    EXPECT_EQ(m_dialog.m_strLog, "old log" + expected + m_dialog.m_strReport);
}

TEST_F(SystemReportTest, JapaneseTextsAndTheSseWarning)
{
    Use(Language::Japanese);
    m_info.m_dwFeatures = 1u << 25;
    m_checks.bSseEnabled = 0;
    m_facts.m_nProcessors = 1;
    Build();
    EXPECT_EQ(m_dialog.m_strReport,
        "--- Ravelin 1.28 [2026/03/07 9:05:03] ---\r\n"
        "[OS] Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)\r\n"
        " SSEに対応していません\r\n"
        "[CPU] Unknown CPU / ? MHz\r\n"
        " MMXE SSE\r\n"
        " Memory       132MB\r\n"
        "[DLL] 見つかりませんでした");
    EXPECT_EQ(m_dialog.m_strCpu, "Unknown");

    m_checks.bSseEnabled = 1;
    Build();
    EXPECT_EQ(m_dialog.m_strReport.find("SSEに対応"), std::string::npos);
}

TEST_F(SystemReportTest, BoundLibraryGivesUnitsAndVersion)
{
    ASSERT_NE(std::getenv("FAKE_ENCODER_DIR"), nullptr);
    ASSERT_EQ(m_lib.Load(testing::FakeEncoderPath("fake_all_units.so")), 0);
    Build();
    EXPECT_EQ(m_dialog.m_dwUnitStates, 0xAEu);
    EXPECT_EQ(m_dialog.m_strUnits, "MMX SSE SSE2 3DNow! E3DNow! ");
    EXPECT_EQ(m_dialog.m_bMMX + m_dialog.m_bSSE + m_dialog.m_bSSE2 + m_dialog.m_b3DNow + m_dialog.m_bE3DNow, 5);
    EXPECT_EQ(m_dialog.m_strDllVersion, "fake encoder 1.0");
    const std::string tail = "\r\n[DLL] LUMO DLL fake encoder 1.0";
    ASSERT_GE(m_dialog.m_strReport.size(), tail.size());
    EXPECT_EQ(m_dialog.m_strReport.substr(m_dialog.m_strReport.size() - tail.size()), tail);

    ASSERT_EQ(m_lib.Load(testing::FakeEncoderPath("fake_complete.so")), 0);
    Build();
    EXPECT_EQ(m_dialog.m_strUnits, "MMX SSE SSE2 ");
    EXPECT_EQ(m_dialog.m_b3DNow, 0);
    EXPECT_EQ(m_dialog.m_bE3DNow, 0);
}

} // namespace
} // namespace ravelin
