#pragma once
#include <cstdint>
#include <string>

#include "bench/run_settings.h"
#include "bench/test_conditions.h"
#include "encoder/mpge_interface.h"

namespace ravelin {

// The main dialog's system-information and settings fields, as the system report fills them.
// The dialog program's main dialog and the console front end both keep one.
struct CBenchDlgFields {
    std::uint32_t m_dwUnitStates = 0;
    std::string m_strReport;
    std::string m_strDllVersion;
    int m_nCpuCount = 0;
    int m_b3DNow = 0;
    int m_bE3DNow = 0;
    int m_bMMX = 0;
    int m_bSSE = 0;
    int m_bSSE2 = 0;
    std::string m_strOS;
    std::string m_strUnits;
    int m_bUsePsy = 0;
    int m_nUseCpu = 0;
    std::string m_strLog;
    std::string m_strCpu;
    std::string m_strClock;
    int m_bLoopMode = 0;
};

// The fields' settings, and setting the fields to some.
inline RunSettings SettingsOf(const CBenchDlgFields& fields)
{
    RunSettings settings;
    settings.dwUnits = (fields.m_bMMX ? MPGE_UNIT_MMX : 0u) | (fields.m_bSSE ? MPGE_UNIT_SSE : 0u)
        | (fields.m_bSSE2 ? MPGE_UNIT_SSE2 : 0u) | (fields.m_b3DNow ? MPGE_UNIT_3DNOW : 0u)
        | (fields.m_bE3DNow ? MPGE_UNIT_E3DNOW : 0u);
    settings.bUsePsy = fields.m_bUsePsy;
    settings.nUseCpu = fields.m_nUseCpu;
    settings.bLoopMode = fields.m_bLoopMode;
    return settings;
}

inline void CheckUnits(CBenchDlgFields& fields, std::uint32_t mask)
{
    fields.m_bMMX = (mask & MPGE_UNIT_MMX) ? 1 : 0;
    fields.m_bSSE = (mask & MPGE_UNIT_SSE) ? 1 : 0;
    fields.m_bSSE2 = (mask & MPGE_UNIT_SSE2) ? 1 : 0;
    fields.m_b3DNow = (mask & MPGE_UNIT_3DNOW) ? 1 : 0;
    fields.m_bE3DNow = (mask & MPGE_UNIT_E3DNOW) ? 1 : 0;
}

inline TestCondition CurrentSettingsCondition(const CBenchDlgFields& fields)
{
    return CurrentSettingsCondition(SettingsOf(fields));
}

} // namespace ravelin
