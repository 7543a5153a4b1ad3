/*
 * Gives AMD processors of families 4 to 6 a product name, a code name and, for some models, a
 * clock multiplier or corrected cache sizes. NameAmd picks a function by family; that function
 * sets a general name first and then refines it by model and stepping. The results go into names
 * and partly back into info, so family, model, stepping, feature flags and L2 size must be filled
 * in before the call. Models without a case keep the general name and their other values.
 */
#include "cpu/processor_names.h"

namespace ravelin::naming {
namespace {

void NameAmdFamily4(CSystemInfo& info, ProcessorNames& names)
{
    names.strName = "Am486 / Am5x86";
    // This holds for the whole family unless a model below overrides it; models 14 and 15 set 16.
    info.m_nL1DataKB = 8;
    switch (info.m_nModel) {
    case 3:
        names.strName = "Am486DX2";
        info.m_fMultiplier = 2.0f;
        break;
    case 7:
        names.strName = "Am486DX2WB";
        info.m_fMultiplier = 2.0f;
        break;
    case 8:
        names.strName = "Am486DX4";
        info.m_fMultiplier = 3.0f;
        break;
    case 9:
        names.strName = "Am486DX4WB";
        info.m_fMultiplier = 3.0f;
        break;
    case 14:
    case 15:
        names.strName = info.m_nModel == 14 ? "Am5x86WT" : "Am5x86WB";
        names.strCode = "X5";
        info.m_nL1DataKB = 16;
        info.m_fMultiplier = 4.0f;
        break;
    default:
        break;
    }
}

void NameAmdFamily5(CSystemInfo& info, ProcessorNames& names)
{
    // Family 5 takes the product name from model and features, while the switch below adds the
    // code name and multiplier by model number alone. Models 0 to 3 are K5, and the later ones are
    // told apart by 3DNow.
    if (info.m_nModel < 4) {
        names.strName = "K5";
        SetL1Data(info, 8, 4);
        SetL1Code(info, 16, 4);
    } else if (!Has3DNow(info)) {
        names.strName = "K6";
    } else {
        // The L2 size decides here, not the model: 256 KB with extended 3DNow gives "K6-III+",
        // while 128 KB or less gives "K6-2+".
        names.strName = info.m_nL2KB > 128 ? "K6-III" : "K6-2";
        if (info.m_dwExtFeatures & kExtFeatureExtended3DNow)
            names.strName += "+";
    }
    switch (info.m_nModel) {
    case 0:
        names.strCode = "SSA5";
        info.m_fMultiplier = 1.5f;
        break;
    case 1:
        names.strCode = "5k86";
        info.m_fMultiplier = 1.5f;
        break;
    case 2:
        names.strCode = "5k86";
        info.m_fMultiplier = 1.75f;
        break;
    case 3:
        names.strCode = "5k86";
        info.m_fMultiplier = 2.0f;
        break;
    case 6:
        names.strCode = "Model6";
        break;
    case 7:
        names.strCode = "Little Foot";
        break;
    case 8:
        // One model number covers two cores; stepping 8 and up is the newer one.
        names.strCode = info.m_nStepping >= 8 ? "Chompers XT" : "Chompers";
        break;
    case 9:
        names.strCode = "Sharptooth";
        break;
    default:
        break;
    }
}

void NameAmdFamily6(CSystemInfo& info, ProcessorNames& names)
{
    // The name reads the decoded L2 before the Spitfire row below changes it.
    if (info.m_nL2KB <= 128)
        names.strName = "Duron";
    else
        names.strName = HasSse(info) ? "Athlon XP/MP/4" : "Athlon";
    const int nStepping = info.m_nStepping;
    switch (info.m_nModel) {
    case 0:
    case 1:
        names.strCode = "K7";
        break;
    case 2:
        names.strCode = "K75";
        break;
    case 3:
        names.strCode = "Spitfire";
        // Stepping 0 gets 64 KB whatever size was decoded. Later readers of info see this value.
        if (nStepping == 0)
            info.m_nL2KB = 64;
        break;
    case 4:
        names.strCode = "Thunderbird";
        break;
    case 6:
        names.strCode = "Palomino";
        // Model 6 replaces the name chosen from L2 and SSE in every branch. Steppings 0 and 1 are
        // the Athlon 4 and 15 is the MP; the rest depend on the power flags, where any bit of the
        // mask selects "Athlon XP/4".
        if (nStepping <= 1)
            names.strName = "Athlon 4";
        else if (nStepping == 15)
            names.strName = "Athlon MP";
        else
            names.strName = (info.m_dwPowerFlags & kPowerFrequencyAndVoltage) ? "Athlon XP/4" : "Athlon XP";
        break;
    case 7:
        names.strCode = "Morgan";
        // Other steppings keep the name set at the top, for instance "Duron" with 64 KB of L2.
        if (nStepping == 15)
            names.strName = "Athlon MP";
        break;
    case 8:
        names.strCode = "Thoroughbred";
        break;
    case 9:
        names.strCode = "Appaloosa";
        break;
    default:
        break;
    }
}

} // namespace

void NameAmd(CSystemInfo& info, ProcessorNames& names)
{
    // Only processors with extended family 0 are named here; for others both info and names stay
    // exactly as they came in.
    if (info.m_nFamilyEx != 0)
        return;
    switch (info.m_nFamily) {
    case 4:
        NameAmdFamily4(info, names);
        break;
    case 5:
        NameAmdFamily5(info, names);
        break;
    case 6:
        NameAmdFamily6(info, names);
        break;
    default:
        break;
    }
}

} // namespace ravelin::naming
