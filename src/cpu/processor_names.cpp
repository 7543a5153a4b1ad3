/*
 * Turns the vendor text and the decoded family, model, stepping and cache sizes into the maker,
 * name and code name shown for a processor. IdentifyProcessor finds the vendor in kVendors,
 * presets the maker from that row and hands over to the vendor's branch, which fills a
 * ProcessorNames and may replace the maker. Some branches also write cache fields straight into
 * the CSystemInfo, so what they fix replaces what was decoded before. A family or model that a
 * branch doesn't know leaves its texts as they were, mostly empty.
 */
#include "cpu/processor_names.h"

namespace ravelin {
namespace naming {

void NameCentaur(CSystemInfo& info, ProcessorNames& names)
{
    if (info.m_nFamily == 5) {
        names.strMaker = "IDT";
        // Without 3DNow! the name is settled whatever the model, so the model switch below sees
        // only processors that have it.
        if (!Has3DNow(info)) {
            names.strName = "WinChip C6";
            SetL1Data(info, 32, 2);
            SetL1Code(info, 32, 2);
            return;
        }
        switch (info.m_nModel) {
        case 8:
            names.strName = "WinChip 2";
            // The higher bound is tested first: stepping 10 gives "WinChip 2B", 7 to 9 give
            // "WinChip 2A", and anything lower keeps the plain name.
            if (info.m_nStepping >= 10)
                names.strName += "B";
            else if (info.m_nStepping >= 7)
                names.strName += "A";
            break;
        case 9:
            names.strName = "WinChip 3";
            break;
        case 10:
            names.strName = "WinChip 4";
            break;
        default:
            names.strName = "WinChip 2?";
            break;
        }
        return;
    }
    // Later VIA processors (C7, Nano) are family 6 too, beyond model 9.
    if (info.m_nFamily == 6 && info.m_nModel >= 6 && info.m_nModel <= 9) {
        names.strName = "Cyrix III";
        // The L2 size, not the model, picks the code name. 64 KB also changes the name to C3, and
        // a size not listed keeps "Cyrix III" without a code name.
        switch (info.m_nL2KB) {
        case 0:
            names.strCode = "Samuel1";
            break;
        case 64:
            names.strName = "C3";
            names.strCode = "Samuel2";
            break;
        case 128:
            names.strCode = "Ezra";
            break;
        case 256:
            names.strCode = "Nehemiah";
            break;
        default:
            break;
        }
    }
}

// Provisional: for this vendor the bus-ratio decoding renames from the device register.
void NameCyrix(CSystemInfo& info, ProcessorNames& names)
{
    // The maker arrives as VIA from kVendors. The older families put Cyrix back, while family 6
    // from model 5 up keeps VIA.
    switch (info.m_nFamily) {
    case 4:
        names.strMaker = "Cyrix";
        names.strName = info.m_nModel == 9 ? "5x86" : "MediaGX";
        SetL1Data(info, 16, 4);
        break;
    case 5:
        names.strMaker = "Cyrix";
        names.strName = info.m_nModel == 4 ? "GXm" : "6x86 / M I";
        SetL1Data(info, 16, 4);
        break;
    case 6:
        if (info.m_nModel < 5) {
            names.strMaker = "Cyrix";
            names.strName = "6x86MX / M II";
            SetL1Data(info, 64, 4);
        } else {
            names.strName = "Cyrix III";
            names.strCode = "Joshua";
        }
        break;
    default:
        break;
    }
}

void NameRise(CSystemInfo& info, ProcessorNames& names)
{
    if (info.m_nFamily != 5)
        return;
    const int nModel = info.m_nModel;
    // The name and the code name split at different models: model 5 is an mP6 with no code name,
    // and model 10 an mP6-II with none.
    if (nModel >= 8) {
        names.strName = "mP6-II";
        info.m_nL2KB = 256;
        info.m_nL2Ways = 1;
    } else {
        names.strName = "mP6";
    }
    SetL1Data(info, 8, 2);
    SetL1Code(info, 8, 2);
    if (nModel <= 2)
        names.strCode = "iDragon";
    else if (nModel == 8 || nModel == 9)
        names.strCode = "iDragon II";
}

void NameTransmeta(CSystemInfo& info, ProcessorNames& names)
{
    const int nL2 = info.m_nL2KB;
    // Family 5 is divided by L1 data size before L2 is looked at, so an L1 still at 0 falls in the
    // TM3xxx group. With 64 KB of L1 and 512 KB of L2, model 4 becomes TM5600 and model 5 TM5800.
    if (info.m_nFamily == 6) {
        names.strName = "TM6xxx";
    } else if (info.m_nFamily == 5 && info.m_nL1DataKB < 64) {
        switch (nL2) {
        case 0:
            names.strName = "TM3200";
            break;
        case 64:
        case 128:
            names.strName = "TM3300";
            break;
        case 256:
            names.strName = "TM3400";
            break;
        case 512:
            names.strName = "TM3600";
            break;
        case 1024:
            names.strName = "TM3800";
            break;
        default:
            names.strName = "TM3xxx";
            break;
        }
    } else if (info.m_nFamily == 5) {
        const bool bLater = info.m_nModel > 4;
        if (nL2 == 0)
            names.strName = "TM5200";
        else if (nL2 == 256)
            names.strName = bLater ? "TM5500" : "TM5400";
        else if (nL2 == 512)
            names.strName = bLater ? "TM5800" : "TM5600";
        else
            names.strName = "TM5xxx";
    }
}

void NameUmc(CSystemInfo& info, ProcessorNames& names)
{
    if (info.m_nFamily != 4)
        return;
    names.strName = "486";
    if (info.m_nModel == 1)
        names.strName += " U5D";
    else if (info.m_nModel == 2)
        names.strName += " U5S";
}

void NameNexGen(CSystemInfo& info, ProcessorNames& names)
{
    if (info.m_nFamily == 5)
        names.strName = "Nx586";
}

namespace {

struct VendorBranch {
    const char* pszVendor;
    const char* pszMaker;
    void (*pfnName)(CSystemInfo& info, ProcessorNames& names);
};

// Vendor texts must match in full. The UMC entry has no trailing space because m_strVendor is
// stored trimmed.
constexpr VendorBranch kVendors[] = {
    { "GenuineIntel", "Intel", NameIntel },
    { "AuthenticAMD", "AMD", NameAmd },
    { "CentaurHauls", "VIA", NameCentaur },
    { "CyrixInstead", "VIA", NameCyrix },
    { "RiseRiseRise", "Rise", NameRise },
    { "GenuineTMx86", "Transmeta", NameTransmeta },
    { "UMC UMC UMC", "UMC", NameUmc },
    { "NexGenDriven", "NexGen", NameNexGen },
};

} // namespace
} // namespace naming

void CSystemInfo::IdentifyProcessor()
{
    naming::ProcessorNames names;
    for (const naming::VendorBranch& branch : naming::kVendors) {
        if (m_strVendor == branch.pszVendor) {
            // Set before the branch runs, so that a branch can override it, as NameCentaur does
            // with IDT for family 5.
            names.strMaker = branch.pszMaker;
            branch.pfnName(*this, names);
            break;
        }
    }
    // Copied even when no vendor matched, which clears any texts left from an earlier
    // identification.
    m_strMaker = names.strMaker;
    m_strName = names.strName;
    m_strCodeName = names.strCode;
}

} // namespace ravelin
