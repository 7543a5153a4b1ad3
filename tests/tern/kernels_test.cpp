// Every unit's kernels against the scalar ones on the same data: the integer results and xr^3/4
// exactly, the noise sums within float rounding.
#include <cmath>
#include <gtest/gtest.h>
#include <random>

#include "coding_kernels.h"

namespace {

using tern::CodingKernels;
using tern::UnitSet;

struct Named {
    const char* pName;
    UnitSet units;
};

std::vector<Named> UnitSets()
{
    std::vector<Named> sets;
    UnitSet mmx;
    mmx.bMMX = true;
    UnitSet sse;
    sse.bSSE = true;
    UnitSet sse2;
    sse2.bSSE2 = true;
    UnitSet all = mmx;
    all.bSSE = true;
    all.bSSE2 = true;
    sets.push_back({ "MMX", mmx });
    sets.push_back({ "SSE", sse });
    sets.push_back({ "SSE2", sse2 });
    sets.push_back({ "MMX+SSE+SSE2", all });
    return sets;
}

// Lengths that hit the vector loops' tails: the band widths are multiples of 2, not of 4 or 8.
constexpr int kLengths[] = { 2, 4, 6, 10, 26, 158, 192, 576 };

TEST(TernKernels, EveryUnitMatchesTheScalarKernels)
{
    const CodingKernels& scalar = tern::ScalarCodingKernels();
    std::mt19937 random(5);
    std::uniform_real_distribution<float> line(-2.0f, 2.0f);
    for (const Named& named : UnitSets()) {
        SCOPED_TRACE(named.pName);
        const CodingKernels& unit = tern::SelectCodingKernels(named.units);
        // Each unit replaces some kernels; the set as a whole must differ from the scalar one.
        EXPECT_TRUE(unit.pfnPow34 != scalar.pfnPow34 || unit.pfnQuantise != scalar.pfnQuantise
            || unit.pfnSumPairs != scalar.pfnSumPairs);
        for (int n : kLengths) {
            SCOPED_TRACE(n);
            std::vector<float> xr(static_cast<std::size_t>(n) + 8);
            for (auto& v : xr)
                v = line(random) * std::pow(10.0f, line(random));
            std::vector<float> a(xr.size(), -1.0f);
            std::vector<float> b(xr.size(), -1.0f);
            scalar.pfnPow34(xr.data(), a.data(), n);
            unit.pfnPow34(xr.data(), b.data(), n);
            EXPECT_EQ(a, b); // including the guard past n, untouched

            for (float istep : { 0.01f, 1.0f, 37.0f, 5000.0f }) {
                std::vector<std::int32_t> ia(xr.size(), -7);
                std::vector<std::int32_t> ib(xr.size(), -7);
                scalar.pfnQuantise(a.data(), istep, ia.data(), n);
                unit.pfnQuantise(a.data(), istep, ib.data(), n);
                ASSERT_EQ(ia, ib) << istep;
                EXPECT_EQ(scalar.pfnMaxValue(ia.data(), n), unit.pfnMaxValue(ia.data(), n));
                std::vector<std::int32_t> capped(ia.begin(), ia.begin() + n);
                for (auto& v : capped)
                    v = std::min(v, tern::kMaxQuantised);
                const float step = std::pow(1.0f / istep, 4.0f / 3.0f);
                const float sa = scalar.pfnNoise(xr.data(), capped.data(), tern::Pow43Table(), step, n);
                const float sb = unit.pfnNoise(xr.data(), capped.data(), tern::Pow43Table(), step, n);
                EXPECT_NEAR(sa, sb, 1e-5f * std::max(1.0f, sa));
            }

            // Packed sums over random values and random 16-bit lanes.
            std::vector<std::uint64_t> packed(256);
            for (auto& entry : packed)
                entry = random() & 0x001f001f001f001full;
            std::vector<std::int32_t> values(static_cast<std::size_t>(n));
            for (auto& v : values)
                v = static_cast<std::int32_t>(random() % 3 == 0 ? random() % 9000 : random() % 16);
            EXPECT_EQ(
                scalar.pfnSumPairs(packed.data(), values.data(), n), unit.pfnSumPairs(packed.data(), values.data(), n));
            if (n % 4 == 0) {
                for (auto& v : values)
                    v = static_cast<std::int32_t>(random() & 1);
                EXPECT_EQ(scalar.pfnSumQuads(packed.data(), values.data(), n),
                    unit.pfnSumQuads(packed.data(), values.data(), n));
            }
        }
    }
}

// The scalar kernels themselves: a few values worked out by hand.
TEST(TernKernels, ScalarKernelsComputeTheirDefinitions)
{
    const CodingKernels& scalar = tern::ScalarCodingKernels();
    const float xr[4] = { -16.0f, 1.0f, 0.0f, 81.0f };
    float xr34[4] = {};
    scalar.pfnPow34(xr, xr34, 4);
    EXPECT_FLOAT_EQ(xr34[0], 8.0f);
    EXPECT_FLOAT_EQ(xr34[1], 1.0f);
    EXPECT_FLOAT_EQ(xr34[2], 0.0f);
    EXPECT_FLOAT_EQ(xr34[3], 27.0f);
    std::int32_t ix[4] = {};
    scalar.pfnQuantise(xr34, 1.0f, ix, 4);
    EXPECT_EQ(ix[0], 8);
    EXPECT_EQ(ix[3], 27);
    scalar.pfnQuantise(xr34, 1e6f, ix, 4);
    EXPECT_EQ(ix[0], tern::kMaxQuantised + 1); // saturated, so that the caller sees "too big"
    EXPECT_EQ(scalar.pfnMaxValue(ix, 4), tern::kMaxQuantised + 1);
    std::uint64_t packed[256] = {};
    packed[3 * 16 + 15] = 0x0001000200030004ull;
    const std::int32_t pairs[4] = { 3, 900, 3, 15 };
    EXPECT_EQ(scalar.pfnSumPairs(packed, pairs, 4), 0x0002000400060008ull);
}

} // namespace
