/*
 * Chooses the name and code name of an Intel processor from its CPUID family, model, stepping,
 * type and brand number and from its L2 size. NameIntel first refuses processors the tables don't
 * cover, then takes a name from the brand number and lets the function of the family replace or
 * complete it. Families 4 and 5 also write L1 data, and family 4 the multiplier, into the
 * CSystemInfo. The CPUID fields and m_nL2KB must be filled in beforehand, because several names
 * depend on the cache size.
 */
#include "cpu/processor_names.h"

namespace ravelin::naming {
namespace {

// The tables were written for processors of their time and key on the four-bit family and model
// fields; a later processor that reuses those values would get a wrong name.
bool IntelTablesCover(const CSystemInfo& info)
{
    switch (info.m_nFamily) {
    case 4:
    case 5:
    case 7:
        return true;
    case 6:
        // The extended model has to be 0: signature 0x000306A9 has base model 10, which is in the
        // list, but extended model 3, and is refused. Model 9 is refused as well.
        return info.m_nModelEx == 0 && (info.m_nModel <= 8 || info.m_nModel == 10 || info.m_nModel == 11);
    case 15:
        return info.m_nFamilyEx == 0;
    default:
        return false;
    }
}

std::string IntelBrandName(const CSystemInfo& info)
{
    switch (info.m_nBrandId) {
    case 1:
        return "Celeron";
    case 2:
    case 4:
        return "Pentium III";
    case 3:
        // Signature 0x6B1, family 6, model 11, stepping 1, uses brand number 3 for a Celeron
        // instead of a Xeon.
        if (info.m_nFamily == 6 && info.m_nModel == 11 && info.m_nStepping == 1)
            return "Celeron";
        return "Pentium III Xeon";
    case 6:
        return "Mobile Pentium III-M";
    case 7:
        return "Mobile Celeron";
    case 8:
    case 9:
        return "Pentium 4";
    case 11:
    case 14:
        return "Xeon";
    default:
        // Numbers not listed, 0 among them, give no name, which tells families 6, 7 and 15 to
        // choose one themselves.
        return {};
    }
}

void NameIntelFamily4(CSystemInfo& info, ProcessorNames& names)
{
    // Replaces any brand name, and the model's suffix is appended to it. A model without a case
    // stays plain "486" and gets no code name.
    names.strName = "486";
    SetL1Data(info, 8, 4);
    switch (info.m_nModel) {
    case 0:
    case 1:
        names.strName += "DX";
        names.strCode = "P4";
        break;
    case 2:
        names.strName += "SX";
        names.strCode = "P23";
        break;
    case 3:
        names.strName += "DX2";
        names.strCode = "P24";
        info.m_fMultiplier = 2.0f;
        break;
    case 4:
        names.strName += "SL";
        names.strCode = "P4S";
        break;
    case 5:
        names.strName += "SX2";
        info.m_fMultiplier = 2.0f;
        break;
    case 7:
        names.strName += "DX2WB";
        names.strCode = "P24D";
        info.m_fMultiplier = 2.0f;
        break;
    case 8:
        names.strName += "DX4";
        names.strCode = "P24C";
        info.m_fMultiplier = 3.0f;
        // Overrides the 8 KB passed at the top; the number of ways stays as set there.
        info.m_nL1DataKB = 16;
        break;
    case 9:
        names.strName += "DX4WB";
        info.m_fMultiplier = 3.0f;
        info.m_nL1DataKB = 16;
        break;
    default:
        break;
    }
}

void NameIntelFamily5(CSystemInfo& info, ProcessorNames& names)
{
    // The MMX flag alone decides the name and both L1 caches here, whatever the model; the model
    // only selects the code name.
    if (HasMmx(info)) {
        names.strName = "MMX Pentium";
        SetL1Data(info, 16, 4);
        SetL1Code(info, 16, 4);
    } else {
        names.strName = "Pentium";
        SetL1Data(info, 8, 2);
        SetL1Code(info, 8, 2);
    }
    // Processor type 1 marks an OverDrive part, which has a code name of its own in some models.
    const bool bOverDrive = info.m_nType == 1;
    switch (info.m_nModel) {
    case 0:
        names.strCode = "P5 A-step";
        break;
    case 1:
        names.strCode = bOverDrive ? "P5T" : "P5";
        // Comes after the choice above on purpose: stepping 10 of model 1 is "P54C" whether or not
        // it is an OverDrive.
        if (info.m_nStepping == 10)
            names.strCode = "P54C";
        break;
    case 2:
        names.strCode = bOverDrive ? "P54CT" : "P54C";
        break;
    case 3:
        names.strCode = "P24T";
        break;
    case 4:
        names.strCode = bOverDrive ? "P55CTB" : "P55C";
        break;
    case 7:
        names.strCode = "P54CS";
        break;
    case 8:
        names.strCode = "Tillamook";
        break;
    default:
        break;
    }
}

void NameIntelFamily6(const CSystemInfo& info, ProcessorNames& names)
{
    const int nL2 = info.m_nL2KB;
    if (!HasMmx(info)) {
        // Without MMX the brand name is overwritten.
        names.strName = "Pentium Pro";
    } else {
        // The L2 size decides only when the brand number gave no name. With SSE, 128 KB or less, 0
        // included, gives "Celeron", 256 or 512 KB "Pentium III" and 1024 KB "Pentium III Xeon".
        if (names.strName.empty()) {
            if (HasSse(info))
                names.strName = nL2 <= 128 ? "Celeron" : nL2 <= 512 ? "Pentium III" : "Pentium III Xeon";
            else
                names.strName = nL2 <= 128 ? "Celeron" : nL2 <= 512 ? "Pentium II" : "Pentium II Xeon";
        }
        // Applies to a name from the brand number as well as to one from the cache size.
        if (names.strName == "Pentium III" && info.m_nModel == 11 && nL2 == 512)
            names.strName = "Pentium III-S";
    }

    switch (info.m_nModel) {
    case 0:
        names.strCode = "P6 A-step";
        break;
    case 1:
        names.strCode = "P6";
        break;
    case 3:
        names.strCode = info.m_nType == 1 ? "Klamath,P6T" : "Klamath";
        break;
    case 5:
        // In models 5 to 8 the code name depends on exact L2 sizes. A size not listed leaves
        // strCode as it was, so no code name is guessed.
        if (nL2 == 0)
            names.strCode = "Covington";
        else if (nL2 == 512)
            names.strCode = "Deschutes";
        else if (nL2 == 1024 || nL2 == 2048)
            names.strCode = "Drake";
        break;
    case 6:
        if (nL2 == 128)
            names.strCode = info.m_nStepping >= 10 ? "Dixon-128K" : "Mendocino";
        else if (nL2 == 256)
            names.strCode = "Dixon";
        break;
    case 7:
        if (nL2 == 512)
            names.strCode = "Katmai";
        else if (nL2 == 1024 || nL2 == 2048)
            names.strCode = "Tanner";
        break;
    case 8:
        // With 256 KB, brand number 2 gives "Pentium III" and "Coppermine", while brand number 3
        // gives "Pentium III Xeon" and "Cascades".
        if (nL2 == 128)
            names.strCode = "Coppermine-128K";
        else if (nL2 == 256)
            names.strCode = info.m_nBrandId == 3 ? "Cascades" : "Coppermine";
        break;
    case 10:
        names.strCode = "Cascades";
        break;
    case 11:
        names.strCode = nL2 == 256 ? "Tualatin-256K" : "Tualatin";
        break;
    default:
        break;
    }
}

void NameIntelFamily15(const CSystemInfo& info, ProcessorNames& names)
{
    if (names.strName.empty())
        names.strName = "Pentium 4";
    // Must follow the default name above. "Xeon" can only come from brand number 11 or 14, and it
    // replaces the code name chosen by cache size.
    const bool bXeon = names.strName == "Xeon";
    const int nL2 = info.m_nL2KB;
    if (info.m_nModel == 0 || info.m_nModel == 1) {
        names.strCode = nL2 == 128 ? "Willamette-128K" : "Willamette";
        if (bXeon)
            names.strCode = "Foster";
    } else if (info.m_nModel == 2) {
        // A size other than 128 or 256 KB, such as 512, gives plain "Northwood".
        names.strCode = nL2 == 128 ? "Northwood-128K" : nL2 == 256 ? "Northwood-256K" : "Northwood";
        if (bXeon)
            names.strCode = "Prestonia";
    }
}

} // namespace

void NameIntel(CSystemInfo& info, ProcessorNames& names)
{
    // Leaves names and info untouched, so a name the caller already holds survives.
    if (!IntelTablesCover(info))
        return;
    // Set before the switch because families 6, 7 and 15 test whether it is empty. This also
    // clears an earlier name when the brand number is unknown.
    names.strName = IntelBrandName(info);
    switch (info.m_nFamily) {
    case 4:
        NameIntelFamily4(info, names);
        break;
    case 5:
        NameIntelFamily5(info, names);
        break;
    case 6:
        NameIntelFamily6(info, names);
        break;
    case 7:
        if (names.strName.empty())
            names.strName = "Itanium";
        break;
    case 15:
        NameIntelFamily15(info, names);
        break;
    default:
        break;
    }
}

} // namespace ravelin::naming
