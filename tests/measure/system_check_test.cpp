/*
 * Checks the five-step system check: which block size each level is probed with, which load widths
 * are used, and in which order steps are announced, measured and closed. RunSystemCheck drives the
 * fake probes and a recording window that both write to one log, so a test can compare the whole
 * sequence of notices and measurements. Script sets up the processor and its answers, Run performs
 * the check and copies the log, and the figures end up in the fixture's record. A stop is polled
 * between steps, so a step that has begun is completed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "measure/system_check.h"
#include "support/fake_system_check_probes.h"
#include "text/strings.h"

namespace ravelin {
namespace {

// One line per notice and per probe call, in the order they happened.
using Log = std::vector<std::string>;
using testing::FakeSystemCheckProbes;

// Records each notice among the probes' calls, so that the order of both shows.
class RecordingWindow final : public IBenchNotify {
public:
    // Keeps a reference only, so the probes must outlive the window.
    explicit RecordingWindow(FakeSystemCheckProbes& probes)
        : m_probes(probes)
    {
    }
    void PostValue(int code, std::intptr_t value) override { Add("post", code, std::to_string(value)); }
    void PostText(int code, std::optional<std::string> text) override { Add("post", code, text.value_or("(null)")); }
    void SendText(int code, std::optional<std::string> text) override { Add("send", code, text.value_or("(null)")); }
    void SendValue(int code, std::intptr_t value) override { Add("send", code, std::to_string(value)); }

private:
    // Builds lines such as "post 1 0": how it was delivered, the notice code, then the value or
    // text. The probes' own log takes them, which is what puts both kinds of entry in one order.
    void Add(const char* how, int code, const std::string& what)
    {
        m_probes.Record(std::string(how) + " " + std::to_string(code) + " " + what);
    }
    FakeSystemCheckProbes& m_probes;
};

constexpr std::uint64_t kMB = 1024 * 1024;
constexpr std::uint64_t kGB = 1024 * kMB;
constexpr std::uint32_t kTsc = 1u << 4;
constexpr std::uint32_t kMmx = 1u << 23;

// A processor with the given caches and features whose measurements answer figures that tell
// the call apart: latency the size in KB, bandwidth 100 per bit of width unless the test gives
// one for that width.
void Script(FakeSystemCheckProbes& probes, int l1, int l2, int l3, std::uint32_t features, int sse,
    const std::map<int, float>& bandwidthByWidth = {})
{
    probes.m_nL1KB = l1;
    probes.m_nL2KB = l2;
    probes.m_nL3KB = l3;
    probes.m_dwFeatures = features;
    probes.m_nSse = sse;
    probes.m_fClockMHz = 2600.0f;
    probes.m_fMultiplier = 26.0f;
    probes.m_latency = [](std::uint64_t size) { return static_cast<float>(size / 1024); };
    // The map is captured by value because the hook runs after Script has returned, when a
    // defaulted argument no longer exists. Without an entry 128 bits answer 12800, which shows in
    // the figures which width was kept.
    probes.m_bandwidth = [bandwidthByWidth](std::uint64_t, int widthBits) {
        auto found = bandwidthByWidth.find(widthBits);
        return found == bandwidthByWidth.end() ? 100.0f * static_cast<float>(widthBits) : found->second;
    };
}

class SystemCheckTest : public ::testing::Test {
protected:
    // The step names in the log depend on the process-wide language, so each test starts from
    // English.
    void SetUp() override { SetProcessLanguageForTesting(Language::English); }

    // By default no stop is requested and no size listener is given. The log is copied once the
    // check has returned; the record is not reset, so a test that runs twice must clear the
    // figures it compares.
    void Run(
        FakeSystemCheckProbes& probes, const std::function<int()>& isStopRequested = [] { return 0; },
        const ProbeSizeListener& onProbeSize = nullptr)
    {
        RecordingWindow window(probes);
        RunSystemCheck(m_check, probes, window, isStopRequested, onProbeSize);
        m_log = probes.Calls();
    }
    // The three notices that open a step, in the order they are sent. Progress moves by 200 a
    // step, so step 5 gives 1000.
    static std::vector<std::string> Announcement(int step, const char* name)
    {
        return { std::string("send 1037 ") + name, "send 1035 " + std::to_string(step) + " / 5",
            "send 1034 " + std::to_string(200 * step) };
    }

    SystemCheckRecord m_check;
    Log m_log;
};

// The system check and the memory sweep both choose their load widths by this one rule.
TEST(SystemCheckLoadWidths, ThirtyTwoBitsAlwaysSixtyFourWithMmxAndOneHundredTwentyEightWithSse)
{
    struct Case {
        std::uint32_t features;
        int sse;
        std::vector<int> widths;
    };
    // The widths are listed in rising order. The last case shows that 128 bits depend on SSE alone
    // and are used even without MMX.
    const Case cases[] = {
        { 0, 0, { 32 } },
        { kMmx, 0, { 32, 64 } },
        { kMmx | kTsc, 1, { 32, 64, 128 } },
        { 0, 1, { 32, 128 } },
    };
    for (const Case& c : cases) {
        FakeSystemCheckProbes probes;
        Script(probes, 32, 1024, 0, c.features, c.sse);
        // The features are taken from this description, but SSE support is asked of the probes, so
        // both have to be set.
        CSystemInfo info;
        info.m_dwFeatures = c.features;
        EXPECT_EQ(UsableLoadWidths(probes, info), c.widths) << std::hex << c.features << " sse " << c.sse;
    }
}

// L1 is probed at half its size. A lower cache is probed at four times the level above it if that
// is at most half of its own size, otherwise at its half, with the level above added when the half
// alone would still fit there. Memory is probed at four times the largest cache, with 1024 KB as
// the least. The cap then limits each result.
TEST(SystemCheckProbeSizes, FollowTheLevelRulesUnderTheCap)
{
    struct Case {
        const char* name;
        int l1, l2, l3;
        std::uint64_t memoryBytes;
        SystemCheckProbeSizes expected;
    };
    // With 64 KB of L1 and 256 KB of L2, four times L1 is 256, more than half of L2, so L2 is
    // probed at 128. With 64 KB for both, half of L2 is 32, which L1 would hold, so it becomes 32
    // + 64 = 96. Memory gets 1024 there, since four times 64 is only 256.
    const Case cases[] = {
        { "8/256/0", 8, 256, 0, 16 * kGB, { 4, 32, 0, 1024 } },
        { "64/256/0", 64, 256, 0, 16 * kGB, { 32, 128, 0, 1024 } },
        { "64/64/0", 64, 64, 0, 16 * kGB, { 32, 96, 0, 1024 } },
        // Four times the level below is exactly half the level: four times it still is.
        { "L2 eight times L1", 32, 256, 0, 16 * kGB, { 16, 128, 0, 1024 } },
        { "L3 eight times L2", 32, 1024, 8192, 16 * kGB, { 16, 128, 4096, 32768 } },
        { "0/512/0", 0, 512, 0, 16 * kGB, { 0, 0, 0, 2048 } },
        { "Xeon with 32 KB L1, 1 MB L2, 32 MB L3", 32, 1024, 32768, 16 * kGB, { 16, 128, 4096, 131072 } },
        // L3 only half the size of L2: half of L3 plus L2.
        { "L3 below L2", 32, 1024, 512, 16 * kGB, { 16, 128, 1280, 4096 } },
        // No L1 reported: no cache step measures, memory still does.
        { "no L1", 0, 256, 2048, 16 * kGB, { 0, 0, 0, 8192 } },
        { "no L2", 16, 0, 2048, 16 * kGB, { 8, 0, 0, 8192 } },
        // A KVM guest whose virtual processor reports a 480 MB L3: four times it is 1.9 GB.
        { "480 MB L3, 24 GB memory", 48, 2048, 491520, 24 * kGB, { 24, 192, 8192, 262144 } },
        // Four times these does not fit 32 bits as bytes, nor four times the largest as KB.
        { "1 GB L3", 48, 2048, 1048576, 24 * kGB, { 24, 192, 8192, 262144 } },
        { "4 GB L3", 48, 2048, 4194304, 24 * kGB, { 24, 192, 8192, 262144 } },
        { "largest L3 the record holds", 48, 2048, INT32_MAX, 24 * kGB, { 24, 192, 8192, 262144 } },
        // Below the fixed bound an eighth of memory caps, whole MB.
        { "2 GB memory, 480 MB L3", 48, 2048, 491520, 2 * kGB, { 24, 192, 8192, 262144 } },
        { "2 GB machine as the kernel reports it", 48, 2048, 491520, 2012413952, { 24, 192, 8192, 244736 } },
        { "1 GB memory", 32, 1024, 32768, 1 * kGB, { 16, 128, 4096, 131072 } },
        { "512 MB memory", 32, 1024, 32768, 512 * kMB, { 16, 128, 4096, 65536 } },
        // Caps every level, not only memory.
        { "4 MB memory", 32, 1024, 32768, 4 * kMB, { 16, 128, 512, 512 } },
        // An unknown memory size leaves the fixed bound.
        { "memory unknown", 48, 2048, 491520, 0, { 24, 192, 8192, 262144 } },
        // Negative sizes are no cache, as zeros are.
        { "negative L1", -32, 1024, 32768, 16 * kGB, { 0, 0, 0, 131072 } },
        { "negative L2", 32, -1024, 32768, 16 * kGB, { 16, 0, 0, 131072 } },
        { "negative L3", 32, 1024, INT32_MIN, 16 * kGB, { 16, 128, 0, 4096 } },
        { "nothing reported", 0, 0, 0, 16 * kGB, { 0, 0, 0, 1024 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSystemInfo info;
        info.m_nL1DataKB = c.l1;
        info.m_nL2KB = c.l2;
        info.m_nL3KB = c.l3;
        const SystemCheckProbeSizes sizes = ProbeSizesKB(info, c.memoryBytes);
        EXPECT_EQ(sizes.qwL1KB, c.expected.qwL1KB);
        EXPECT_EQ(sizes.qwL2KB, c.expected.qwL2KB);
        EXPECT_EQ(sizes.qwL3KB, c.expected.qwL3KB);
        EXPECT_EQ(sizes.qwMemoryKB, c.expected.qwMemoryKB);
    }
}

// The cap is the smaller of 256 MB and an eighth of memory, and 0 stands for an unknown memory
// size.
TEST(SystemCheckProbeSizes, CapIsTheFixedBoundOrAnEighthOfMemoryInWholeMB)
{
    struct Case {
        std::uint64_t memoryBytes;
        std::uint64_t capKB;
    };
    // One byte less than 2 GB leaves an eighth just under 256 MB, which rounds down to 255 MB or
    // 261120 KB. For 4096 bytes the share is 512 bytes, which is 0 whole KB.
    const Case cases[] = {
        { 0, 262144 },
        { 24 * kGB, 262144 },
        { 1ull << 62, 262144 },
        { UINT64_MAX, 262144 },
        { 2 * kGB, 262144 },
        { 2 * kGB - 1, 261120 },
        { 1 * kGB, 131072 },
        { 8 * kMB + 8 * 1023 * 1024, 1024 }, // 2047 KB down to whole MB
        { 3 * kMB, 384 }, // below 1 MB the share stays in KB
        { 4096, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProbeCapKB(c.memoryBytes), c.capKB) << c.memoryBytes;
}

TEST_F(SystemCheckTest, FullRunAnnouncesEachStepBeforeMeasuringItAndClosesLast)
{
    FakeSystemCheckProbes probes;
    Script(probes, 8, 256, 0, kTsc | kMmx, 1);
    Run(probes);

    Log expected;
    auto append
        = [&](const std::vector<std::string>& lines) { expected.insert(expected.end(), lines.begin(), lines.end()); };
    // The lines expected for one measured level: latency first, then each usable width from narrow
    // to wide. The system check tries all widths and keeps the best, whereas the sweep stops at
    // the first that answers.
    auto level = [&](int bytes) {
        const std::string kb = std::to_string(bytes / 1024);
        append({ "latency " + kb + " 1 2600", "bandwidth " + kb + " 32", "bandwidth " + kb + " 64",
            "bandwidth " + kb + " 128" });
    };
    // With 8 KB of L1 and 256 KB of L2 the probes are 4 KB, 32 KB and 1 MB for memory.
    append(Announcement(1, "CPU Clock"));
    append({ "identify", "clock 1", "ratio" });
    append(Announcement(2, "L1 Cache"));
    level(4096);
    append(Announcement(3, "L2 Cache"));
    level(32768);
    append(Announcement(4, "L3 Cache")); // announced, but there is no L3 to measure
    append(Announcement(5, "Memory"));
    level(1048576);
    // The closing notice is posted after the last measurement, so the window does not close while
    // a step still runs.
    expected.push_back("post 1 0");
    EXPECT_EQ(m_log, expected);

    EXPECT_EQ(m_check.figures.fClockMHz, 2600.0f);
    EXPECT_EQ(m_check.sysInfo.m_fMultiplier, 26.0f);
    EXPECT_EQ(m_check.figures.fL1Latency, 4.0f);
    EXPECT_EQ(m_check.figures.fL2Latency, 32.0f);
    // The level without a cache keeps 0 in its figures, which is how an unmeasured level shows.
    EXPECT_EQ(m_check.figures.fL3Latency, 0.0f);
    EXPECT_EQ(m_check.figures.fMemLatency, 1024.0f);
    EXPECT_EQ(m_check.figures.fL1Bandwidth, 12800.0f);
    EXPECT_EQ(m_check.figures.fL3Bandwidth, 0.0f);
    EXPECT_EQ(m_check.figures.fMemBandwidth, 12800.0f);
    EXPECT_FALSE(m_check.bStopped);
}

TEST_F(SystemCheckTest, EachStepIsToldItsCappedProbeSizeBeforeItIsAnnounced)
{
    // 480 MB of L3 on a machine with 2 GB of memory: the memory step probes an eighth of it.
    FakeSystemCheckProbes probes;
    Script(probes, 48, 2048, 491520, kTsc, 0);
    // An eighth of this is 239.9 MB, cut to 239 whole MB.
    probes.m_qwMemoryBytes = 2012413952;
    Run(
        probes, [] { return 0; }, [&](std::uint64_t bytes) { probes.Record("size " + std::to_string(bytes)); });

    // The first step measures no block, so no size line comes before it.
    Log expected = Announcement(1, "CPU Clock");
    expected.insert(expected.end(), { "identify", "clock 1", "ratio" });
    const struct {
        int step;
        const char* name;
        std::uint64_t bytes;
    } steps[] = {
        { 2, "L1 Cache", 24 * 1024 },
        { 3, "L2 Cache", 192 * 1024 },
        { 4, "L3 Cache", 8 * kMB },
        { 5, "Memory", 239 * kMB },
    };
    // The size has to be told before the announcement, so that whoever shows the step already
    // knows how large its block is. Without MMX and SSE a single 32-bit bandwidth call follows the
    // latency.
    for (const auto& step : steps) {
        const std::string bytes = std::to_string(step.bytes);
        const std::string kb = std::to_string(step.bytes / 1024);
        expected.push_back("size " + bytes);
        const std::vector<std::string> announcement = Announcement(step.step, step.name);
        expected.insert(expected.end(), announcement.begin(), announcement.end());
        expected.insert(expected.end(), { "latency " + kb + " 1 2600", "bandwidth " + kb + " 32" });
    }
    expected.push_back("post 1 0");
    EXPECT_EQ(m_log, expected);
    EXPECT_EQ(m_check.figures.fMemLatency, 239.0f * 1024.0f);
}

TEST_F(SystemCheckTest, AStepThatMeasuresNothingIsToldSizeZeroAndAStoppedOneNothing)
{
    FakeSystemCheckProbes probes;
    Script(probes, 32, 1024, 0, kTsc, 0);
    std::vector<std::uint64_t> sizes;
    int calls = 0;
    // The stop is polled once before each step from the second on, so the fourth poll, the one
    // ahead of the memory step, is the first to answer 1.
    Run(
        probes, [&] { return ++calls > 3 ? 1 : 0; }, [&](std::uint64_t bytes) { sizes.push_back(bytes); });
    // L1, L2, then the unmeasured L3 step; the stop comes before the memory step.
    EXPECT_EQ(sizes, (std::vector<std::uint64_t> { 16 * 1024, 128 * 1024, 0 }));
}

TEST_F(SystemCheckTest, StopDuringStepThreeFinishesItAndSkipsTheRest)
{
    FakeSystemCheckProbes probes;
    Script(probes, 32, 1024, 32768, kTsc, 0);
    int stop = 0;
    // 128 KB is the L2 probe size for a 32 KB L1, so the stop is raised during step 3, between its
    // latency and its bandwidth.
    probes.m_onLatency = [&](std::uint64_t size) {
        if (size == 128 * 1024)
            stop = 1;
    };
    Run(probes, [&] { return stop; });

    // Step 3 ran to its end, then nothing but the close.
    ASSERT_GE(m_log.size(), 3u);
    EXPECT_EQ(m_log[m_log.size() - 3], "latency 128 1 2600");
    EXPECT_EQ(m_log[m_log.size() - 2], "bandwidth 128 32");
    EXPECT_EQ(m_log.back(), "post 1 0");
    for (const std::string& line : m_log) {
        EXPECT_EQ(line.find("L3 Cache"), std::string::npos);
        EXPECT_EQ(line.find("Memory"), std::string::npos);
        // 800 is the progress value that step 4 would send.
        EXPECT_EQ(line.find("1034 800"), std::string::npos);
    }
    EXPECT_EQ(m_check.figures.fL2Latency, 128.0f);
    EXPECT_EQ(m_check.figures.fL2Bandwidth, 3200.0f);
    EXPECT_EQ(m_check.figures.fL3Latency, 0.0f);
    EXPECT_EQ(m_check.figures.fL3Bandwidth, 0.0f);
    EXPECT_EQ(m_check.figures.fMemLatency, 0.0f);
    EXPECT_EQ(m_check.figures.fMemBandwidth, 0.0f);
    EXPECT_TRUE(m_check.bStopped) << "the dialog says why figures are missing";
}

// The mark in the record means that steps were skipped, not that a stop was asked for. A request
// during the fifth step has nothing left to skip, so the record stays complete and unmarked.
TEST_F(SystemCheckTest, StopDuringTheLastStepLeavesNothingOutAndIsNotMarked)
{
    FakeSystemCheckProbes probes;
    Script(probes, 32, 1024, 32768, kTsc, 0);
    int stop = 0;
    probes.m_onLatency = [&](std::uint64_t size) {
        // The L3 probe is 4096 KB, so only the memory step's block is larger than 32 MB.
        if (size > 32768 * 1024)
            stop = 1;
    };
    Run(probes, [&] { return stop; });
    ASSERT_EQ(stop, 1) << "the memory step ran";
    EXPECT_GT(m_check.figures.fMemLatency, 0.0f);
    EXPECT_FALSE(m_check.bStopped);
}

TEST_F(SystemCheckTest, StopBeforeStepTwoLeavesOnlyStepOne)
{
    FakeSystemCheckProbes probes;
    Script(probes, 32, 1024, 32768, kTsc, 1);
    // The stop is pending from the start, yet the first step runs in full because the first poll
    // comes after it.
    Run(probes, [] { return 1; });
    Log expected = Announcement(1, "CPU Clock");
    expected.insert(expected.end(), { "identify", "clock 1", "ratio", "post 1 0" });
    EXPECT_EQ(m_log, expected);
    EXPECT_EQ(m_check.figures.fL1Latency, 0.0f);
    EXPECT_TRUE(m_check.bStopped);
}

// A width replaces the kept figure only when it is faster, so a failed probe, which answers 0,
// cannot win. In the last case 500 outlasts 400 and then gives way to 1500.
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
    const Case cases[] = {
        { "no MMX, no SSE: 32-bit only", 0, 0, { { 32, 500.0f } }, 500.0f, 1 },
        { "MMX faster", kMmx, 0, { { 32, 500.0f }, { 64, 900.0f } }, 900.0f, 2 },
        { "failed wide probes never replace", kMmx, 1, { { 32, 500.0f }, { 64, 0.0f }, { 128, 0.0f } }, 500.0f, 3 },
        { "SSE best", kMmx, 1, { { 32, 500.0f }, { 64, 400.0f }, { 128, 1500.0f } }, 1500.0f, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        // The record is shared by all cases, so a figure left from the case before could pass for
        // a new result.
        m_check.figures.fL1Bandwidth = 0.0f;
        FakeSystemCheckProbes probes;
        Script(probes, 16, 0, 0, c.features, c.sse, c.bandwidths);
        Run(probes);
        EXPECT_EQ(m_check.figures.fL1Bandwidth, c.expected);
        int l1Probes = 0;
        // A 16 KB L1 is probed at 8 KB. The prefix ends in a space so that other sizes beginning
        // with 8 are not counted.
        for (const std::string& line : m_log)
            l1Probes += line.rfind("bandwidth 8 ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(l1Probes, c.probes);
        // Without the counter bit the latency probe is told to use the timer.
        EXPECT_NE(std::find(m_log.begin(), m_log.end(), "latency 8 0 2600"), m_log.end());
    }
}

// The first latency call throws in step 2. The check must catch it and still post the closing
// notice, or the window would stay open.
TEST_F(SystemCheckTest, ThrowingProbeStillClosesTheWindow)
{
    FakeSystemCheckProbes probes;
    Script(probes, 32, 1024, 0, kTsc, 0);
    probes.m_onLatency = [](std::uint64_t) { throw std::runtime_error("probe failed"); };
    Run(probes);
    EXPECT_EQ(m_log.back(), "post 1 0");
}

TEST_F(SystemCheckTest, JapaneseStepNames)
{
    SetProcessLanguageForTesting(Language::Japanese);
    FakeSystemCheckProbes probes;
    Script(probes, 32, 1024, 0, 0, 0);
    Run(probes, [] { return 0; });
    // The first log line is the name of step 1, so it shows the language in use when the check
    // began.
    EXPECT_EQ(m_log[0], "send 1037 CPUクロック");
    EXPECT_NE(std::find(m_log.begin(), m_log.end(), "send 1037 メモリ"), m_log.end());
    // Tests outside this fixture have no SetUp to put the language back, so it is done here.
    SetProcessLanguageForTesting(Language::English);
}

} // namespace
} // namespace ravelin
