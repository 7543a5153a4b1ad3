#pragma once
#include <cstdint>
#include <string>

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

} // namespace ravelin
