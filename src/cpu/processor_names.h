#pragma once
#include <cstdint>
#include <string>

#include "cpu/cpu_features.h"
#include "cpu/system_info.h"

namespace ravelin::naming {

// The three display strings the naming tables build for one processor.
struct ProcessorNames {
    std::string strMaker;
    std::string strName;
    std::string strCode;
};

inline bool HasMmx(const CSystemInfo& info)
{
    return (info.m_dwFeatures & kFeatureMmx) != 0;
}
inline bool HasSse(const CSystemInfo& info)
{
    return (info.m_dwFeatures & kFeatureSse) != 0;
}
inline bool Has3DNow(const CSystemInfo& info)
{
    return (info.m_dwExtFeatures & kExtFeature3DNow) != 0;
}

inline void SetL1Data(CSystemInfo& info, int nKB, int nWays)
{
    info.m_nL1DataKB = nKB;
    info.m_nL1DataWays = nWays;
}

inline void SetL1Code(CSystemInfo& info, int nKB, int nWays)
{
    info.m_nL1CodeKB = nKB;
    info.m_nL1CodeWays = nWays;
}

// One branch per vendor text, after the maker has been set. Each may also set the cache fields
// and the ratio the tables fix for the processors it knows.
void NameIntel(CSystemInfo& info, ProcessorNames& names);
void NameAmd(CSystemInfo& info, ProcessorNames& names);
void NameCentaur(CSystemInfo& info, ProcessorNames& names);
void NameCyrix(CSystemInfo& info, ProcessorNames& names);
void NameRise(CSystemInfo& info, ProcessorNames& names);
void NameTransmeta(CSystemInfo& info, ProcessorNames& names);
void NameUmc(CSystemInfo& info, ProcessorNames& names);
void NameNexGen(CSystemInfo& info, ProcessorNames& names);

} // namespace ravelin::naming
