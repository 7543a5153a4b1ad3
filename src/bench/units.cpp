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
    for (const UnitCoupling& coupling : kUnitCouplings)
        if (mask & coupling.dwExtension)
            mask |= coupling.dwBase;
    return mask;
}

namespace {

// The units whose flag is set in a record, the flag of each unit named by the table's member.
template <typename Record, typename Flag>
std::uint32_t UnitsSetIn(const Record& record, Flag Record::*UnitInfo::*flagOfUnit)
{
    std::uint32_t mask = 0;
    for (const UnitInfo& unit : kUnits)
        if (record.*(unit.*flagOfUnit))
            mask |= unit.dwMask;
    return mask;
}

} // namespace

std::uint32_t CheckedUnits(const CBenchDlgFields& fields)
{
    return UnitsSetIn(fields, &UnitInfo::pField);
}

std::uint32_t ChosenUnits(const TestCondition& condition)
{
    return UnitsSetIn(condition, &UnitInfo::pCondition);
}

void CheckUnits(CBenchDlgFields& fields, std::uint32_t mask)
{
    for (const UnitInfo& unit : kUnits)
        fields.*unit.pField = (mask & unit.dwMask) ? 1 : 0;
}

void ApplyUnitCouplings(CBenchDlgFields& fields, std::uint32_t changedUnit)
{
    for (const UnitCoupling& coupling : kUnitCouplings) {
        int& extension = fields.*FindUnit(coupling.dwExtension)->pField;
        int& base = fields.*FindUnit(coupling.dwBase)->pField;
        if (changedUnit == coupling.dwExtension && extension)
            base = 1;
        if (changedUnit == coupling.dwBase && !base)
            extension = 0;
    }
}

std::string_view UnitName(const UnitInfo& unit)
{
    std::string_view name = unit.szReportName;
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return name;
}

} // namespace ravelin
