/*
 * Connects the probe interface to the real machine by forwarding each call to the identification,
 * timing and memory functions, through one shared object that holds no data of its own.
 */
#include "measure/system_check_probes.h"

#include "cpu/clock_measure.h"
#include "cpu/processor_identification.h"
#include "membench/memory_probes.h"
#include "platform/system_facts.h"

namespace ravelin {
namespace {

class CSystemCheckProbes final : public ISystemCheckProbes {
public:
    // Overwrites the whole record, so anything set in it before, such as the multiplier, is lost.
    void IdentifyProcessor(CSystemInfo& info) override { info = IdentifyThisProcessor(); }
    // The namespace prefix is needed: the bare name would find this member and call itself without
    // end.
    float MeasureClock(int bUseTsc) override { return ravelin::MeasureClock(bUseTsc); }
    void DetectMultiplier(CSystemInfo& info) override { info.DetectMultiplier(); }
    int IsSseEnabled(const CSystemInfo& info) override { return info.IsSseEnabled(); }
    std::uint64_t PhysicalMemoryBytes() override { return SystemFacts().TotalMemoryBytes(); }
    float MeasureLatency(std::uint64_t size, int bUseTsc, float clockMHz) override
    {
        return ravelin::MeasureLatency(size, bUseTsc, clockMHz);
    }
    float MeasureBandwidth(std::uint64_t size, int widthBits) override
    {
        return ravelin::MeasureBandwidth(size, widthBits);
    }
    float MeasureSweepLatency(std::uint64_t size, int bUseTsc, float clockMHz) override
    {
        return ravelin::MeasureSweepLatency(size, bUseTsc, clockMHz);
    }
    // Replaces the base class's fallback, which only adds up single-thread figures.
    float MeasureBandwidthOn(std::uint64_t size, int widthBits, const std::vector<int>& processors) override
    {
        return ravelin::MeasureBandwidthOn(size, widthBits, processors);
    }
};

} // namespace

ISystemCheckProbes& SystemCheckProbes()
{
    // Built on the first call and kept until the program ends; callers share it and must not
    // delete it.
    static CSystemCheckProbes probes;
    return probes;
}

} // namespace ravelin
