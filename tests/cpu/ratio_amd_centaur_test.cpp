/*
 * Feeds chosen register values to the AMD and Centaur ratio decoders and checks the multiplier
 * they leave in the record. A RatioRig is built for one vendor, family, model and stepping, its
 * fake registers are loaded, and Detect runs the detection and returns the record's ratio.
 * Registers must be set before Detect, and a fresh rig per case keeps registers and names from
 * leaking into the next. Bits outside the decoded field are often set on purpose, so a decoder
 * that masks too widely fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cpu/ratio_support.h"

namespace ravelin {
namespace {

using ::testing::ElementsAre;
using testing::RatioRig;

TEST(RatioAmd, Family5DecodesTheThreeBitCode)
{
    const float expected[8] = { 4.5f, 5.0f, 4.0f, 5.5f, 2.5f, 3.0f, 6.0f, 3.5f };
    for (unsigned code = 0; code < 8; ++code) {
        SCOPED_TRACE(code);
        // Model 12 is the last one before the change at model 13, so index 4 still expects 2.5
        // here.
        RatioRig rig("AuthenticAMD", 5, 12, 0);
        // The bits above the code are all ones, so the reader has to mask with 7: code 2 arrives
        // as 0xFFFFFFFA and must give 4.0.
        rig.m_hardware.SetMsr(0xC0000087, 0xFFFFFFF8 | code);
        EXPECT_EQ(rig.Detect(), expected[code]);
    }
    // From model 13 on, code 4 is 2.0.
    RatioRig model13("AuthenticAMD", 5, 13, 4);
    model13.m_hardware.SetMsr(0xC0000087, 4);
    EXPECT_EQ(model13.Detect(), 2.0f);
}

TEST(RatioAmd, Family6DecodesByModelWithTheFifthBitAndTheOverrides)
{
    constexpr std::uint32_t kBit18 = 1u << 18;
    struct Case {
        int nModel;
        int nStepping;
        unsigned nCode; // bits 27-24
        bool bFifthBit;
        float fExpected;
    };
    const Case cases[] = {
        { 1, 0, 0, false, 1.5f }, // (3.0 + 0.5 x code) x 0.5
        { 2, 1, 15, true, 5.25f }, // no fifth bit before model 3
        { 3, 0, 0, false, 5.5f },
        { 3, 0, 3, false, 6.5f },
        { 3, 0, 3, true, 10.0f }, // code 19
        { 3, 1, 9, true, 11.25f }, // code 25: 22.5
        { 4, 2, 5, false, 2.75f },
        { 4, 3, 3, false, 6.5f }, // model 4 stepping 3: 13, 14, 15
        { 4, 3, 4, false, 7.0f },
        { 4, 3, 5, false, 7.5f },
        { 6, 2, 3, false, 6.25f }, // model 6 and later: 12.5, 5.0, 5.5
        { 8, 1, 4, false, 2.5f },
        { 10, 0, 5, false, 2.75f },
        { 6, 2, 3, true, 10.0f }, // code 19 keeps its table value
        { 7, 0, 14, false, 5.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << c.nModel << " stepping " << c.nStepping << " code " << c.nCode
                                          << (c.bFifthBit ? "+16" : ""));
        RatioRig rig("AuthenticAMD", 6, c.nModel, c.nStepping);
        // The low four code bits go to bits 27-24 and the fifth to bit 18; 0xF0000003 fills bits
        // that must be ignored. Model 3 with code 3 and the fifth bit becomes 0xF3040003, which
        // decodes as 3 + 16 = 19, table value 20.0, halved to 10.0.
        rig.m_hardware.SetMsr(0xC0010015, (c.nCode << 24) | (c.bFifthBit ? kBit18 : 0) | 0xF0000003);
        EXPECT_EQ(rig.Detect(), c.fExpected);
    }
}

TEST(RatioAmd, Family6TableOfModel3AndLaterHoldsEveryCode)
{
    // Before the halving; model 3 has none of the later models' overrides.
    const float expected[32]
        = { 11.0f, 11.5f, 12.0f, 13.0f, 14.0f, 5.5f, 6.0f, 6.5f, 7.0f, 7.5f, 8.0f, 8.5f, 9.0f, 9.5f, 10.0f, 10.5f, 3.0f,
              19.0f, 4.0f, 20.0f, 13.0f, 13.5f, 14.0f, 21.0f, 15.0f, 22.5f, 16.0f, 16.5f, 17.0f, 18.0f, 10.0f, 10.5f };
    for (unsigned code = 0; code < 32; ++code) {
        SCOPED_TRACE(code);
        RatioRig rig("AuthenticAMD", 6, 3, 0);
        rig.m_hardware.SetMsr(0xC0010015, ((code & 0xF) << 24) | (code >= 16 ? 1u << 18 : 0));
        // Halving these values is exact in binary floating point (22.5 becomes 11.25), so plain
        // equality is enough.
        EXPECT_EQ(rig.Detect(), expected[code] * 0.5f);
    }
}

TEST(RatioAmd, Family6MarksMobilePartsAtMostOnce)
{
    struct Case {
        int nModel;
        std::uint32_t dwPowerFlags;
        unsigned nVidField; // MSR 0xC0010042 bits 12-8
        bool bReads42;
        const char* pszName;
    };
    const Case cases[] = {
        { 6, 0x6, 4, true, "Mobile Athlon 4" },
        { 8, 0x4, 4, true, "Mobile Athlon XP" },
        { 8, 0x4, 5, true, "Athlon XP" },
        { 8, 0x4, 0x14, true, "Athlon XP" }, // bit 12 belongs to the field
        { 8, 0x2, 4, false, "Athlon XP" },
        { 2, 0x6, 4, false, "Athlon XP" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << c.nModel << " flags " << c.dwPowerFlags);
        RatioRig rig("AuthenticAMD", 6, c.nModel, 1);
        rig.m_info.m_strName = "Athlon XP";
        rig.m_info.m_dwPowerFlags = c.dwPowerFlags;
        rig.m_hardware.SetMsr(0xC0010015, 0x0A000000);
        // 0xFFFFE0FF sets every bit except 12-8, leaving the field to the case. The low four bits
        // of 0x14 are also 4, so a mask that dropped bit 12 would take that part for a mobile one.
        rig.m_hardware.SetMsr(0xC0010042, (c.nVidField << 8) | 0xFFFFE0FF);
        rig.Detect();
        // The second run starts from the name the first one left, so a prefix added without a
        // check would give "Mobile Mobile Athlon XP".
        rig.Detect();
        EXPECT_EQ(rig.m_info.m_strName, c.pszName);
        // A count of 0 shows that model and power flags are tested before the register is touched.
        EXPECT_EQ(rig.m_hardware.CountCalls("ReadMsr 0xC0010042"), c.bReads42 ? 2 : 0);
    }
}

TEST(RatioAmd, LaterFamiliesStoreTheP0RatioTo100MHz)
{
    constexpr std::uint32_t kEnabled = 0x80000000;
    struct Case {
        int nFamilyEx;
        std::uint32_t dwLow;
        std::uint32_t dwHigh;
        float fExpected;
    };
    const Case cases[] = {
        { 8, 0x003C0890, kEnabled, 36.0f }, // family 17h: 200 MHz x 0x90 / 8 = 3600 MHz
        { 10, 0x00340A7D, kEnabled, 25.0f }, // family 19h: 200 MHz x 0x7D / 10
        { 11, 0x0068C2EE, kEnabled, 37.5f }, // family 1Ah: 5 MHz x 0x2EE
        { 8, 0x003C0890, 0, 9.0f }, // P-state disabled: nothing stored
        { 10, 0x0034007D, kEnabled, 9.0f }, // divisor 0: nothing stored
        { 11, 0x0068C00F, kEnabled, 9.0f }, // family 1Ah CpuFid 0Fh is reserved: nothing stored
        { 11, 0x0068C010, kEnabled, 0.8f }, // the lowest valid one, 80 MHz
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "family 0x" << std::hex << (15 + c.nFamilyEx) << " low 0x" << c.dwLow);
        RatioRig rig("AuthenticAMD", 15, 1, 0, c.nFamilyEx);
        // A starting ratio of 9.0 tells a skipped store apart from a stored result.
        rig.m_info.m_fMultiplier = 9.0f;
        // The enable flag is bit 31 of the high half, bit 63 of the register. In 0x003C0890 the
        // low byte 0x90 is 144 and the divisor above it is 8, so 200 x 144 / 8 = 3600 MHz is
        // stored as 36.0.
        rig.m_hardware.SetMsr(0xC0010064, c.dwLow, c.dwHigh);
        EXPECT_EQ(rig.Detect(), c.fExpected);
    }
}

TEST(RatioCentaur, Family5FixedIsTheLowTwoBitsPlusTwo)
{
    for (unsigned bits = 0; bits < 4; ++bits) {
        RatioRig rig("CentaurHauls", 5, 8, 5);
        // Ones above bit 1 must not reach the sum: 3 arrives as 0xFFFFFFFF and still gives 5.0.
        rig.m_hardware.SetMsr(0x10A, 0xFFFFFFFC | bits);
        EXPECT_EQ(rig.Detect(), static_cast<float>(bits + 2));
    }
}

TEST(RatioCentaur, Family5FractionDividesTheTwoRegisters)
{
    RatioRig rig("CentaurHauls", 5, 9, 1);
    rig.m_hardware.SetMsr(0x10A, 0xFFFFFFFD); // denominator 1 + 2
    // 0xF87FFFFF leaves only bits 26-23 clear, so the numerator field holds exactly 5.
    rig.m_hardware.SetMsr(0x147, (5u << 23) | 0xF87FFFFF); // numerator 5 + 2
    EXPECT_FLOAT_EQ(rig.Detect(), 7.0f / 3.0f);
    EXPECT_THAT(rig.m_hardware.m_msrReads, ElementsAre(0x10Au, 0x147u));

    // The smallest numerator over the largest denominator: (0 + 2) / (3 + 2) = 0.4.
    RatioRig extremes("CentaurHauls", 5, 8, 7);
    extremes.m_hardware.SetMsr(0x10A, 3);
    extremes.m_hardware.SetMsr(0x147, 0);
    EXPECT_FLOAT_EQ(extremes.Detect(), 2.0f / 5.0f);
}

TEST(RatioCentaur, Family6TableHoldsEveryCodeOfBothColumns)
{
    // code: { models 0-6, models 7 and later }
    const float expected[16][2]
        = { { 5, 5 }, { 3, 3 }, { 4, 4 }, { 3, 10 }, { 5.5f, 5.5f }, { 3.5f, 3.5f }, { 4.5f, 4.5f }, { 3, 9.5f },
              { 5, 9 }, { 7, 7 }, { 8, 8 }, { 6, 6 }, { 3, 12 }, { 7.5f, 7.5f }, { 3, 8.5f }, { 6.5f, 6.5f } };
    for (unsigned code = 0; code < 16; ++code) {
        for (const int model : { 6, 7 }) {
            SCOPED_TRACE(::testing::Message() << "model " << model << " code " << code);
            RatioRig rig("CentaurHauls", 6, model, 0);
            rig.m_hardware.SetMsr(0x2A, code << 22);
            EXPECT_EQ(rig.Detect(), expected[code][model >= 7 ? 1 : 0]);
        }
    }
}

TEST(RatioCentaur, Family6UsesTheColumnOfItsModel)
{
    struct Case {
        int nModel;
        unsigned nCode;
        float fExpected;
    };
    const Case cases[] = {
        { 0, 3, 3.0f },
        { 5, 12, 3.0f },
        { 6, 3, 3.0f },
        { 7, 3, 10.0f },
        { 6, 14, 3.0f },
        { 9, 14, 8.5f },
        { 8, 8, 9.0f },
        { 6, 8, 5.0f },
        { 7, 13, 7.5f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << c.nModel << " code " << c.nCode);
        RatioRig rig("CentaurHauls", 6, c.nModel, 0);
        // Bit 27 is set here too, and unlike on some Intel family 6 parts it must not add 16 to
        // the code. Model 7 with code 3 arrives as 0xFCFFFFFF and gives 10.0.
        rig.m_hardware.SetMsr(0x2A, (c.nCode << 22) | 0xFC3FFFFF);
        EXPECT_EQ(rig.Detect(), c.fExpected);
    }
}

} // namespace
} // namespace ravelin
