/*
 * Feeds rows of CPUID identity values to CSystemInfo::IdentifyProcessor and checks the maker, the
 * names, the cache fields and the clock multiplier it leaves behind. RunCases builds a fresh
 * object for each row, seeds it as if cache decoding had just finished, calls the method once and
 * compares. The tables are grouped by vendor. Many rows differ from a neighbour in just one or two
 * inputs and so mark where a result changes; when editing one, look at its neighbours too.
 */
#include <gtest/gtest.h>

#include "cpu/system_info.h"

namespace ravelin {
namespace {

constexpr std::uint32_t kMmx = 1u << 23;
constexpr std::uint32_t kSse = 1u << 25;
constexpr std::uint32_t kMmxSse = kMmx | kSse;
// This and the next flag belong in extFeatures, not in features. The literal must be unsigned
// because bit 31 does not fit a signed 32-bit int.
constexpr std::uint32_t k3DNow = 1u << 31;
constexpr std::uint32_t kExt3DNow = 1u << 30;
// Negative, so that it cannot be mistaken for a real size or way count, 0 included.
constexpr int kKept = -1; // the field keeps what cache decoding gave it

// What cache decoding left before naming: values no table uses, so that a kept value shows.
constexpr int kDecodedL1 = 12;
constexpr int kDecodedWays = 3;
constexpr int kDecodedL2Ways = 5;

// Family and model are the base values from CPUID. The extended parts are separate inputs in
// MoreInputs and are not added in here, so family 15 with familyEx 1 is written as 15 and 1.
struct Identity {
    const char* vendor;
    int family, model, stepping;
};
struct Names {
    const char* maker;
    const char* name;
    const char* code;
};
// The defaults describe a plain part without extended values, brand or L2, so a row names only
// what matters to it. Designated initialisers must follow the order of declaration, which is why
// rows write .l2 before .l1d.
struct MoreInputs {
    int modelEx = 0, familyEx = 0, type = 0, brandId = 0;
    std::uint32_t features = 0, extFeatures = 0, power = 0;
    int l2 = 0;
    int l1d = kDecodedL1;
};
// Cache fields and ratio after naming.
struct Effects {
    // A row lists only the fields that naming must change; the rest are checked to be untouched.
    // The multiplier works differently: RunCases gives it no input value, so a row that omits
    // ratio expects 0.
    int l1dKB = kKept, l1dWays = kKept, l1iKB = kKept, l1iWays = kKept, l2KB = kKept, l2Ways = kKept;
    float ratio = 0.0f;
};
// Both trailing members have defaults, so a row may stop after the names. A row with effects but
// no further inputs must still write {} for in, because the members are filled by position.
struct NamingCase {
    Identity id;
    Names expected;
    MoreInputs in = {};
    Effects out = {};
};

// The EXPECT macros carry on after a mismatch, so one run reports all failing rows of a table and
// not just the first.
void RunCases(const std::vector<NamingCase>& cases)
{
    for (const NamingCase& c : cases) {
        CSystemInfo info;
        info.m_strVendor = c.id.vendor;
        info.m_nFamily = c.id.family;
        info.m_nModel = c.id.model;
        info.m_nStepping = c.id.stepping;
        info.m_nModelEx = c.in.modelEx;
        info.m_nFamilyEx = c.in.familyEx;
        info.m_nType = c.in.type;
        info.m_nBrandId = c.in.brandId;
        info.m_dwFeatures = c.in.features;
        info.m_dwExtFeatures = c.in.extFeatures;
        info.m_dwPowerFlags = c.in.power;
        // L1 data and L2 sizes come from the row because some names depend on them. The other
        // cache fields get fixed seeds, which lets the checks below tell a kept value from a
        // written one.
        info.m_nL1DataKB = c.in.l1d;
        info.m_nL1DataWays = kDecodedWays;
        info.m_nL1CodeKB = kDecodedL1;
        info.m_nL1CodeWays = kDecodedWays;
        info.m_nL2KB = c.in.l2;
        info.m_nL2Ways = kDecodedL2Ways;
        // A text that IdentifyProcessor failed to assign would still read "stale" and fail the
        // comparison, even for a processor it does not recognise.
        info.m_strMaker = info.m_strName = info.m_strCodeName = "stale";
        info.IdentifyProcessor();

        // The trace lasts until the end of the loop body, so each failure below names its row.
        // Feature bits, power flags and the L1 size are not printed: the TM3200 and TM5200 rows,
        // which differ only in L1 size, give the same text.
        SCOPED_TRACE(::testing::Message()
            << c.id.vendor << " family " << c.id.family << " model " << c.id.model << " stepping " << c.id.stepping
            << " ext " << c.in.familyEx << "/" << c.in.modelEx << " type " << c.in.type << " brand " << c.in.brandId
            << " L2 " << c.in.l2);
        EXPECT_EQ(info.m_strMaker, c.expected.maker);
        EXPECT_EQ(info.m_strName, c.expected.name);
        EXPECT_EQ(info.m_strCodeName, c.expected.code);
        // For kKept the expected value is whatever went in: the row's own input for L1 data and L2
        // sizes, the fixed seed for the others. The first Spitfire row gives l2KB 64 for an input
        // of 128, so L2 must become 64, while its L1 data size must still be 12.
        EXPECT_EQ(info.m_nL1DataKB, c.out.l1dKB == kKept ? c.in.l1d : c.out.l1dKB);
        EXPECT_EQ(info.m_nL1DataWays, c.out.l1dWays == kKept ? kDecodedWays : c.out.l1dWays);
        EXPECT_EQ(info.m_nL1CodeKB, c.out.l1iKB == kKept ? kDecodedL1 : c.out.l1iKB);
        EXPECT_EQ(info.m_nL1CodeWays, c.out.l1iWays == kKept ? kDecodedWays : c.out.l1iWays);
        EXPECT_EQ(info.m_nL2KB, c.out.l2KB == kKept ? c.in.l2 : c.out.l2KB);
        EXPECT_EQ(info.m_nL2Ways, c.out.l2Ways == kKept ? kDecodedL2Ways : c.out.l2Ways);
        EXPECT_FLOAT_EQ(info.m_fMultiplier, c.out.ratio);
    }
}

// L2 size is as much a part of the identity here as the model. Model 5 is a Celeron "Covington"
// with no L2, a Pentium II "Deschutes" with 512 KB and a Pentium II Xeon "Drake" with 2048 KB. No
// row lists effects, so this family must leave the cache fields as decoded and the multiplier at
// 0.
TEST(IdentifyProcessor, IntelFamily6)
{
    // Model 8 stepping 3 shows how the inputs combine: 256 KB is a Pentium III, brand 3 makes the
    // same part a Xeon "Cascades", and 128 KB without a brand makes it a Celeron. Brand 3 does not
    // mean Xeon everywhere, since model 11 stepping 1 with 256 KB is a Celeron "Tualatin-256K".
    // Stepping can decide as well: model 6 with 128 KB is "Dixon-128K" at stepping 10 and
    // "Mendocino" at 9. Processor type 1 changes only the code name of model 3, from "Klamath" to
    // "Klamath,P6T".
    RunCases({
        { { "GenuineIntel", 6, 8, 3 }, { "Intel", "Pentium III", "Coppermine" }, { .features = kMmxSse, .l2 = 256 } },
        { { "GenuineIntel", 6, 8, 3 }, { "Intel", "Pentium III Xeon", "Cascades" },
            { .brandId = 3, .features = kMmxSse, .l2 = 256 } },
        { { "GenuineIntel", 6, 8, 3 }, { "Intel", "Celeron", "Coppermine-128K" }, { .features = kMmxSse, .l2 = 128 } },
        { { "GenuineIntel", 6, 8, 3 }, { "Intel", "Pentium III Xeon", "" }, { .features = kMmxSse, .l2 = 1024 } },
        { { "GenuineIntel", 6, 11, 1 }, { "Intel", "Celeron", "Tualatin-256K" },
            { .brandId = 3, .features = kMmxSse, .l2 = 256 } },
        { { "GenuineIntel", 6, 11, 2 }, { "Intel", "Pentium III Xeon", "Tualatin" },
            { .brandId = 3, .features = kMmxSse, .l2 = 512 } },
        { { "GenuineIntel", 6, 11, 4 }, { "Intel", "Pentium III-S", "Tualatin" },
            { .brandId = 4, .features = kMmx, .l2 = 512 } },
        { { "GenuineIntel", 6, 11, 4 }, { "Intel", "Pentium III-S", "Tualatin" }, { .features = kMmxSse, .l2 = 512 } },
        { { "GenuineIntel", 6, 11, 4 }, { "Intel", "Pentium III", "Tualatin-256K" },
            { .brandId = 4, .features = kMmx, .l2 = 256 } },
        { { "GenuineIntel", 6, 10, 4 }, { "Intel", "Pentium III", "Cascades" },
            { .brandId = 4, .features = kMmx, .l2 = 512 } },
        { { "GenuineIntel", 6, 1, 9 }, { "Intel", "Pentium Pro", "P6" }, { .brandId = 2, .l2 = 256 } },
        { { "GenuineIntel", 6, 0, 0 }, { "Intel", "Pentium Pro", "P6 A-step" }, { .l2 = 256 } },
        { { "GenuineIntel", 6, 3, 3 }, { "Intel", "Pentium II", "Klamath" }, { .features = kMmx, .l2 = 512 } },
        { { "GenuineIntel", 6, 3, 3 }, { "Intel", "Pentium II", "Klamath,P6T" },
            { .type = 1, .features = kMmx, .l2 = 512 } },
        { { "GenuineIntel", 6, 5, 0 }, { "Intel", "Celeron", "Covington" }, { .features = kMmx, .l2 = 0 } },
        { { "GenuineIntel", 6, 5, 2 }, { "Intel", "Pentium II", "Deschutes" }, { .features = kMmx, .l2 = 512 } },
        { { "GenuineIntel", 6, 5, 2 }, { "Intel", "Pentium II Xeon", "Drake" }, { .features = kMmx, .l2 = 2048 } },
        { { "GenuineIntel", 6, 5, 2 }, { "Intel", "Pentium II", "" }, { .features = kMmx, .l2 = 256 } },
        { { "GenuineIntel", 6, 6, 10 }, { "Intel", "Celeron", "Dixon-128K" }, { .features = kMmx, .l2 = 128 } },
        { { "GenuineIntel", 6, 6, 9 }, { "Intel", "Celeron", "Mendocino" }, { .features = kMmx, .l2 = 128 } },
        { { "GenuineIntel", 6, 6, 9 }, { "Intel", "Mobile Pentium III-M", "Dixon" },
            { .brandId = 6, .features = kMmx, .l2 = 256 } },
        { { "GenuineIntel", 6, 7, 3 }, { "Intel", "Pentium III", "Katmai" }, { .features = kMmxSse, .l2 = 512 } },
        { { "GenuineIntel", 6, 7, 3 }, { "Intel", "Pentium III Xeon", "Tanner" }, { .features = kMmxSse, .l2 = 1024 } },
        { { "GenuineIntel", 6, 8, 6 }, { "Intel", "Mobile Celeron", "Coppermine" },
            { .brandId = 7, .features = kMmxSse, .l2 = 256 } },
    });
}

// In family 15 the brand separates parts that are otherwise alike: model 2 stepping 7 with 512 KB
// is a Xeon for brands 11 and 14 but a Pentium 4 for brand 9. With 128 KB, brand 1 gives a Celeron
// on model 2, while brand 8 on model 1 stays a Pentium 4.
TEST(IdentifyProcessor, IntelOtherFamilies)
{
    // Families 5 and 4 also overwrite decoded values. A family 5 row without MMX expects 8 KB
    // two-way for both L1 caches, and one with MMX expects 16 KB four-way. Family 4 writes only
    // the data side, so the code cache must keep its seeds of 12 KB and 3 ways. There the
    // multiplier is 3 for the DX4 names, 2 for DX2 and SX2, and 0 for the rest.
    RunCases({
        { { "GenuineIntel", 15, 2, 7 }, { "Intel", "Xeon", "Prestonia" },
            { .brandId = 11, .features = kMmxSse, .l2 = 512 } },
        { { "GenuineIntel", 15, 2, 7 }, { "Intel", "Xeon", "Prestonia" },
            { .brandId = 14, .features = kMmxSse, .l2 = 512 } },
        { { "GenuineIntel", 15, 2, 7 }, { "Intel", "Pentium 4", "Northwood" },
            { .brandId = 9, .features = kMmxSse, .l2 = 512 } },
        { { "GenuineIntel", 15, 2, 7 }, { "Intel", "Celeron", "Northwood-128K" }, { .brandId = 1, .l2 = 128 } },
        { { "GenuineIntel", 15, 2, 7 }, { "Intel", "Pentium 4", "Northwood-256K" }, { .l2 = 256 } },
        { { "GenuineIntel", 15, 1, 2 }, { "Intel", "Pentium 4", "Willamette-128K" }, { .brandId = 8, .l2 = 128 } },
        { { "GenuineIntel", 15, 0, 2 }, { "Intel", "Xeon", "Foster" }, { .brandId = 14, .l2 = 256 } },
        { { "GenuineIntel", 15, 3, 4 }, { "Intel", "Pentium 4", "" }, { .l2 = 1024 } },
        { { "GenuineIntel", 7, 0, 0 }, { "Intel", "Itanium", "" } },
        { { "GenuineIntel", 7, 0, 0 }, { "Intel", "Celeron", "" }, { .brandId = 1 } },
        { { "GenuineIntel", 5, 1, 10 }, { "Intel", "Pentium", "P54C" }, { .type = 1 },
            { .l1dKB = 8, .l1dWays = 2, .l1iKB = 8, .l1iWays = 2 } },
        { { "GenuineIntel", 5, 1, 5 }, { "Intel", "Pentium", "P5T" }, { .type = 1 },
            { .l1dKB = 8, .l1dWays = 2, .l1iKB = 8, .l1iWays = 2 } },
        { { "GenuineIntel", 5, 1, 5 }, { "Intel", "Pentium", "P5" }, {},
            { .l1dKB = 8, .l1dWays = 2, .l1iKB = 8, .l1iWays = 2 } },
        { { "GenuineIntel", 5, 2, 5 }, { "Intel", "Pentium", "P54CT" }, { .type = 1, .brandId = 2 },
            { .l1dKB = 8, .l1dWays = 2, .l1iKB = 8, .l1iWays = 2 } },
        { { "GenuineIntel", 5, 4, 3 }, { "Intel", "MMX Pentium", "P55CTB" }, { .type = 1, .features = kMmx },
            { .l1dKB = 16, .l1dWays = 4, .l1iKB = 16, .l1iWays = 4 } },
        { { "GenuineIntel", 5, 0, 0 }, { "Intel", "Pentium", "P5 A-step" }, {},
            { .l1dKB = 8, .l1dWays = 2, .l1iKB = 8, .l1iWays = 2 } },
        { { "GenuineIntel", 5, 8, 1 }, { "Intel", "MMX Pentium", "Tillamook" }, { .features = kMmx },
            { .l1dKB = 16, .l1dWays = 4, .l1iKB = 16, .l1iWays = 4 } },
        { { "GenuineIntel", 5, 5, 0 }, { "Intel", "Pentium", "" }, {},
            { .l1dKB = 8, .l1dWays = 2, .l1iKB = 8, .l1iWays = 2 } },
        { { "GenuineIntel", 4, 8, 0 }, { "Intel", "486DX4", "P24C" }, {},
            { .l1dKB = 16, .l1dWays = 4, .ratio = 3.0f } },
        { { "GenuineIntel", 4, 9, 0 }, { "Intel", "486DX4WB", "" }, {}, { .l1dKB = 16, .l1dWays = 4, .ratio = 3.0f } },
        { { "GenuineIntel", 4, 3, 0 }, { "Intel", "486DX2", "P24" }, { .brandId = 1 },
            { .l1dKB = 8, .l1dWays = 4, .ratio = 2.0f } },
        { { "GenuineIntel", 4, 5, 0 }, { "Intel", "486SX2", "" }, {}, { .l1dKB = 8, .l1dWays = 4, .ratio = 2.0f } },
        { { "GenuineIntel", 4, 1, 0 }, { "Intel", "486DX", "P4" }, {}, { .l1dKB = 8, .l1dWays = 4 } },
        { { "GenuineIntel", 4, 6, 0 }, { "Intel", "486", "" }, {}, { .l1dKB = 8, .l1dWays = 4 } },
    });
}

// The tables key on the four-bit family and model; later processors reuse those values.
TEST(IdentifyProcessor, IntelRangesTheTablesCover)
{
    // Rows come in pairs that differ in an extended value. Family 6 model 8 with 256 KB is a
    // Pentium III while modelEx is 0 and must not be called that when it is 1; family 15 model 2
    // with brand 9 likewise stops being a Pentium 4 once familyEx is 1. The maker stays "Intel"
    // throughout, because it depends on the vendor text and not on the ranges.
    RunCases({
        { { "GenuineIntel", 6, 8, 3 }, { "Intel", "Pentium III", "Coppermine" }, { .features = kMmxSse, .l2 = 256 } },
        { { "GenuineIntel", 6, 8, 3 }, { "Intel", "", "" }, { .modelEx = 1, .features = kMmxSse, .l2 = 256 } },
        { { "GenuineIntel", 6, 5, 4 }, { "Intel", "", "" }, { .modelEx = 5, .features = kMmxSse, .l2 = 1024 } },
        { { "GenuineIntel", 6, 0, 0 }, { "Intel", "Pentium Pro", "P6 A-step" }, { .l2 = 256 } },
        { { "GenuineIntel", 6, 9, 5 }, { "Intel", "", "" }, { .brandId = 6, .features = kMmxSse, .l2 = 1024 } },
        { { "GenuineIntel", 6, 10, 1 }, { "Intel", "Pentium III Xeon", "Cascades" },
            { .features = kMmxSse, .l2 = 1024 } },
        { { "GenuineIntel", 6, 11, 1 }, { "Intel", "Pentium III-S", "Tualatin" }, { .features = kMmxSse, .l2 = 512 } },
        { { "GenuineIntel", 6, 12, 1 }, { "Intel", "", "" }, { .features = kMmxSse, .l2 = 512 } },
        { { "GenuineIntel", 6, 15, 6 }, { "Intel", "", "" }, { .brandId = 3, .features = kMmxSse, .l2 = 4096 } },
        { { "GenuineIntel", 15, 2, 7 }, { "Intel", "Pentium 4", "Northwood" }, { .brandId = 9, .l2 = 512 } },
        { { "GenuineIntel", 15, 2, 7 }, { "Intel", "", "" }, { .familyEx = 1, .brandId = 9, .l2 = 512 } },
        { { "GenuineIntel", 4, 8, 0 }, { "Intel", "486DX4", "P24C" }, { .modelEx = 0 },
            { .l1dKB = 16, .l1dWays = 4, .ratio = 3.0f } },
        { { "GenuineIntel", 3, 0, 0 }, { "Intel", "", "" }, { .brandId = 1 } },
        { { "GenuineIntel", 8, 0, 0 }, { "Intel", "", "" }, { .brandId = 1 } },
        { { "GenuineIntel", 14, 0, 0 }, { "Intel", "", "" }, { .brandId = 9 } },
    });
}

// Model 6 is split by stepping and power flags. Stepping 3 with 256 KB is an Athlon XP, and power
// flags of 2 turn the same part into "Athlon XP/4"; stepping 1 is an Athlon 4 and stepping 15 an
// Athlon MP. Stepping 15 has the same effect on model 7, which is a Duron at stepping 1.
TEST(IdentifyProcessor, Amd)
{
    // The older families write more than names. K5 rows set both L1 caches and a multiplier that
    // rises with the model: 1.5 for 0, 1.75 for 2 and 2 for 3. Family 4 rows set only the L1 data
    // size, so its way count must stay at the seed of 3. A 3DNow bit alone does not make a K6-2:
    // model 2 with that bit is still a K5.
    RunCases({
        // The name reads the decoded L2 before the Spitfire row changes it.
        { { "AuthenticAMD", 6, 3, 0 }, { "AMD", "Duron", "Spitfire" }, { .features = kMmxSse, .l2 = 128 },
            { .l2KB = 64 } },
        { { "AuthenticAMD", 6, 3, 1 }, { "AMD", "Duron", "Spitfire" }, { .features = kMmxSse, .l2 = 64 } },
        { { "AuthenticAMD", 6, 6, 3 }, { "AMD", "Athlon XP", "Palomino" }, { .features = kMmxSse, .l2 = 256 } },
        { { "AuthenticAMD", 6, 6, 3 }, { "AMD", "Athlon XP/4", "Palomino" },
            { .features = kMmxSse, .power = 2, .l2 = 256 } },
        { { "AuthenticAMD", 6, 6, 14 }, { "AMD", "Athlon XP/4", "Palomino" },
            { .features = kMmxSse, .power = 4, .l2 = 256 } },
        { { "AuthenticAMD", 6, 6, 1 }, { "AMD", "Athlon 4", "Palomino" }, { .features = kMmxSse, .l2 = 256 } },
        { { "AuthenticAMD", 6, 6, 15 }, { "AMD", "Athlon MP", "Palomino" }, { .features = kMmxSse, .l2 = 256 } },
        { { "AuthenticAMD", 6, 6, 2 }, { "AMD", "Athlon XP", "Palomino" }, { .features = kMmxSse, .l2 = 64 } },
        { { "AuthenticAMD", 6, 7, 15 }, { "AMD", "Athlon MP", "Morgan" }, { .features = kMmxSse, .l2 = 64 } },
        { { "AuthenticAMD", 6, 7, 1 }, { "AMD", "Duron", "Morgan" }, { .features = kMmxSse, .l2 = 64 } },
        { { "AuthenticAMD", 6, 4, 2 }, { "AMD", "Athlon", "Thunderbird" }, { .features = kMmx, .l2 = 256 } },
        { { "AuthenticAMD", 6, 8, 0 }, { "AMD", "Athlon XP/MP/4", "Thoroughbred" },
            { .features = kMmxSse, .l2 = 256 } },
        { { "AuthenticAMD", 6, 1, 0 }, { "AMD", "Athlon", "K7" }, { .features = kMmx, .l2 = 512 } },
        { { "AuthenticAMD", 6, 10, 0 }, { "AMD", "Athlon XP/MP/4", "" }, { .features = kMmxSse, .l2 = 512 } },
        { { "AuthenticAMD", 5, 8, 7 }, { "AMD", "K6-2+", "Chompers" }, { .extFeatures = k3DNow | kExt3DNow, .l2 = 0 } },
        { { "AuthenticAMD", 5, 8, 8 }, { "AMD", "K6-2", "Chompers XT" }, { .extFeatures = k3DNow, .l2 = 128 } },
        { { "AuthenticAMD", 5, 9, 1 }, { "AMD", "K6-III", "Sharptooth" }, { .extFeatures = k3DNow, .l2 = 256 } },
        { { "AuthenticAMD", 5, 6, 1 }, { "AMD", "K6", "Model6" }, { .extFeatures = kExt3DNow } },
        { { "AuthenticAMD", 5, 7, 0 }, { "AMD", "K6", "Little Foot" } },
        { { "AuthenticAMD", 5, 0, 0 }, { "AMD", "K5", "SSA5" }, {},
            { .l1dKB = 8, .l1dWays = 4, .l1iKB = 16, .l1iWays = 4, .ratio = 1.5f } },
        { { "AuthenticAMD", 5, 2, 0 }, { "AMD", "K5", "5k86" }, { .extFeatures = k3DNow },
            { .l1dKB = 8, .l1dWays = 4, .l1iKB = 16, .l1iWays = 4, .ratio = 1.75f } },
        { { "AuthenticAMD", 5, 3, 0 }, { "AMD", "K5", "5k86" }, {},
            { .l1dKB = 8, .l1dWays = 4, .l1iKB = 16, .l1iWays = 4, .ratio = 2.0f } },
        { { "AuthenticAMD", 4, 14, 0 }, { "AMD", "Am5x86WT", "X5" }, {}, { .l1dKB = 16, .ratio = 4.0f } },
        { { "AuthenticAMD", 4, 15, 0 }, { "AMD", "Am5x86WB", "X5" }, {}, { .l1dKB = 16, .ratio = 4.0f } },
        { { "AuthenticAMD", 4, 9, 0 }, { "AMD", "Am486DX4WB", "" }, {}, { .l1dKB = 8, .ratio = 3.0f } },
        { { "AuthenticAMD", 4, 3, 0 }, { "AMD", "Am486DX2", "" }, {}, { .l1dKB = 8, .ratio = 2.0f } },
        { { "AuthenticAMD", 4, 0, 0 }, { "AMD", "Am486 / Am5x86", "" }, {}, { .l1dKB = 8 } },
    });
}

TEST(IdentifyProcessor, AmdRangesTheTablesCover)
{
    // The cache fields matter here as much as the names. Family 6 model 3 with 128 KB had its L2
    // changed to 64 in the table above; with familyEx 1 it must stay 128. In the same way family 4
    // model 14 must keep its L1 data size of 12 and a multiplier of 0, where familyEx 0 gives 16
    // and 4.
    RunCases({
        { { "AuthenticAMD", 6, 8, 0 }, { "AMD", "", "" }, { .familyEx = 1, .features = kMmxSse, .l2 = 256 } },
        { { "AuthenticAMD", 6, 3, 0 }, { "AMD", "", "" }, { .familyEx = 1, .features = kMmxSse, .l2 = 128 } },
        { { "AuthenticAMD", 5, 0, 0 }, { "AMD", "", "" }, { .familyEx = 1 } },
        { { "AuthenticAMD", 4, 14, 0 }, { "AMD", "", "" }, { .familyEx = 1 } },
        { { "AuthenticAMD", 3, 0, 0 }, { "AMD", "", "" } },
        { { "AuthenticAMD", 7, 0, 0 }, { "AMD", "", "" } },
        { { "AuthenticAMD", 15, 1, 1 }, { "AMD", "", "" }, { .familyEx = 0, .features = kMmxSse, .l2 = 512 } },
        { { "AuthenticAMD", 15, 1, 1 }, { "AMD", "", "" }, { .familyEx = 8, .features = kMmxSse, .l2 = 512 } },
    });
}

// The maker follows the family: family 5 is IDT, and the rows for families 4, 6 and 7 are VIA.
// Within model 8 the stepping picks the name, with 6 giving "WinChip 2", 7 "WinChip 2A" and 10
// "WinChip 2B".
TEST(IdentifyProcessor, Centaur)
{
    // Only the model 4 row writes cache values, 32 KB two-way for both L1 caches. In family 6 an
    // L2 size does not settle the name by itself: model 7 with 64 KB is a C3, but model 5 with the
    // same 64 KB is not.
    RunCases({
        { { "CentaurHauls", 5, 4, 0 }, { "IDT", "WinChip C6", "" }, {},
            { .l1dKB = 32, .l1dWays = 2, .l1iKB = 32, .l1iWays = 2 } },
        { { "CentaurHauls", 5, 8, 10 }, { "IDT", "WinChip 2B", "" }, { .extFeatures = k3DNow } },
        { { "CentaurHauls", 5, 8, 7 }, { "IDT", "WinChip 2A", "" }, { .extFeatures = k3DNow } },
        { { "CentaurHauls", 5, 8, 6 }, { "IDT", "WinChip 2", "" }, { .extFeatures = k3DNow } },
        { { "CentaurHauls", 5, 9, 0 }, { "IDT", "WinChip 3", "" }, { .extFeatures = k3DNow } },
        { { "CentaurHauls", 5, 10, 0 }, { "IDT", "WinChip 4", "" }, { .extFeatures = k3DNow } },
        { { "CentaurHauls", 5, 11, 0 }, { "IDT", "WinChip 2?", "" }, { .extFeatures = k3DNow } },
        { { "CentaurHauls", 6, 6, 0 }, { "VIA", "Cyrix III", "Samuel1" }, { .l2 = 0 } },
        { { "CentaurHauls", 6, 7, 0 }, { "VIA", "C3", "Samuel2" }, { .l2 = 64 } },
        { { "CentaurHauls", 6, 8, 0 }, { "VIA", "Cyrix III", "Ezra" }, { .l2 = 128 } },
        { { "CentaurHauls", 6, 9, 8 }, { "VIA", "Cyrix III", "Nehemiah" }, { .l2 = 256 } },
        { { "CentaurHauls", 6, 9, 8 }, { "VIA", "Cyrix III", "" }, { .l2 = 512 } },
        { { "CentaurHauls", 6, 5, 0 }, { "VIA", "", "" }, { .l2 = 64 } },
        { { "CentaurHauls", 6, 10, 0 }, { "VIA", "", "" }, { .l2 = 128 } },
        { { "CentaurHauls", 4, 0, 0 }, { "VIA", "", "" } },
        { { "CentaurHauls", 7, 0, 0 }, { "VIA", "", "" } },
    });
}

// For the Cyrix vendor text the maker can change within one family: 6 model 4 is Cyrix and 6 model
// 5 is VIA. The rows that stay with Cyrix set the L1 data cache, to 64 KB for 6 model 4 and 16 KB
// for the others, while the VIA rows must leave it as decoded. Rise models 8 and 10 also write an
// L2 of 256 KB with one way, that is, direct-mapped; models 0, 2 and 3 leave L2 alone.
TEST(IdentifyProcessor, OtherVendors)
{
    // Transmeta family 5 parts are told apart by cache sizes. L1 data of 63 KB still gives a TM3
    // name and 64 KB a TM5 name, so with 256 KB of L2 the result moves from TM3400 to TM5400. An
    // L2 size without a name of its own falls back to a general one, as 384 KB does with "TM3xxx".
    // With 64 KB of L1 the model counts too: 512 KB of L2 is a TM5600 for model 4 and a TM5800 for
    // model 5.
    RunCases({
        { { "CyrixInstead", 4, 9, 0 }, { "Cyrix", "5x86", "" }, {}, { .l1dKB = 16, .l1dWays = 4 } },
        { { "CyrixInstead", 4, 4, 0 }, { "Cyrix", "MediaGX", "" }, {}, { .l1dKB = 16, .l1dWays = 4 } },
        { { "CyrixInstead", 5, 4, 0 }, { "Cyrix", "GXm", "" }, {}, { .l1dKB = 16, .l1dWays = 4 } },
        { { "CyrixInstead", 5, 2, 0 }, { "Cyrix", "6x86 / M I", "" }, {}, { .l1dKB = 16, .l1dWays = 4 } },
        { { "CyrixInstead", 6, 4, 0 }, { "Cyrix", "6x86MX / M II", "" }, {}, { .l1dKB = 64, .l1dWays = 4 } },
        { { "CyrixInstead", 6, 5, 0 }, { "VIA", "Cyrix III", "Joshua" } },
        { { "CyrixInstead", 7, 0, 0 }, { "VIA", "", "" } },
        { { "RiseRiseRise", 5, 0, 0 }, { "Rise", "mP6", "iDragon" }, {},
            { .l1dKB = 8, .l1dWays = 2, .l1iKB = 8, .l1iWays = 2 } },
        { { "RiseRiseRise", 5, 2, 0 }, { "Rise", "mP6", "iDragon" }, {},
            { .l1dKB = 8, .l1dWays = 2, .l1iKB = 8, .l1iWays = 2 } },
        { { "RiseRiseRise", 5, 3, 0 }, { "Rise", "mP6", "" }, {},
            { .l1dKB = 8, .l1dWays = 2, .l1iKB = 8, .l1iWays = 2 } },
        { { "RiseRiseRise", 5, 8, 0 }, { "Rise", "mP6-II", "iDragon II" }, {},
            { .l1dKB = 8, .l1dWays = 2, .l1iKB = 8, .l1iWays = 2, .l2KB = 256, .l2Ways = 1 } },
        { { "RiseRiseRise", 5, 10, 0 }, { "Rise", "mP6-II", "" }, {},
            { .l1dKB = 8, .l1dWays = 2, .l1iKB = 8, .l1iWays = 2, .l2KB = 256, .l2Ways = 1 } },
        { { "RiseRiseRise", 6, 0, 0 }, { "Rise", "", "" } },
        { { "GenuineTMx86", 5, 4, 0 }, { "Transmeta", "TM3200", "" }, { .l2 = 0, .l1d = 32 } },
        { { "GenuineTMx86", 5, 4, 0 }, { "Transmeta", "TM3300", "" }, { .l2 = 128, .l1d = 32 } },
        { { "GenuineTMx86", 5, 4, 0 }, { "Transmeta", "TM3400", "" }, { .l2 = 256, .l1d = 63 } },
        { { "GenuineTMx86", 5, 4, 0 }, { "Transmeta", "TM3800", "" }, { .l2 = 1024, .l1d = 32 } },
        { { "GenuineTMx86", 5, 4, 0 }, { "Transmeta", "TM3xxx", "" }, { .l2 = 384, .l1d = 32 } },
        { { "GenuineTMx86", 5, 4, 0 }, { "Transmeta", "TM5200", "" }, { .l2 = 0, .l1d = 64 } },
        { { "GenuineTMx86", 5, 4, 0 }, { "Transmeta", "TM5400", "" }, { .l2 = 256, .l1d = 64 } },
        { { "GenuineTMx86", 5, 5, 0 }, { "Transmeta", "TM5500", "" }, { .l2 = 256, .l1d = 64 } },
        { { "GenuineTMx86", 5, 4, 0 }, { "Transmeta", "TM5600", "" }, { .l2 = 512, .l1d = 64 } },
        { { "GenuineTMx86", 5, 5, 0 }, { "Transmeta", "TM5800", "" }, { .l2 = 512, .l1d = 64 } },
        { { "GenuineTMx86", 5, 5, 0 }, { "Transmeta", "TM5xxx", "" }, { .l2 = 128, .l1d = 64 } },
        { { "GenuineTMx86", 6, 0, 0 }, { "Transmeta", "TM6xxx", "" } },
        { { "GenuineTMx86", 4, 0, 0 }, { "Transmeta", "", "" } },
        { { "UMC UMC UMC", 4, 1, 0 }, { "UMC", "486 U5D", "" } },
        { { "UMC UMC UMC", 4, 2, 0 }, { "UMC", "486 U5S", "" } },
        { { "UMC UMC UMC", 4, 3, 0 }, { "UMC", "486", "" } },
        { { "UMC UMC UMC", 5, 1, 0 }, { "UMC", "", "" } },
        { { "NexGenDriven", 5, 0, 0 }, { "NexGen", "Nx586", "" } },
        { { "NexGenDriven", 4, 0, 0 }, { "NexGen", "", "" } },
    });
}

TEST(IdentifyProcessor, VendorTextMustMatchExactly)
{
    // The first three rows reuse family 6 model 8 stepping 3 with 256 KB, which is a Pentium III
    // under "GenuineIntel". Only the vendor text differs, so a comparison that ignored case or
    // trailing spaces would fail here.
    RunCases({
        { { "genuineintel", 6, 8, 3 }, { "", "", "" }, { .features = kMmxSse, .l2 = 256 } },
        { { "GenuineIntel ", 6, 8, 3 }, { "", "", "" }, { .features = kMmxSse, .l2 = 256 } },
        { { "HygonGenuine", 6, 8, 3 }, { "", "", "" }, { .features = kMmxSse, .l2 = 256 } },
        { { "", 4, 0, 0 }, { "", "", "" } },
    });
}

} // namespace
} // namespace ravelin
