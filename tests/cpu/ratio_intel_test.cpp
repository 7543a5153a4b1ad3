/*
 * Checks how the Intel readers turn register values into a multiplier, and how the family 6 reader
 * also refines the processor's names. A case loads the fake registers of a RatioRig, runs the
 * detection and compares the record; family, model, stepping and extended model decide which
 * register is decoded and by which rule. Covered are the family 6 ratio code with its two table
 * columns, the two layouts of family 15, and the non-turbo ratio of later family 6 parts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cpu/ratio_support.h"

namespace ravelin {
namespace {

using ::testing::ElementsAre;
using testing::RatioRig;

constexpr std::uint32_t kBit27 = 1u << 27;

std::uint32_t P6Code(unsigned code)
{
    // Callers pass 0 to 15. A code of 16 would land in bit 26, which is not part of the field; the
    // fifth bit is added separately with kBit27.
    return code << 22;
}

TEST(RatioIntel, Family6DecodesTheRatioCodeWithItsFifthBitWhereThePartHasIt)
{
    struct Case {
        int nModel;
        int nStepping;
        std::uint32_t dwLow;
        float fExpected;
    };
    // Neighbouring steppings show where the fifth bit starts to count. Code 5 plus bit 27 is
    // 0x09400000: model 8 stepping 2 sees code 5 and gives 3.5, stepping 3 sees 5 + 16 = 21 and
    // gives 11.5.
    const Case cases[] = {
        { 3, 0, P6Code(2), 4.0f }, { 5, 2, P6Code(4), 5.5f },
        { 7, 3, P6Code(15) | kBit27, 6.5f }, // no fifth bit before model 8 stepping 3
        { 8, 2, P6Code(5) | kBit27, 3.5f }, //
        { 8, 3, P6Code(5) | kBit27, 11.5f }, // code 21
        { 10, 0, P6Code(10) | kBit27, 8.0f }, //
        { 10, 1, P6Code(10) | kBit27, 13.0f }, // code 26
        { 6, 0, P6Code(6) | (1u << 26), 4.5f }, // bit 26 is not part of the code
        // Models 9 and 12 to 15 have the fifth bit and take the column of the other models.
        { 9, 5, P6Code(3) | kBit27, 2.0f }, // code 19
        { 13, 6, P6Code(2) | kBit27, 12.0f }, // code 18
        { 15, 11, P6Code(9) | kBit27, 7.0f }, // code 25: 3.5 for model 11
        // Model 11 takes every code from its own column, also codes 16 to 31.
        { 11, 1, P6Code(0), 12.0f }, { 11, 1, P6Code(6), 11.5f },
        { 11, 4, P6Code(9) | kBit27, 3.5f }, // code 25: 7 elsewhere
        { 11, 4, P6Code(13) | kBit27, 3.5f }, // code 29: 7.5 elsewhere
        { 11, 4, P6Code(14) | kBit27, 15.0f }, // code 30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
            << "model " << c.nModel << " stepping " << c.nStepping << " low 0x" << std::hex << c.dwLow);
        RatioRig rig("GenuineIntel", 6, c.nModel, c.nStepping);
        rig.m_hardware.SetMsr(0x2A, c.dwLow);
        EXPECT_EQ(rig.Detect(), c.fExpected);
    }
}

TEST(RatioIntel, Family6TableHoldsEveryCodeOfBothColumns)
{
    // code: { other models, model 11 }
    const float expected[32][2] = {
        { 5, 12 },
        { 3, 3.5f },
        { 4, 3.5f },
        { 2, 4 },
        { 5.5f, 5.5f },
        { 3.5f, 3.5f },
        { 4.5f, 11.5f },
        { 2.5f, 3.5f },
        { 16, 16 },
        { 7, 7 },
        { 8, 8 },
        { 6, 6 },
        { 2, 4 },
        { 7.5f, 7.5f },
        { 1.5f, 3.5f },
        { 6.5f, 6.5f },
        { 9, 9 },
        { 11, 11 },
        { 12, 12 },
        { 2, 3.5f },
        { 9.5f, 9.5f },
        { 11.5f, 11.5f },
        { 8.5f, 8.5f },
        { 2.5f, 3.5f },
        { 3.5f, 3.5f },
        { 7, 3.5f },
        { 13, 13 },
        { 10, 10 },
        { 14, 14 },
        { 7.5f, 3.5f },
        { 15, 15 },
        { 10.5f, 10.5f },
    };
    for (unsigned code = 0; code < 32; ++code) {
        for (const int model : { 8, 11 }) {
            SCOPED_TRACE(::testing::Message() << "model " << model << " code " << code);
            // Model 8 needs stepping 3 here: below it the fifth bit is ignored and codes 16 to 31
            // would repeat the first half.
            RatioRig rig("GenuineIntel", 6, model, 3);
            rig.m_hardware.SetMsr(0x2A, P6Code(code & 0xF) | (code >= 16 ? kBit27 : 0));
            EXPECT_EQ(rig.Detect(), expected[code][model == 11 ? 1 : 0]);
        }
    }
}

TEST(RatioIntel, Family6RefinesNamesByModelAndPlatform)
{
    struct Case {
        int nModel;
        int nStepping;
        int nPlatformBits; // IA32_PLATFORM_ID bits 52-50; -1 when the register is refused
        const char* pszName;
        const char* pszCodeName;
    };
    const Case cases[] = {
        { 3, 2, 2, "Name", "P6T" }, // no platform read before model 3 stepping 3
        { 3, 3, 2, "Name", "Code" },
        { 5, 1, 1, "Name", "Tonga" },
        { 5, 1, 3, "Name", "Tonga" },
        { 5, 1, 2, "Pentium II Xeon", "Drake" },
        { 5, 1, 0, "Name", "Code" },
        { 7, 3, 2, "Pentium III Xeon", "Tanner" },
        { 7, 3, 7, "Name", "Code" },
        { 8, 6, 2, "Name", "Cascades" },
        { 6, 0, 2, "Name", "Code" },
        // A refused read decodes as platform 1.
        { 5, 1, -1, "Name", "Code" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << c.nModel << " platform bits " << c.nPlatformBits);
        RatioRig rig("GenuineIntel", 6, c.nModel, c.nStepping);
        rig.m_hardware.SetMsr(0x2A, P6Code(1));
        // With -1 the register stays unset and the fake refuses the read. Otherwise the field goes
        // to bits 20-18 of the high half, which are bits 52-50 of the whole register, and
        // 0xFFE3FFFF sets the bits around it.
        if (c.nPlatformBits >= 0)
            rig.m_hardware.SetMsr(0x17, 0x12345678, static_cast<std::uint32_t>(c.nPlatformBits) << 18 | 0xFFE3FFFF);
        rig.Detect();
        EXPECT_EQ(rig.m_info.m_strName, c.pszName);
        EXPECT_EQ(rig.m_info.m_strCodeName, c.pszCodeName);
    }
}

TEST(RatioIntel, EarlyFamily15CountsQuartersWithTheSteppingExceptions)
{
    struct Case {
        int nModel;
        int nStepping;
        unsigned nCode;
        float fExpected;
    };
    const Case cases[] = {
        { 0, 10, 0, 4.0f }, { 0, 10, 15, 3.75f }, { 0, 10, 7, 6.0f }, { 0, 14, 9, 5.75f }, { 0, 10, 8, 2.0f },
        { 0, 15, 7, 5.75f }, // stepping 15 uses the plain rule
        { 0, 15, 9, 2.25f }, { 0, 9, 7, 5.75f }, { 1, 12, 7, 5.75f }, // the exception is model 0's only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            ::testing::Message() << "model " << c.nModel << " stepping " << c.nStepping << " code " << c.nCode);
        RatioRig rig("GenuineIntel", 15, c.nModel, c.nStepping);
        // The code sits in bits 11-8. By the plain rule 0 to 7 stand for 16 to 23 quarters and 8
        // to 15 for that many quarters: 7 gives 23 / 4 = 5.75 and 9 gives 2.25. Model 0 at
        // stepping 10 gives 6.0 for code 7 instead.
        rig.m_hardware.SetMsr(0x2A, c.nCode << 8 | 0xFFFFF0FF);
        EXPECT_EQ(rig.Detect(), c.fExpected);
    }
}

TEST(RatioIntel, LaterFamily15StoresTheTopByteInQuarters)
{
    // Only the first entry names std::pair; the others take their type from it. 0x4C is 76
    // quarters, 19.0.
    for (const auto& [top, expected] : { std::pair { 0x4Cu, 19.0f }, { 0xFFu, 63.75f }, { 0x00u, 0.0f } }) {
        RatioRig rig("GenuineIntel", 15, 2, 7);
        // Starting at 9.0 makes the stored 0 visible, as an untouched ratio would still read 9.0.
        rig.m_info.m_fMultiplier = 9.0f;
        rig.m_hardware.SetMsr(0x2C, top << 24 | 0x00FFFFFF);
        // A zero field is stored as 0, which the report treats as no ratio.
        EXPECT_EQ(rig.Detect(), expected);
    }
}

TEST(RatioIntel, LaterFamily6ReadsTheMaximumNonTurboRatio)
{
    RatioRig rig("GenuineIntel", 6, 14, 10);
    // The rig's constructor takes no extended model, so it is set before Detect. With 0 the record
    // would go to the reader of 0x2A and 0x17.
    rig.m_info.m_nModelEx = 9;
    // The ratio is bits 15-8, taken as a whole number: 0x24 gives 36. The other bits set here must
    // not matter.
    rig.m_hardware.SetMsr(0xCE, 0x8083001A | (0x24u << 8), 0x0F);
    EXPECT_EQ(rig.Detect(), 36.0f);
    EXPECT_THAT(rig.m_hardware.m_msrReads, ElementsAre(0xCEu));
    EXPECT_EQ(rig.m_info.m_strName, "Name");

    // A part without the register refuses the read: the ratio stays.
    RatioRig refused("GenuineIntel", 6, 7, 6);
    refused.m_info.m_nModelEx = 1;
    refused.m_info.m_fMultiplier = 9.0f;
    EXPECT_EQ(refused.Detect(), 9.0f);
}

} // namespace
} // namespace ravelin
