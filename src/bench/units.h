#pragma once
#include <cstdint>
#include <string_view>

#include "bench/test_condition.h"
#include "encoder/mpge_interface.h"

namespace ravelin {

// One processor unit an encoder library may be told to use.
struct UnitInfo {
    std::uint32_t dwMask; // its bit in the library's unit states
    std::int32_t TestCondition::*pCondition; // the condition's flag
    const char* szReportName; // as the report lists it, with the space that follows it there
    const char* szOptionName; // as ravelin-cli --units takes it
};

// The five units, in the order the report lists them.
inline constexpr UnitInfo kUnits[] = {
    { MPGE_UNIT_MMX, &TestCondition::bMMX, "MMX ", "mmx" },
    { MPGE_UNIT_SSE, &TestCondition::bSSE, "SSE ", "sse" },
    { MPGE_UNIT_SSE2, &TestCondition::bSSE2, "SSE2 ", "sse2" },
    { MPGE_UNIT_3DNOW, &TestCondition::b3DNow, "3DNow! ", "3dnow" },
    { MPGE_UNIT_E3DNOW, &TestCondition::bE3DNow, "E3DNow! ", "e3dnow" },
};

// The bits of all five units.
inline constexpr std::uint32_t kAllUnits = [] {
    std::uint32_t mask = 0;
    for (const UnitInfo& unit : kUnits)
        mask |= unit.dwMask;
    return mask;
}();

// A unit that extends another: choosing it chooses the base too, and dropping the base drops it.
struct UnitCoupling {
    std::uint32_t dwExtension;
    std::uint32_t dwBase;
};
inline constexpr UnitCoupling kUnitCouplings[] = {
    { MPGE_UNIT_SSE2, MPGE_UNIT_SSE },
    { MPGE_UNIT_E3DNOW, MPGE_UNIT_3DNOW },
};

// The table's entry for one unit bit; nullptr for a bit that is no unit.
const UnitInfo* FindUnit(std::uint32_t dwMask);

// The mask with the base of every extension in it added.
std::uint32_t WithBaseUnits(std::uint32_t mask);

// The units a condition lets the library use, and letting it use exactly those of a mask.
std::uint32_t ChosenUnits(const TestCondition& condition);
void ChooseUnits(TestCondition& condition, std::uint32_t mask);

// The chosen units after one unit's choice changed (chosen holds it as it now is): an extension
// now chosen brings its base, a base now dropped drops its extension.
std::uint32_t ApplyUnitCouplings(std::uint32_t chosen, std::uint32_t changedUnit);

// The unit's name as the report and the result line show it, without the space that follows it.
std::string_view UnitName(const UnitInfo& unit);

} // namespace ravelin
