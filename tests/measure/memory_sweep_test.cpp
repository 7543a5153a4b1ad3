/*
 * Checks the grid of block sizes a memory sweep measures, the measurement of a single size, and
 * the worker that goes through the grid. The grid follows from the cache sizes and a byte cap, or
 * from a chosen range, and MeasureSweepPoint turns one size into latency and bandwidth.
 * CMemorySweep does that on a worker thread and posts its progress to a receiver, so the tests set
 * their probe hooks before Start and read points and notices after Wait or after the destructor.
 * The fake probes answer with known figures and log their calls as text, which lets the tests
 * compare exact sequences.
 */
#include "measure/memory_sweep.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "bench/recording_notify.h"
#include "platform/semaphore.h"
#include "support/fake_system_check_probes.h"

namespace ravelin {
namespace {

using testing::FakeSystemCheckProbes;
using testing::RecordingNotify;

constexpr std::uint64_t KB = 1024;
constexpr std::uint64_t MB = 1024 * KB;

// The result is 32 bits wide like the sweep's own sizes, so an entry must stay below 4194304 KB or
// the cast drops its high bits.
std::vector<std::uint32_t> KiloBytes(const std::vector<std::uint64_t>& kb)
{
    std::vector<std::uint32_t> sizes;
    for (std::uint64_t k : kb)
        sizes.push_back(static_cast<std::uint32_t>(k * KB));
    return sizes;
}

// The grid is 4 KB times 2^(i/4), rounded to the nearest KB: i = 1 gives 4.76, so 5, and i = 5
// gives 9.51, so 10.
TEST(MemorySweepSizes, StartAt4KBWithFourSizesPerOctaveInWholeKB)
{
    const std::vector<std::uint32_t> sizes = MemorySweepSizes({ 32, 1024, 8192 }, 256 * MB);
    ASSERT_GE(sizes.size(), 21u);
    EXPECT_EQ(std::vector<std::uint32_t>(sizes.begin(), sizes.begin() + 21),
        KiloBytes({ 4, 5, 6, 7, 8, 10, 11, 13, 16, 19, 23, 27, 32, 38, 45, 54, 64, 76, 91, 108, 128 }));
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(sizes[i] % KB, 0u) << i;
        // Whole octaves need no rounding, so they are checked exactly: i = 20 gives 4 KB << 5,
        // which is 128 KB.
        if (i % 4 == 0) {
            EXPECT_EQ(sizes[i], 4 * KB << (i / 4)) << "every fourth size is the next octave";
        }
        if (i > 0) {
            EXPECT_GT(sizes[i], sizes[i - 1]) << i;
        }
    }
}

// Two limits end the grid. It stops at the first size that is at least twice the largest cache,
// and no size may pass the cap.
TEST(MemorySweepSizes, EndAtTheFirstSizeTwiceTheLargestCacheOrAtTheCap)
{
    struct Case {
        const char* name;
        MemorySweepCaches caches;
        std::uint64_t cap;
        std::size_t count;
        std::uint64_t lastKB;
    };
    // The count is four per octave plus the last size: 4 KB to 512 KB is 7 octaves, so 29. Twice
    // 1280 KB is 2560, which lies between 2435 and 2896, so the grid goes on to 2896. A 10 MB cap
    // is 10240 KB, so 9742 is the last to fit. In the 64 GB case the size after 3526975 KB would
    // be 4 GB exactly, one more than 32 bits can hold.
    const Case cases[] = {
        { "L1 and L2 only: up to 512 KB", { 32, 256, 0 }, 1024 * MB, 29, 512 },
        { "L3 largest: up to 16 MB", { 32, 1024, 8192 }, 1024 * MB, 49, 16384 },
        { "twice a cache between sizes: the next size above", { 32, 1280, 0 }, 1024 * MB, 39, 2896 },
        { "the L1 alone reported", { 48, 0, 0 }, 1024 * MB, 20, 108 },
        { "the cap comes first", { 48, 2048, 491520 }, 256 * MB, 65, 262144 },
        { "a cap between sizes: the last size below it", { 48, 2048, 491520 }, 10 * MB, 46, 9742 },
        { "none reported: up to the cap", { 0, 0, 0 }, 64 * MB, 57, 65536 },
        { "negative sizes count as none", { -1, -1, -1 }, 64 * MB, 57, 65536 },
        { "a cap of exactly twice the largest cache", { 32, 256, 0 }, 512 * KB, 29, 512 },
        { "a cap of 4 KB", { 32, 256, 0 }, 4 * KB, 1, 4 },
        { "sizes stay in 32 bits under a cap past 4 GB", { 0, 0, 0 }, 64ull << 30, 80, 3526975 },
    };
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> sizes = MemorySweepSizes(c.caches, c.cap);
        ASSERT_EQ(sizes.size(), c.count) << c.name;
        EXPECT_EQ(sizes.back(), c.lastKB * KB) << c.name;
        EXPECT_EQ(sizes.front(), 4 * KB) << c.name;
    }
}

// One byte under the smallest size is enough to empty the grid, so callers must be ready for a
// sweep without sizes.
TEST(MemorySweepSizes, ACapBelow4KBLeavesNoSize)
{
    EXPECT_TRUE(MemorySweepSizes({ 32, 256, 0 }, 4 * KB - 1).empty());
    EXPECT_TRUE(MemorySweepSizes({ 0, 0, 0 }, 0).empty());
}

TEST(MemorySweepPoint, LatencyInClocksAndNsAndBandwidthWithTheWidestSupportedLoads)
{
    struct Case {
        std::uint32_t features;
        int sse;
        std::vector<std::string> calls;
        float bandwidth;
    };
    // A latency call logs the size in KB, whether the time stamp counter may be used, and the
    // clock in MHz; a bandwidth call logs the size in KB and the load width in bits. One bandwidth
    // call is expected per case, because the widest usable width succeeds and narrower ones are
    // not tried.
    const Case cases[] = {
        { kFeatureTsc | kFeatureMmx, 1, { "latency 16 1 2000", "bandwidth 16 128" },
            FakeSystemCheckProbes::Bandwidth(16 * KB, 128) },
        { kFeatureMmx, 0, { "latency 16 0 2000", "bandwidth 16 64" }, FakeSystemCheckProbes::Bandwidth(16 * KB, 64) },
        { 0, 0, { "latency 16 0 2000", "bandwidth 16 32" }, FakeSystemCheckProbes::Bandwidth(16 * KB, 32) },
    };
    for (const Case& c : cases) {
        FakeSystemCheckProbes probes;
        probes.m_nSse = c.sse;
        MemorySweepSetup setup;
        setup.sysInfo.m_dwFeatures = c.features;
        setup.fClockMHz = 2000.0f;
        const MemorySweepPoint point = MeasureSweepPoint(probes, setup, 16 * KB);
        EXPECT_EQ(probes.Calls(), c.calls);
        EXPECT_EQ(point.dwSize, 16 * KB);
        EXPECT_FLOAT_EQ(point.fLatencyClocks, 8.0f);
        EXPECT_FLOAT_EQ(point.fLatencyNs, 4.0f) << "8 clocks at 2000 MHz";
        EXPECT_FLOAT_EQ(point.fBandwidth, c.bandwidth);
    }
}

// A bandwidth of 0 means that the probe failed. The widths are tried from wide to narrow until one
// gives a figure, here 128, 64, then 32 bits with 500.
TEST(MemorySweepPoint, AWideProbeThatFailsGivesWayToTheNextNarrowerAndNoClockGivesNoNs)
{
    FakeSystemCheckProbes probes;
    probes.m_nSse = 1;
    probes.m_latency = [](std::uint64_t) { return 7.0f; };
    probes.m_bandwidth = [](std::uint64_t, int widthBits) { return widthBits == 32 ? 500.0f : 0.0f; };
    // The clock is left unset here, so clocks cannot be converted and the nanoseconds stay 0 while
    // the latency in clocks is kept.
    MemorySweepSetup setup;
    setup.sysInfo.m_dwFeatures = kFeatureTsc | kFeatureMmx;
    const MemorySweepPoint point = MeasureSweepPoint(probes, setup, 4 * KB);
    EXPECT_EQ(probes.BandwidthWidths(), (std::vector<int> { 128, 64, 32 }));
    EXPECT_FLOAT_EQ(point.fBandwidth, 500.0f);
    EXPECT_FLOAT_EQ(point.fLatencyClocks, 7.0f);
    EXPECT_EQ(point.fLatencyNs, 0.0f);
}

class MemorySweepRun : public ::testing::Test {
protected:
    // The cache sizes must be in the fake before IdentifyProcessor copies its description into the
    // setup, since the sweep takes its grid from the setup. The processor's features come along
    // the same way.
    MemorySweepSetup SweepSetup(int l1, int l2, int l3, std::uint64_t cap)
    {
        m_probes.m_nL1KB = l1;
        m_probes.m_nL2KB = l2;
        m_probes.m_nL3KB = l3;
        MemorySweepSetup setup;
        m_probes.IdentifyProcessor(setup.sysInfo);
        setup.fClockMHz = 2000.0f;
        setup.qwCapBytes = cap;
        return setup;
    }
    // Reduces the notices to pairs of code and value so that a whole run compares at once. The
    // worker appends to the list, so call this after the sweep has ended.
    std::vector<std::pair<int, std::intptr_t>> Notices() const
    {
        std::vector<std::pair<int, std::intptr_t>> notices;
        for (const RecordingNotify::Notice& notice : m_receiver.m_notices) {
            EXPECT_EQ(notice.kind, RecordingNotify::Kind::PostValue) << "the sweep only posts";
            notices.emplace_back(notice.code, notice.value);
        }
        return notices;
    }

    FakeSystemCheckProbes m_probes;
    RecordingNotify m_receiver;
};

TEST_F(MemorySweepRun, MeasuresEverySizeInOrderOnTheWorkerAndPostsEachPoint)
{
    // Twice a 4 KB cache is 8 KB, which cuts the grid to five sizes and keeps the full notice list
    // short.
    CMemorySweep sweep(m_probes, SweepSetup(4, 0, 0, 1 * MB));
    ASSERT_EQ(sweep.Sizes(), KiloBytes({ 4, 5, 6, 7, 8 }));
    sweep.Start(m_receiver);
    sweep.Wait();

    std::vector<std::pair<int, std::intptr_t>> expected;
    // Both notices of a size carry its index in the grid, while the closing one carries the number
    // of points measured.
    for (int i = 0; i < 5; ++i) {
        expected.emplace_back(kSweepSizeStarted, i);
        expected.emplace_back(kSweepPointMeasured, i);
    }
    expected.emplace_back(kSweepFinished, 5);
    EXPECT_EQ(Notices(), expected);
    const std::vector<MemorySweepPoint> points = sweep.Points();
    ASSERT_EQ(points.size(), 5u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].dwSize, sweep.Sizes()[i]);
        EXPECT_FLOAT_EQ(points[i].fLatencyClocks, FakeSystemCheckProbes::Latency(sweep.Sizes()[i]));
        EXPECT_FLOAT_EQ(points[i].fBandwidth, FakeSystemCheckProbes::Bandwidth(sweep.Sizes()[i], 128));
    }
}

TEST_F(MemorySweepRun, AStopEndsItAfterTheSizeBeingMeasuredAndKeepsThePointsSoFar)
{
    CMemorySweep sweep(m_probes, SweepSetup(32, 256, 0, 1024 * MB));
    ASSERT_EQ(sweep.Sizes().size(), 29u);
    // The hook runs on the worker in the middle of a size, before its bandwidth is measured. That
    // places the stop at a known spot: 6 KB is the third size and must still be completed.
    m_probes.m_onLatency = [&](std::uint64_t size) {
        if (size == 6 * KB)
            sweep.RequestStop();
    };
    sweep.Start(m_receiver);
    sweep.Wait();

    EXPECT_EQ(sweep.Points().size(), 3u) << "4, 5 and 6 KB";
    EXPECT_EQ(sweep.Points().back().dwSize, 6 * KB);
    EXPECT_FLOAT_EQ(sweep.Points().back().fBandwidth, FakeSystemCheckProbes::Bandwidth(6 * KB, 128))
        << "the size being measured is finished";
    EXPECT_EQ(Notices().back(), std::make_pair(int { kSweepFinished }, std::intptr_t { 3 }));
    EXPECT_EQ(m_receiver.WithCode(kSweepSizeStarted).size(), 3u) << "no later size is started";
    // The spaces around the 7 match the size field alone, so a size such as 27 would not count as
    // a hit.
    for (const std::string& call : m_probes.Calls())
        EXPECT_EQ(call.find(" 7 "), std::string::npos) << call;
}

// Start keeps a stop requested earlier instead of clearing it. The closing notice still arrives,
// with 0 points, so a receiver can rely on it to learn of the end.
TEST_F(MemorySweepRun, AStopBeforeTheStartMeasuresNothing)
{
    CMemorySweep sweep(m_probes, SweepSetup(32, 256, 0, 1024 * MB));
    sweep.RequestStop();
    sweep.Start(m_receiver);
    sweep.Wait();
    EXPECT_TRUE(sweep.Points().empty());
    EXPECT_EQ(Notices(), (std::vector<std::pair<int, std::intptr_t>> { { kSweepFinished, 0 } }));
}

// The exception must not leave the worker, as one that escapes a thread's function ends the
// process. The size that threw, 5 KB, adds no point, so only 4 KB remains.
TEST_F(MemorySweepRun, AProbeThatThrowsEndsTheSweepWithThePointsBeforeIt)
{
    CMemorySweep sweep(m_probes, SweepSetup(32, 256, 0, 1024 * MB));
    m_probes.m_onLatency = [](std::uint64_t size) {
        if (size == 5 * KB)
            throw std::runtime_error("probe failed");
    };
    sweep.Start(m_receiver);
    sweep.Wait();
    EXPECT_EQ(sweep.Points().size(), 1u);
    EXPECT_EQ(Notices().back(), std::make_pair(int { kSweepFinished }, std::intptr_t { 1 }));
}

// The worker is held inside the 5 KB probe while the destructor runs, so the stop surely arrives
// in the middle of a size. The semaphores are declared outside the block because the worker uses
// them until the destructor has waited for it.
TEST_F(MemorySweepRun, DestroyingARunningSweepStopsItAfterTheCurrentSize)
{
    CSemaphore entered(0, 1);
    CSemaphore release(0, 1);
    std::thread releaser;
    {
        CMemorySweep sweep(m_probes, SweepSetup(32, 256, 0, 1024 * MB));
        m_probes.m_onLatency = [&](std::uint64_t size) {
            // Holds the second size only. The first semaphore tells the test that the probe was
            // entered, the second keeps it there until the stop is seen.
            if (size == 5 * KB) {
                entered.Release();
                release.Wait(10000);
            }
        };
        sweep.Start(m_receiver);
        ASSERT_TRUE(entered.Wait(10000));
        // The destructor asks for the stop before it waits; the probe goes on once that is seen.
        releaser = std::thread([&] {
            while (!sweep.IsStopRequested())
                std::this_thread::yield();
            release.Release();
        });
    }
    // Joined outside the block, since the destructor that lets the thread finish runs at the
    // block's end.
    releaser.join();
    EXPECT_EQ(m_receiver.WithCode(kSweepPointMeasured).size(), 2u);
    EXPECT_EQ(m_receiver.m_notices.back().code, kSweepFinished);
}

} // namespace
} // namespace ravelin

namespace ravelin {
namespace {

using testing::FakeSystemCheckProbes;

// Both ends of a range are inclusive, and a range that falls between two grid sizes, such as 17 to
// 18 KB, gives an empty list.
TEST(MemorySweepRange, TheGridsSizesFromMinimumToMaximum)
{
    EXPECT_EQ(
        MemorySweepSizesInRange({ 16 * KB, 64 * KB }, 256 * MB), KiloBytes({ 16, 19, 23, 27, 32, 38, 45, 54, 64 }));
    // Ends that are not on the grid take the grid's sizes between them.
    EXPECT_EQ(MemorySweepSizesInRange({ 17 * KB, 30 * KB }, 256 * MB), KiloBytes({ 19, 23, 27 }));
    EXPECT_EQ(MemorySweepSizesInRange({ 17 * KB, 18 * KB }, 256 * MB), KiloBytes({}));
    // The cap holds within the range.
    EXPECT_EQ(MemorySweepSizesInRange({ 4 * KB, 1024 * MB }, 6 * KB), KiloBytes({ 4, 5, 6 }));
    // 1 GB is 4 KB times 2^18, so the count is 18 * 4 + 1 = 73.
    const std::vector<std::uint32_t> wide = MemorySweepSizesInRange({ 4 * KB, 1024 * MB }, 1024 * MB);
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(wide.size(), 73u) << "18 octaves of four sizes and the last";
    EXPECT_EQ(wide.back(), 1024 * MB);
}

// The system check's cap holds unless the range asks for more, which it may up to a quarter of
// the memory.
TEST(MemorySweepRange, ARangeRaisesTheCapToAQuarterOfMemory)
{
    constexpr std::uint64_t GB = 1024 * MB;
    struct Case {
        std::uint64_t max;
        std::uint64_t memory;
        // Empty when the range asks for more than the memory allows, so a refusal differs from a
        // cap of any size.
        std::optional<std::uint64_t> cap;
    };
    // With 16 GB a quarter is 4 GB, so a maximum of 4 GB passes and one byte more is refused. A
    // maximum under the check's own cap leaves that cap as it is: 64 MB still gives 256 MB. With
    // the memory size unknown, given as 0, there is no quarter to raise the cap to, and 512 MB is
    // refused.
    const Case cases[] = {
        { 64 * MB, 16 * GB, 256 * MB },
        { 256 * MB, 16 * GB, 256 * MB },
        { 1 * GB, 16 * GB, 1 * GB },
        { 4 * GB, 16 * GB, 4 * GB },
        { 4 * GB + 1, 16 * GB, std::nullopt },
        // 1 GB of memory: the check's cap is an eighth, 128 MB; a range may reach 256 MB.
        { 128 * MB, 1 * GB, 128 * MB },
        { 256 * MB, 1 * GB, 256 * MB },
        { 512 * MB, 1 * GB, std::nullopt },
        { 512 * MB, 0, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemorySweepRangeCapBytes({ 4 * KB, c.max }, c.memory), c.cap) << c.max << " of " << c.memory;
}

TEST(MemorySweepPoint, BandwidthOfSeveralThreadsIsTheirSum)
{
    FakeSystemCheckProbes probes;
    MemorySweepSetup setup;
    probes.IdentifyProcessor(setup.sysInfo);
    setup.fClockMHz = 2000.0f;
    setup.qwCapBytes = 256 * MB;
    // Each listed processor makes its own bandwidth call, and the three results are added. The
    // numbers need not be consecutive.
    setup.bandwidthProcessors = { 0, 2, 5 };
    const MemorySweepPoint point = MeasureSweepPoint(probes, setup, 8 * KB);
    EXPECT_FLOAT_EQ(point.fBandwidth, 3.0f * FakeSystemCheckProbes::Bandwidth(8 * KB, 128));
    EXPECT_FLOAT_EQ(point.fLatencyClocks, FakeSystemCheckProbes::Latency(8 * KB)) << "latency stays one thread";
    int bandwidthCalls = 0;
    for (const std::string& call : probes.Calls())
        bandwidthCalls += call.rfind("bandwidth ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(bandwidthCalls, 3);
    // A range in the setup replaces the end that the cache sizes would give; the start moves from
    // 4 KB to 16 KB as well.
    setup.range = MemorySweepRange { 16 * KB, 32 * KB };
    EXPECT_EQ(MemorySweepSizesOf(setup), KiloBytes({ 16, 19, 23, 27, 32 }));
}

} // namespace
} // namespace ravelin
