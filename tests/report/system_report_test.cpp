/*
 * Builds whole system reports from made-up facts and compares their text, their short fields and
 * the run settings chosen from them. The fixture holds the inputs as members; a test changes some,
 * calls Build, and reads m_report, m_log and m_settings. Library details reach the report through
 * a LibraryIdentity, read from a bound library or given by the test.
 */
#include "report/system_report.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "bench/units.h"
#include "encoder/encoder_lib.h"
#include "report/fake_system_facts.h"
#include "support/fake_encoders.h"
#include "text/strings.h"

namespace ravelin {
namespace {

// Gives each test the same Linux machine, time and language. Build may be called repeatedly:
// m_report is replaced each time, while m_log and m_settings carry over, which is what several
// tests rely on.
class SystemReportTest : public ::testing::Test {
protected:
    SystemReportTest()
    {
        m_facts.m_version.nPlatformId = kPlatformLinux;
        m_facts.m_version.strRelease = "6.1.0-18-amd64";
        m_facts.m_version.strPrettyName = "Debian GNU/Linux 12 (bookworm)";
        m_facts.m_nProcessors = 4;
        // 130 MB shows up as 132MB in the reports, as the size is rounded up to a multiple of
        // four.
        m_facts.m_qwMemoryBytes = 130ull << 20;
        // Single digits on purpose: month, day, minute and second are padded to two places, the
        // hour is not, giving 2026/03/07 9:05:03.
        m_facts.m_now = { 2026, 3, 7, 9, 5, 3 };
        Use(Language::English);
    }
    ~SystemReportTest() override
    {
        m_lib.Free();
        // The language is state of the whole process, so it goes back to the environment's choice
        // for the tests that follow.
        Use(LanguageFromEnvironment());
    }
    static void Use(Language language)
    {
        SetProcessLanguageForTesting(language);
        PinThreadLocale();
    }
    // As a front end does: the report goes into its log and sets what a fresh report sets.
    void Build(const LibraryIdentity& library)
    {
        m_report = BuildSystemReport({ m_info, m_figures, m_checks, library, m_facts });
        m_log += m_report.strText;
        ChooseAllOffered(m_settings, m_report);
    }
    // Reads the identity anew at each call, so a library loaded since the last Build is seen.
    void Build() { Build(ReadLibraryIdentity(m_lib)); }

    testing::FakeSystemFacts m_facts;
    CSystemInfo m_info;
    MeasuredFigures m_figures;
    ProcessorChecks m_checks;
    CEncoderLib m_lib;
    SystemReport m_report;
    std::string m_log;
    RunSettings m_settings;
};

TEST_F(SystemReportTest, EmptyRecordWithoutLibrary)
{
    // Old contents and settings are put in first, to tell what Build replaces from what it leaves
    // alone.
    m_log = "old log";
    m_settings.bUsePsy = 1;
    m_settings.bLoopMode = 1;
    m_settings.dwUnits = MPGE_UNIT_MMX;
    m_figures.fMemBandwidth = 2048.25f;
    m_figures.fMemLatency = 180.0f;
    Build();

    const std::string expected = "--- Ravelin 1.28 [2026/03/07 9:05:03] ---\r\n"
                                 "[OS] Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)\r\n"
                                 "[CPU] Unknown CPU * 4 / ? MHz\r\n"
                                 " Memory       132MB, 2048.25MB/s, 180clk\r\n"
                                 "[DLL] Not Found";
    EXPECT_EQ(m_report.strText, expected);
    EXPECT_EQ(m_log, "old log" + expected);
    EXPECT_EQ(m_report.strOS, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(m_report.strCpu, "Unknown * 4");
    EXPECT_EQ(m_report.strClock, "? MHz");
    EXPECT_EQ(m_report.nCpuCount, 4);
    EXPECT_EQ(m_settings.nUseCpu, 4);
    EXPECT_EQ(m_report.library.dwUnitStates, 0u);
    EXPECT_EQ(m_report.strUnits, "");
    // MMX was chosen before; without a library no unit is offered, so the choice is cleared.
    EXPECT_EQ(m_settings.dwUnits, 0u);
    EXPECT_EQ(m_report.strDllVersion, "Not Found");
    EXPECT_EQ(m_settings.bUsePsy, 1) << "psycho-acoustics and loop mode are left alone";
    EXPECT_EQ(m_settings.bLoopMode, 1);

    // Built again, the report starts afresh and the log grows by it.
    m_facts.m_now.nSecond = 4;
    Build();
    // The first 42 characters are the heading up to and including its \r; just the second differs
    // from the first report.
    EXPECT_EQ(m_report.strText.substr(0, 42), "--- Ravelin 1.28 [2026/03/07 9:05:04] ---\r");
    EXPECT_EQ(m_log, "old log" + expected + m_report.strText);
}

TEST_F(SystemReportTest, JapaneseTextsAndTheSseWarning)
{
    Use(Language::Japanese);
    // Bit 25 announces SSE while the check says it is not enabled; the two together bring the
    // warning line above the processor line. The feature list still names SSE.
    m_info.m_dwFeatures = 1u << 25;
    m_checks.bSseEnabled = 0;
    m_facts.m_nProcessors = 1;
    Build();
    EXPECT_EQ(m_report.strText,
        "--- Ravelin 1.28 [2026/03/07 9:05:03] ---\r\n"
        "[OS] Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)\r\n"
        " SSEに対応していません\r\n"
        "[CPU] Unknown CPU / ? MHz\r\n"
        " MMXE SSE\r\n"
        " Memory       132MB\r\n"
        "[DLL] 見つかりませんでした");
    EXPECT_EQ(m_report.strCpu, "Unknown");

    // The feature bit stays set, so it is the check's result alone that removes the warning.
    m_checks.bSseEnabled = 1;
    Build();
    EXPECT_EQ(m_report.strText.find("SSEに対応"), std::string::npos);
}

TEST_F(SystemReportTest, BoundLibraryGivesUnitsAndVersion)
{
    // Checked first, so a missing setup shows as such and not as a failed load.
    ASSERT_NE(std::getenv("FAKE_ENCODER_DIR"), nullptr);
    ASSERT_EQ(m_lib.Load(testing::FakeEncoderPath("fake_all_units.so")), 0);
    Build();
    // 0xAE has five bits set, matching the five unit names below.
    EXPECT_EQ(m_report.library.dwUnitStates, 0xAEu);
    EXPECT_EQ(m_report.strUnits, "MMX SSE SSE2 3DNow! E3DNow! ");
    EXPECT_EQ(m_settings.dwUnits, kAllUnits);
    EXPECT_EQ(m_report.strDllVersion, "fake encoder 1.0");
    const std::string tail = "\r\n[DLL] LUMO DLL fake encoder 1.0";
    ASSERT_GE(m_report.strText.size(), tail.size());
    EXPECT_EQ(m_report.strText.substr(m_report.strText.size() - tail.size()), tail);

    // Loaded over the first library without a Free in between. The new report must show this
    // library's units only, and the two 3DNow! units chosen before must leave the settings.
    ASSERT_EQ(m_lib.Load(testing::FakeEncoderPath("fake_complete.so")), 0);
    Build();
    EXPECT_EQ(m_report.strUnits, "MMX SSE SSE2 ");
    EXPECT_EQ(m_settings.dwUnits & MPGE_UNIT_3DNOW, 0u);
    EXPECT_EQ(m_settings.dwUnits & MPGE_UNIT_E3DNOW, 0u);
}

// The report names what the identity says, with no library bound at all; a bit that is no unit
// is not chosen.
TEST_F(SystemReportTest, TheLibraryIsDescribedByItsIdentityAlone)
{
    // The identity carries a found flag, a path, a version text and the unit bits. The extra 1u is
    // the bit that is no unit: it appears neither in the names nor in the chosen units.
    Build({ true, "/opt/given.so", "given engine 2.0", MPGE_UNIT_MMX | MPGE_UNIT_SSE | 1u });
    EXPECT_EQ(m_report.strUnits, "MMX SSE ");
    EXPECT_EQ(m_report.strDllVersion, "given engine 2.0");
    const std::string tail = "\r\n[DLL] LUMO DLL given engine 2.0";
    ASSERT_GE(m_report.strText.size(), tail.size());
    EXPECT_EQ(m_report.strText.substr(m_report.strText.size() - tail.size()), tail);
    EXPECT_EQ(m_settings.dwUnits, MPGE_UNIT_MMX | MPGE_UNIT_SSE);
}

} // namespace
} // namespace ravelin
