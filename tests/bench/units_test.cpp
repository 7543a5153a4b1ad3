/*
 * Checks the unit table against the unit bits and the condition's flags, then the rule that SSE2
 * needs SSE and E3DNow needs 3DNow. The first test runs the table both ways, from mask to flags
 * and back; the second covers adding bases and reacting to a click.
 */
#include "bench/units.h"

#include <gtest/gtest.h>

namespace ravelin {
namespace {

TEST(Units, EveryUnitBitHasOneEntryAndTheMasksCoverTheConditionsFlags)
{
    std::uint32_t seen = 0;
    for (const UnitInfo& unit : kUnits) {
        EXPECT_EQ(seen & unit.dwMask, 0u) << unit.szOptionName;
        seen |= unit.dwMask;
        // Compares addresses: the lookup must return the table's own entry.
        EXPECT_EQ(FindUnit(unit.dwMask), &unit);
    }
    EXPECT_EQ(seen, MPGE_UNIT_MMX | MPGE_UNIT_SSE | MPGE_UNIT_SSE2 | MPGE_UNIT_3DNOW | MPGE_UNIT_E3DNOW);
    EXPECT_EQ(FindUnit(1u << 0), nullptr);

    EXPECT_EQ(kAllUnits, seen);

    for (const UnitInfo& unit : kUnits) {
        TestCondition condition;
        // Set beforehand so that ChooseUnits has something to clear: for SSE, the mask read back
        // must be SSE alone.
        condition.bMMX = 1;
        ChooseUnits(condition, unit.dwMask);
        EXPECT_EQ(condition.*unit.pCondition, 1) << unit.szOptionName;
        EXPECT_EQ(ChosenUnits(condition), unit.dwMask) << unit.szOptionName;
    }
}

TEST(Units, AnExtensionBringsItsBaseAndDroppingTheBaseDropsIt)
{
    EXPECT_EQ(WithBaseUnits(MPGE_UNIT_SSE2), MPGE_UNIT_SSE2 | MPGE_UNIT_SSE);
    EXPECT_EQ(WithBaseUnits(MPGE_UNIT_E3DNOW | MPGE_UNIT_MMX), MPGE_UNIT_E3DNOW | MPGE_UNIT_3DNOW | MPGE_UNIT_MMX);
    EXPECT_EQ(WithBaseUnits(MPGE_UNIT_SSE | MPGE_UNIT_3DNOW), MPGE_UNIT_SSE | MPGE_UNIT_3DNOW);

    struct Case {
        std::uint32_t before; // checked after the click
        std::uint32_t clicked;
        std::uint32_t after;
    };
    // The clicked bit's state in the mask tells setting from clearing: SSE2 clicked and present
    // brings SSE, while SSE clicked and absent takes SSE2 away and leaves 0.
    const Case cases[] = {
        { MPGE_UNIT_SSE2, MPGE_UNIT_SSE2, MPGE_UNIT_SSE2 | MPGE_UNIT_SSE },
        { MPGE_UNIT_SSE2, MPGE_UNIT_SSE, 0 }, // SSE was cleared
        { MPGE_UNIT_E3DNOW, MPGE_UNIT_E3DNOW, MPGE_UNIT_E3DNOW | MPGE_UNIT_3DNOW },
        { MPGE_UNIT_E3DNOW | MPGE_UNIT_SSE2, MPGE_UNIT_3DNOW, MPGE_UNIT_SSE2 },
        { MPGE_UNIT_SSE, MPGE_UNIT_SSE2, MPGE_UNIT_SSE }, // SSE2 was cleared: SSE stays
        { MPGE_UNIT_MMX, MPGE_UNIT_MMX, MPGE_UNIT_MMX },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyUnitCouplings(c.before, c.clicked), c.after) << c.before << " " << c.clicked;
    }
}

} // namespace
} // namespace ravelin
