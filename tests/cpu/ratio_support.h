#pragma once
#include <cstdint>
#include <string>

#include "cpu/fake_hw_access.h"
#include "cpu/system_info.h"

namespace ravelin::testing {

// A record of the given processor with placeholder names and no ratio yet, and a fake driver that
// serves register values to decode.
struct RatioRig {
    CSystemInfo m_info;
    FakeHardwareAccess m_hardware;

    RatioRig(const char* vendor, int family, int model, int stepping, int familyEx = 0)
    {
        m_info.m_strVendor = vendor;
        m_info.m_nFamily = family;
        m_info.m_nModel = model;
        m_info.m_nStepping = stepping;
        m_info.m_nFamilyEx = familyEx;
        m_info.m_strName = "Name";
        m_info.m_strCodeName = "Code";
    }
    float Detect()
    {
        m_info.DetectMultiplier(m_hardware);
        return m_info.m_fMultiplier;
    }
};

} // namespace ravelin::testing
