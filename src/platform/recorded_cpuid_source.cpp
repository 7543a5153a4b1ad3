/*
 * Plays back CPUID answers stored by leaf and subleaf instead of asking the processor. SetLeaf
 * fills the table beforehand; Query answers from it and keeps the counts that QueryCount reports.
 */
#include "platform/recorded_cpuid_source.h"

namespace ravelin {

namespace {
constexpr std::uint32_t kAlignmentCheckBit = 0x40000;
}

void CRecordedCpuidSource::SetLeaf(std::uint32_t leaf, std::uint32_t subleaf, const CpuidRegisters& registers)
{
    m_leaves[{ leaf, subleaf }] = registers;
}

bool CRecordedCpuidSource::HasLeaf(std::uint32_t leaf, std::uint32_t subleaf) const
{
    return m_leaves.contains({ leaf, subleaf });
}

int CRecordedCpuidSource::QueryCount(std::uint32_t leaf, std::uint32_t subleaf) const
{
    auto found = m_queries.find({ leaf, subleaf });
    return found == m_queries.end() ? 0 : found->second;
}

CpuidRegisters CRecordedCpuidSource::Query(std::uint32_t leaf, std::uint32_t subleaf)
{
    // Counted before the lookup, so requests for unrecorded leaves show up too.
    ++m_queries[{ leaf, subleaf }];
    auto found = m_leaves.find({ leaf, subleaf });
    return found == m_leaves.end() ? CpuidRegisters {} : found->second;
}

AlignmentCheckReadings CRecordedCpuidSource::ToggleAlignmentCheck()
{
    // m_dwFlags stays unchanged, so repeated calls agree: by default 0x202 and 0x40202.
    std::uint32_t dwAfter = m_bAlignmentCheckToggles ? (m_dwFlags ^ kAlignmentCheckBit) : m_dwFlags;
    return { m_dwFlags, dwAfter };
}

} // namespace ravelin
