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

// A processor with chosen caches and features whose probes answer at once with figures that
// follow from the size: latency 2 clocks per octave above 4 KB plus 4, bandwidth 1000 MiB/s per
// bit of load width less 100 per octave. Every call is logged; m_onLatency, when set, runs in
// the latency probe (on the sweep's worker), e.g. to ask for a stop at a chosen size.
class FakeSweepProbes final : public ISystemCheckProbes {
public:
    int m_nL1KB = 32;
    int m_nL2KB = 1024;
    int m_nL3KB = 8192;
    std::uint32_t m_dwFeatures = kFeatureTsc | kFeatureMmx;
    int m_nSse = 1;
    float m_fClockMHz = 2000.0f;
    std::uint64_t m_qwMemoryBytes = 16ull << 30; // the probe sizes' cap is then 256 MB
    std::function<void(std::uint64_t size)> m_onLatency;
    // From this size on the probes' buffers cannot be allocated, so both give 0; 0: never.
    std::uint64_t m_qwFailsFrom = 0;

    static float Latency(std::uint64_t size) { return 4.0f + 2.0f * static_cast<float>(Octaves(size)); }
    static float Bandwidth(std::uint64_t size, int widthBits)
    {
        return 1000.0f * static_cast<float>(widthBits) - 100.0f * static_cast<float>(Octaves(size));
    }

    std::vector<std::string> Calls() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

    void IdentifyProcessor(CSystemInfo& info) override
    {
        Log("identify");
        info.m_nL1DataKB = m_nL1KB;
        info.m_nL2KB = m_nL2KB;
        info.m_nL3KB = m_nL3KB;
        info.m_dwFeatures = m_dwFeatures;
    }
    float MeasureClock(int bUseTsc) override
    {
        Log("clock " + std::to_string(bUseTsc));
        return m_fClockMHz;
    }
    void DetectMultiplier(CSystemInfo&) override { Log("ratio"); }
    int IsSseEnabled(const CSystemInfo&) override { return m_nSse; }
    std::uint64_t PhysicalMemoryBytes() override { return m_qwMemoryBytes; }
    float MeasureLatency(std::uint64_t size, int bUseTsc, float clockMHz) override
    {
        Log("latency " + std::to_string(size / 1024) + " " + std::to_string(bUseTsc) + " "
            + std::to_string(static_cast<int>(clockMHz)));
        if (m_onLatency)
            m_onLatency(size);
        return Fails(size) ? 0.0f : Latency(size);
    }
    float MeasureBandwidth(std::uint64_t size, int widthBits) override
    {
        Log("bandwidth " + std::to_string(size / 1024) + " " + std::to_string(widthBits));
        return Fails(size) ? 0.0f : Bandwidth(size, widthBits);
    }

private:
    bool Fails(std::uint64_t size) const { return m_qwFailsFrom > 0 && size >= m_qwFailsFrom; }
    static double Octaves(std::uint64_t size) { return std::log2(static_cast<double>(size) / 4096.0); }
    void Log(std::string call)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

} // namespace ravelin::testing
