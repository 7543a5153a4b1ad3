#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cpu/cpu_features.h"
#include "measure/system_check.h"

namespace ravelin::testing {

// A processor with chosen caches and features whose probes answer at once. Unless m_latency or
// m_bandwidth say otherwise, the figures follow from the size: latency 2 clocks per octave above
// 4 KB plus 4, bandwidth 1000 MiB/s per bit of load width less 100 per octave; from
// m_qwFailsFrom on both probes give 0, as when a buffer cannot be allocated. Every call is
// recorded in order ("identify", "clock 1", "ratio", "latency 16 1 2000" with the size in KB,
// the counter flag and the clock, "bandwidth 16 128" with the size in KB and the width), with
// any line a test adds by Record (a window's notices, say). m_onLatency, when set, runs in each
// latency probe after it is recorded: to ask for a stop at a chosen size, to hold the measuring
// thread there, or to throw. Safe to call from the measuring thread while the test reads.
class FakeSystemCheckProbes final : public ISystemCheckProbes {
public:
    int m_nL1KB = 32;
    int m_nL2KB = 1024;
    int m_nL3KB = 8192;
    std::uint32_t m_dwFeatures = kFeatureTsc | kFeatureMmx;
    int m_nSse = 1;
    float m_fClockMHz = 2000.0f;
    float m_fMultiplier = 0.0f; // what DetectMultiplier decodes
    std::uint64_t m_qwMemoryBytes = 16ull << 30; // the probe sizes' cap is then 256 MB
    std::function<void(std::uint64_t size)> m_onLatency;
    // From this size on the probes' buffers cannot be allocated, so both give 0; 0: never.
    std::uint64_t m_qwFailsFrom = 0;
    std::function<float(std::uint64_t size)> m_latency = Latency;
    std::function<float(std::uint64_t size, int widthBits)> m_bandwidth = Bandwidth;

    static float Latency(std::uint64_t size) { return 4.0f + 2.0f * static_cast<float>(Octaves(size)); }
    static float Bandwidth(std::uint64_t size, int widthBits)
    {
        return 1000.0f * static_cast<float>(widthBits) - 100.0f * static_cast<float>(Octaves(size));
    }

    void Record(std::string line)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(line));
    }
    std::vector<std::string> Calls() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // The sizes in bytes the latency probe was called with, and the widths of the bandwidth probe.
    std::vector<std::uint64_t> LatencySizes() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_latencySizes;
    }
    std::vector<int> BandwidthWidths() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_widths;
    }

    void IdentifyProcessor(CSystemInfo& info) override
    {
        Record("identify");
        info.m_nL1DataKB = m_nL1KB;
        info.m_nL2KB = m_nL2KB;
        info.m_nL3KB = m_nL3KB;
        info.m_dwFeatures = m_dwFeatures;
    }
    float MeasureClock(int bUseTsc) override
    {
        Record("clock " + std::to_string(bUseTsc));
        return m_fClockMHz;
    }
    void DetectMultiplier(CSystemInfo& info) override
    {
        Record("ratio");
        info.m_fMultiplier = m_fMultiplier;
    }
    int IsSseEnabled(const CSystemInfo&) override { return m_nSse; }
    std::uint64_t PhysicalMemoryBytes() override { return m_qwMemoryBytes; }
    float MeasureLatency(std::uint64_t size, int bUseTsc, float clockMHz) override
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back("latency " + std::to_string(size / 1024) + " " + std::to_string(bUseTsc) + " "
                + std::to_string(static_cast<int>(clockMHz)));
            m_latencySizes.push_back(size);
        }
        if (m_onLatency)
            m_onLatency(size);
        return Fails(size) ? 0.0f : m_latency(size);
    }
    float MeasureBandwidth(std::uint64_t size, int widthBits) override
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back("bandwidth " + std::to_string(size / 1024) + " " + std::to_string(widthBits));
            m_widths.push_back(widthBits);
        }
        return Fails(size) ? 0.0f : m_bandwidth(size, widthBits);
    }

private:
    bool Fails(std::uint64_t size) const { return m_qwFailsFrom > 0 && size >= m_qwFailsFrom; }
    static double Octaves(std::uint64_t size) { return std::log2(static_cast<double>(size) / 4096.0); }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::vector<std::uint64_t> m_latencySizes;
    std::vector<int> m_widths;
};

} // namespace ravelin::testing
