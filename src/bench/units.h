#pragma once
#include <cstdint>
#include <string_view>

#include "bench/dialog_fields.h"
#include "bench/test_condition.h"
#include "encoder/mpge_interface.h"

namespace ravelin {

// One processor unit an encoder library may be told to use.
struct UnitInfo {
    std::uint32_t dwMask; // its bit in the library's unit states
    int CBenchDlgFields::*pField; // the dialog's check box
    std::int32_t TestCondition::*pCondition; // the condition's flag
    const char* szReportName; // as the report lists it, with the space that follows it there
    const char* szOptionName; // as ravelin-cli --units takes it
};

// The five units, in the order the report lists them.
inline constexpr UnitInfo kUnits[] = {
    { MPGE_UNIT_MMX, &CBenchDlgFields::m_bMMX, &TestCondition::bMMX, "MMX ", "mmx" },
    { MPGE_UNIT_SSE, &CBenchDlgFields::m_bSSE, &TestCondition::bSSE, "SSE ", "sse" },
    { MPGE_UNIT_SSE2, &CBenchDlgFields::m_bSSE2, &TestCondition::bSSE2, "SSE2 ", "sse2" },
    { MPGE_UNIT_3DNOW, &CBenchDlgFields::m_b3DNow, &TestCondition::b3DNow, "3DNow! ", "3dnow" },
    { MPGE_UNIT_E3DNOW, &CBenchDlgFields::m_bE3DNow, &TestCondition::bE3DNow, "E3DNow! ", "e3dnow" },
};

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

// The units the fields have checked, and checking exactly the units of a mask.
std::uint32_t CheckedUnits(const CBenchDlgFields& fields);
void CheckUnits(CBenchDlgFields& fields, std::uint32_t mask);
// The units a condition lets the library use.
std::uint32_t ChosenUnits(const TestCondition& condition);

// After the check box of one unit changed: an extension now checked checks its base, a base
// now cleared clears its extension.
void ApplyUnitCouplings(CBenchDlgFields& fields, std::uint32_t changedUnit);

// The unit's name as the report and the result line show it, without the space that follows it.
std::string_view UnitName(const UnitInfo& unit);

} // namespace ravelin
