#pragma once
#include <cstdint>
#include <map>
#include <utility>

#include "platform/cpuid_source.h"

namespace ravelin {

// A processor described by recorded leaves (a dump of another machine, or a test's own). A leaf
// or subleaf that was not recorded reads as zeros. The run-time tests answer from the members
// below; by default they describe a processor on which everything executes.
class CRecordedCpuidSource final : public ICpuidSource {
public:
    void SetLeaf(std::uint32_t leaf, std::uint32_t subleaf, const CpuidRegisters& registers);
    void SetLeaf(std::uint32_t leaf, const CpuidRegisters& registers) { SetLeaf(leaf, 0, registers); }
    bool HasLeaf(std::uint32_t leaf, std::uint32_t subleaf) const;
    std::size_t LeafCount() const { return m_leaves.size(); }
    // How many queries were made, to show which leaves a caller read.
    int QueryCount(std::uint32_t leaf, std::uint32_t subleaf = 0) const;

    bool CpuidExecutes() override { return m_bCpuidExecutes; }
    CpuidRegisters Query(std::uint32_t leaf, std::uint32_t subleaf = 0) override;
    bool SseExecutes() override { return m_bSseExecutes; }
    AlignmentCheckReadings ToggleAlignmentCheck() override;
    std::uint8_t DivisionFlagsImage() override { return m_byDivisionFlags; }

    bool m_bCpuidExecutes = true;
    bool m_bSseExecutes = true;
    bool m_bAlignmentCheckToggles = true;
    std::uint8_t m_byDivisionFlags = 0x16; // a division that leaves AF and PF set
    std::uint32_t m_dwFlags = 0x00000202; // the flags register as first read

private:
    std::map<std::pair<std::uint32_t, std::uint32_t>, CpuidRegisters> m_leaves;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> m_queries;
};

} // namespace ravelin
