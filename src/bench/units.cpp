/*
 * Converts between a condition's flags and unit masks by walking one constant table, and keeps
 * extensions and bases consistent by walking another.
 */
#include "bench/units.h"

namespace ravelin {

const UnitInfo* FindUnit(std::uint32_t dwMask)
{
    for (const UnitInfo& unit : kUnits)
        if (unit.dwMask == dwMask)
            return &unit;
    return nullptr;
}

std::uint32_t WithBaseUnits(std::uint32_t mask)
{
    // One pass is enough because no base in the table is itself an extension; with a chain, the
    // result would depend on the order of the entries.
    for (const UnitCoupling& coupling : kUnitCouplings)
        if (mask & coupling.dwExtension)
            mask |= coupling.dwBase;
    return mask;
}

std::uint32_t ChosenUnits(const TestCondition& condition)
{
    std::uint32_t mask = 0;
    for (const UnitInfo& unit : kUnits)
        if (condition.*unit.pCondition)
            mask |= unit.dwMask;
    return mask;
}

void ChooseUnits(TestCondition& condition, std::uint32_t mask)
{
    for (const UnitInfo& unit : kUnits)
        condition.*unit.pCondition = (mask & unit.dwMask) ? 1 : 0;
}

std::uint32_t ApplyUnitCouplings(std::uint32_t chosen, std::uint32_t changedUnit)
{
    // The mask alone cannot tell the direction: SSE2 without SSE gains SSE if SSE2 was just
    // chosen, but loses SSE2 if SSE was just dropped.
    for (const UnitCoupling& coupling : kUnitCouplings) {
        if (changedUnit == coupling.dwExtension && (chosen & coupling.dwExtension))
            chosen |= coupling.dwBase;
        if (changedUnit == coupling.dwBase && !(chosen & coupling.dwBase))
            chosen &= ~coupling.dwExtension;
    }
    return chosen;
}

std::string_view UnitName(const UnitInfo& unit)
{
    // The view points into the table's string literal, so it stays valid after the return.
    std::string_view name = unit.szReportName;
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return name;
}

} // namespace ravelin
