#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "membench/gfsr521.h"

namespace ravelin {
namespace {

// Computed by a separate script written from the generator's description (seeding by the
// congruential bits, the two fill formulas, three warm-up refills, index 520).
TEST(Gfsr521, MatchesIndependentlyComputedOutputs)
{
    struct Known {
        int index;
        std::uint32_t value;
    };
    const Known known[] = {
        { 0, 0x455EB77Eu },
        { 1, 0xAB518943u },
        { 2, 0x848BEFAAu },
        { 3, 0x7263DAFEu },
        { 4, 0x6B6771FAu },
        { 5, 0x0B26DC4Fu },
        { 6, 0x58F02CD3u },
        { 7, 0x3C05930Bu },
        // Across the first refill after the warm-up (outputs 520 and 521).
        { 519, 0xDAADCDB6u },
        { 520, 0x08577636u },
        { 521, 0x5DA20B89u },
        { 522, 0x276A9538u },
        { 523, 0x9ABCCC04u },
        // And the second one.
        { 1040, 0xCCECF09Au },
        { 1041, 0xE75D9937u },
        { 1042, 0x772CBA39u },
        { 1043, 0x4B318221u },
    };
    Gfsr521 generator;
    std::vector<std::uint32_t> outputs;
    for (int i = 0; i < 1044; ++i)
        outputs.push_back(generator.Next());
    for (const Known& entry : known)
        EXPECT_EQ(outputs[entry.index], entry.value) << "output " << entry.index;
}

TEST(Gfsr521, EveryGeneratorDrawsTheSameSequence)
{
    Gfsr521 first;
    Gfsr521 second;
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(first.Next(), second.Next()) << i;
}

} // namespace
} // namespace ravelin
