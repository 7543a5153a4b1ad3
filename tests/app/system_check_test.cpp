/*
 * Runs RunSystemCheck with scripted probes in place of real measurements and compares what it
 * reports, what it measures and what it leaves in the app. RecordingWindow and ScriptedProbes
 * write to one log, so the order between a notice and a measurement can be checked line by line.
 * The probes answer latencies and default bandwidths computed from their arguments, which lets a
 * result in CBenchApp be traced back to its call. A table test covers ProbeSizesKB, which picks
 * the block size for each memory level from the reported cache sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/bench_app.h"
#include "app/system_check.h"
#include "text/strings.h"
#include "support/fake_user_interaction.h"

namespace ravelin {
namespace {

// One line per notice and per probe call, in the order they happened.
using Log = std::vector<std::string>;

class RecordingWindow final : public IBenchNotify {
public:
    explicit RecordingWindow(Log& log)
        : m_log(log)
    {
    }
    // Posted and sent notices get different words because the close is posted while the step
    // announcements are sent. PostValue(1, 0) is logged as "post 1 0".
    void PostValue(int code, std::intptr_t value) override { Add("post", code, std::to_string(value)); }
    void PostText(int code, std::optional<std::string> text) override { Add("post", code, text.value_or("(null)")); }
    void SendText(int code, std::optional<std::string> text) override { Add("send", code, text.value_or("(null)")); }
    void SendValue(int code, std::intptr_t value) override { Add("send", code, std::to_string(value)); }

private:
    void Add(const char* how, int code, const std::string& what)
    {
        m_log.push_back(std::string(how) + " " + std::to_string(code) + " " + what);
    }
    Log& m_log;
};

// Feature bits as CPUID function 1 reports them in EDX. With kTsc set the clock and latency probes
// are called with bUseTsc 1; with it clear the latency probe gets 0.
constexpr std::uint32_t kTsc = 1u << 4;
constexpr std::uint32_t kMmx = 1u << 23;

// Identifies a processor with the given caches and features; every measurement is logged and
// answers a figure that tells the call apart.
class ScriptedProbes final : public ISystemCheckProbes {
public:
    ScriptedProbes(Log& log, int l1, int l2, int l3, std::uint32_t features, int sse)
        : m_log(log)
        , m_nL1(l1)
        , m_nL2(l2)
        , m_nL3(l3)
        , m_dwFeatures(features)
        , m_nSse(sse)
    {
    }
    void IdentifyProcessor(CSystemInfo& info) override
    {
        m_log.push_back("identify");
        info.m_nL1DataKB = m_nL1;
        info.m_nL2KB = m_nL2;
        info.m_nL3KB = m_nL3;
        info.m_dwFeatures = m_dwFeatures;
    }
    // The same figure comes back as the last number of each latency line, which shows that the
    // measured clock is handed on.
    float MeasureClock(int bUseTsc) override
    {
        m_log.push_back("clock " + std::to_string(bUseTsc));
        return 2600.0f;
    }
    void DetectMultiplier(CSystemInfo& info) override
    {
        m_log.push_back("ratio");
        info.m_fMultiplier = 26.0f;
    }
    int IsSseEnabled(const CSystemInfo&) override { return m_nSse; }
    float MeasureLatency(std::uint32_t size, int bUseTsc, float clockMHz) override
    {
        m_log.push_back("latency " + std::to_string(size) + " " + std::to_string(bUseTsc) + " "
            + std::to_string(static_cast<int>(clockMHz)));
        // Called after the line is logged, so a hook that throws or asks for a stop still leaves
        // its call in the log.
        if (m_onLatency)
            m_onLatency(size);
        // The answer is the block size in KB: 4096 bytes give 4.0.
        return static_cast<float>(size / 1024);
    }
    float MeasureBandwidth(std::uint32_t size, int widthBits) override
    {
        m_log.push_back("bandwidth " + std::to_string(size) + " " + std::to_string(widthBits));
        auto found = m_bandwidthByWidth.find(widthBits);
        // Wider accesses are faster by default, 3200 for 32 bits up to 12800 for 128, so the
        // widest allowed one wins unless a test enters other figures.
        return found == m_bandwidthByWidth.end() ? 100.0f * static_cast<float>(widthBits) : found->second;
    }

    std::map<int, float> m_bandwidthByWidth;
    std::function<void(std::uint32_t)> m_onLatency;

private:
    Log& m_log;
    int m_nL1;
    int m_nL2;
    int m_nL3;
    std::uint32_t m_dwFeatures;
    int m_nSse;
};

class SystemCheckTest : public ::testing::Test {
protected:
    void SetUp() override { SetProcessLanguageForTesting(Language::English); }

    void Run(
        ScriptedProbes& probes, const std::function<int()>& isStopRequested = [] { return 0; })
    {
        RecordingWindow window(m_log);
        RunSystemCheck(m_app, probes, window, isStopRequested);
    }
    // Step 2 gives "send 1035 2 / 5" and "send 1034 400"; the bar reaches 1000 at step 5.
    static std::vector<std::string> Announcement(int step, const char* name)
    {
        return { std::string("send 1037 ") + name, "send 1035 " + std::to_string(step) + " / 5",
            "send 1034 " + std::to_string(200 * step) };
    }

    testing::FakeUserInteraction m_user;
    CBenchApp m_app { BenchAppServices { m_user } };
    Log m_log;
};

TEST(SystemCheckProbeSizes, FollowTheLevelRules)
{
    struct Case {
        int l1, l2, l3;
        SystemCheckProbeSizes expected;
    };
    // The L1 block is half the cache. The L2 block is four times L1 where that stays below L2 (8
    // gives 32); with 64 over 64 it is half of L2 plus L1, 32 + 64 = 96. L3 follows the same
    // pattern over L2: 4 * 1024 = 4096. Memory takes four times the larger of L2 and L3, but 1024
    // at least: the 64/64 row would give only 256. A level without a size drops out together with
    // the cache levels after it.
    const Case cases[] = {
        { 8, 256, 0, { 4, 32, 0, 1024 } },
        { 64, 256, 0, { 32, 128, 0, 1024 } },
        { 64, 64, 0, { 32, 96, 0, 1024 } },
        { 0, 512, 0, { 0, 0, 0, 2048 } },
        // This machine: 32 KB L1, 1 MB L2, 32 MB L3.
        { 32, 1024, 32768, { 16, 128, 4096, 131072 } },
        // L3 only half the size of L2: half of L3 plus L2.
        { 32, 1024, 512, { 16, 128, 1280, 4096 } },
        // No L1 reported: no cache step measures, memory still does.
        { 0, 256, 2048, { 0, 0, 0, 8192 } },
        { 16, 0, 2048, { 8, 0, 0, 8192 } },
    };
    for (const Case& c : cases) {
        CSystemInfo info;
        info.m_nL1DataKB = c.l1;
        info.m_nL2KB = c.l2;
        info.m_nL3KB = c.l3;
        const SystemCheckProbeSizes sizes = ProbeSizesKB(info);
        SCOPED_TRACE(::testing::Message() << c.l1 << "/" << c.l2 << "/" << c.l3);
        EXPECT_EQ(sizes.nL1KB, c.expected.nL1KB);
        EXPECT_EQ(sizes.nL2KB, c.expected.nL2KB);
        EXPECT_EQ(sizes.nL3KB, c.expected.nL3KB);
        EXPECT_EQ(sizes.nMemoryKB, c.expected.nMemoryKB);
    }
}

TEST_F(SystemCheckTest, FullRunAnnouncesEachStepBeforeMeasuringItAndClosesLast)
{
    // Caches of 8/256/0 KB lead to blocks of 4, 32, 0 and 1024 KB, and both feature bits together
    // with SSE allow all three widths.
    ScriptedProbes probes(m_log, 8, 256, 0, kTsc | kMmx, 1);
    Run(probes);

    Log expected;
    auto append
        = [&](const std::vector<std::string>& lines) { expected.insert(expected.end(), lines.begin(), lines.end()); };
    auto level = [&](int bytes) {
        append({ "latency " + std::to_string(bytes) + " 1 2600", "bandwidth " + std::to_string(bytes) + " 32",
            "bandwidth " + std::to_string(bytes) + " 64", "bandwidth " + std::to_string(bytes) + " 128" });
    };
    append(Announcement(1, "CPU Clock"));
    append({ "identify", "clock 1", "ratio" });
    append(Announcement(2, "L1 Cache"));
    level(4096);
    append(Announcement(3, "L2 Cache"));
    level(32768);
    append(Announcement(4, "L3 Cache")); // announced, but there is no L3 to measure
    append(Announcement(5, "Memory"));
    level(1048576);
    expected.push_back("post 1 0");
    EXPECT_EQ(m_log, expected);

    EXPECT_EQ(m_app.m_fClockMHz, 2600.0f);
    EXPECT_EQ(m_app.m_sysInfo.m_fMultiplier, 26.0f);
    EXPECT_EQ(m_app.m_fL1Latency, 4.0f);
    EXPECT_EQ(m_app.m_fL2Latency, 32.0f);
    EXPECT_EQ(m_app.m_fL3Latency, 0.0f);
    EXPECT_EQ(m_app.m_fMemLatency, 1024.0f);
    EXPECT_EQ(m_app.m_fL1Bandwidth, 12800.0f);
    EXPECT_EQ(m_app.m_fL3Bandwidth, 0.0f);
    EXPECT_EQ(m_app.m_fMemBandwidth, 12800.0f);
}

TEST_F(SystemCheckTest, StopDuringStepThreeFinishesItAndSkipsTheRest)
{
    ScriptedProbes probes(m_log, 32, 1024, 32768, kTsc, 0);
    int stop = 0;
    // 128 KB is the L2 block for this processor, so the stop arrives in the middle of step 3, with
    // its bandwidth still to be measured.
    probes.m_onLatency = [&](std::uint32_t size) {
        if (size == 128 * 1024)
            stop = 1;
    };
    Run(probes, [&] { return stop; });

    // Step 3 ran to its end, then nothing but the close.
    ASSERT_GE(m_log.size(), 3u);
    EXPECT_EQ(m_log[m_log.size() - 3], "latency 131072 1 2600");
    EXPECT_EQ(m_log[m_log.size() - 2], "bandwidth 131072 32");
    EXPECT_EQ(m_log.back(), "post 1 0");
    for (const std::string& line : m_log) {
        EXPECT_EQ(line.find("L3 Cache"), std::string::npos);
        EXPECT_EQ(line.find("Memory"), std::string::npos);
        // 800 is the bar position of step 4.
        EXPECT_EQ(line.find("1034 800"), std::string::npos);
    }
    EXPECT_EQ(m_app.m_fL2Latency, 128.0f);
    // One width only, 100 * 32, since neither MMX nor SSE is reported.
    EXPECT_EQ(m_app.m_fL2Bandwidth, 3200.0f);
    EXPECT_EQ(m_app.m_fL3Latency, 0.0f);
    EXPECT_EQ(m_app.m_fL3Bandwidth, 0.0f);
    EXPECT_EQ(m_app.m_fMemLatency, 0.0f);
    EXPECT_EQ(m_app.m_fMemBandwidth, 0.0f);
}

TEST_F(SystemCheckTest, StopBeforeStepTwoLeavesOnlyStepOne)
{
    ScriptedProbes probes(m_log, 32, 1024, 32768, kTsc, 1);
    // The stop is there from the beginning, yet step 1 runs in full; the request takes effect
    // between steps.
    Run(probes, [] { return 1; });
    Log expected = Announcement(1, "CPU Clock");
    expected.insert(expected.end(), { "identify", "clock 1", "ratio", "post 1 0" });
    EXPECT_EQ(m_log, expected);
    EXPECT_EQ(m_app.m_fL1Latency, 0.0f);
}

TEST_F(SystemCheckTest, KeepsTheBestWidthAndIgnoresAFailedWideProbe)
{
    struct Case {
        const char* name;
        std::uint32_t features;
        int sse;
        std::map<int, float> bandwidths;
        float expected;
        int probes;
    };
    // A failed probe answers 0, which cannot beat the 32-bit figure. In the last case 64 bits is
    // slower than 32 and is passed over, yet 128 still gets its turn.
    const Case cases[] = {
        { "no MMX, no SSE: 32-bit only", 0, 0, { { 32, 500.0f } }, 500.0f, 1 },
        { "MMX faster", kMmx, 0, { { 32, 500.0f }, { 64, 900.0f } }, 900.0f, 2 },
        { "failed wide probes never replace", kMmx, 1, { { 32, 500.0f }, { 64, 0.0f }, { 128, 0.0f } }, 500.0f, 3 },
        { "SSE best", kMmx, 1, { { 32, 500.0f }, { 64, 400.0f }, { 128, 1500.0f } }, 1500.0f, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        // The app outlives the cases, and a best value left by one could hide a wrong result in
        // the next.
        m_app.m_fL1Bandwidth = 0.0f;
        ScriptedProbes probes(m_log, 16, 0, 0, c.features, c.sse);
        probes.m_bandwidthByWidth = c.bandwidths;
        Run(probes);
        EXPECT_EQ(m_app.m_fL1Bandwidth, c.expected);
        // A 16 KB L1 is measured with 8192 bytes. Counting only lines that start with this size
        // leaves out the bandwidth lines of the memory step.
        int l1Probes = 0;
        for (const std::string& line : m_log)
            l1Probes += line.rfind("bandwidth 8192 ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(l1Probes, c.probes);
        // Without the counter bit the latency probe is told to use the timer.
        EXPECT_NE(std::find(m_log.begin(), m_log.end(), "latency 8192 0 2600"), m_log.end());
    }
}

TEST_F(SystemCheckTest, ThrowingProbeStillClosesTheWindow)
{
    ScriptedProbes probes(m_log, 32, 1024, 0, kTsc, 0);
    // The exception comes in step 2, the first with a latency call. It must not leave
    // RunSystemCheck, and the close still has to be the last notice.
    probes.m_onLatency = [](std::uint32_t) { throw std::runtime_error("probe failed"); };
    Run(probes);
    EXPECT_EQ(m_log.back(), "post 1 0");
}

TEST_F(SystemCheckTest, JapaneseStepNames)
{
    SetProcessLanguageForTesting(Language::Japanese);
    ScriptedProbes probes(m_log, 32, 1024, 0, 0, 0);
    Run(probes, [] { return 0; });
    EXPECT_EQ(m_log[0], "send 1037 CPUクロック");
    EXPECT_NE(std::find(m_log.begin(), m_log.end(), "send 1037 メモリ"), m_log.end());
    // The language belongs to the whole process and would stay for tests without a SetUp that sets
    // it.
    SetProcessLanguageForTesting(Language::English);
}

} // namespace
} // namespace ravelin
