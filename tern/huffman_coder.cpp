/*
 * Splits a granule's quantised lines into big-value pairs, count1 quadruples and a zero tail,
 * picks the cheapest table for each of three regions and writes the codes. Counting rests on
 * packed tables: one 64-bit entry holds several tables' bit counts in 16-bit lanes, so a single
 * kernel pass prices them all. ChooseHuffman makes a fixed split, and ChooseHuffmanBestSplit
 * starts from it and tries the other band boundaries. WriteHuffman recomputes the region starts
 * from the choice, so it needs the same ix, layout and window flag that the choice was made with.
 */
#include "huffman_coder.h"

#include <algorithm>
#include <array>
#include <climits>

#include "huffman_tables.h"

namespace tern {

namespace {

// Candidate tables per largest value: for the values a group covers, each of its lanes holds a
// table's code length plus the sign bits, so a lane sum is that table's bit count.
struct PairGroup {
    int nTables[4]; // table_select per lane, 0 for a lane without a table
};
// Largest value 1, 2, 3, up to 5, up to 7, up to 14.
constexpr PairGroup kGroups[6] = {
    { { 1, 2, 3, 5 } },
    { { 2, 3, 5, 6 } },
    { { 5, 6, 7, 8 } },
    { { 7, 8, 9, 10 } },
    { { 10, 11, 12, 13 } },
    { { 13, 15, 16, 24 } },
};
constexpr int kEscapeGroup = 6;
// Larger than any sum a 16-bit lane can return, yet three regions of it plus the count1 bits still
// fit an int.
constexpr int kTooManyBits
    = 1 << 20; // a value beyond the tables' reach // lanes: table 16's family, table 24's family, escapes

// Pairs are indexed by group, then x * 16 + y with both values capped at 15. Entries are added as
// whole 64-bit words, so no lane may pass 65535: over the 288 pairs of a granule that holds while
// entries stay at 227 or less.
struct PackedTables {
    std::array<std::array<std::uint64_t, 256>, 7> pairs {};
    std::array<std::uint64_t, 16> quads {};
};

int SignBits(int x, int y)
{
    return (x != 0) + (y != 0);
}

PackedTables BuildPacked()
{
    PackedTables packed;
    for (int g = 0; g < 6; ++g) {
        for (int lane = 0; lane < 4; ++lane) {
            const int select = kGroups[g].nTables[lane];
            if (select == 0)
                continue;
            const BigValueTable& table = kBigValueTables[select];
            // Entries beyond a table's nSize stay zero and would look free of charge, so a group
            // may only be used for values that all its tables cover; GroupFor ensures this from
            // the largest value.
            for (int x = 0; x < table.nSize; ++x)
                for (int y = 0; y < table.nSize; ++y) {
                    const std::uint64_t bits = table.pCodes[x * table.nSize + y].nLength + SignBits(x, y);
                    // The index stride is 16 whatever the table's own size, so every group shares
                    // one index. A length of 5 in lane 2 is stored as 5 << 32.
                    packed.pairs[g][x * 16 + y] |= bits << (16 * lane);
                }
        }
    }
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y) {
            const std::uint64_t signs = SignBits(x, y);
            const std::uint64_t len16 = kBigValueTables[16].pCodes[x * 16 + y].nLength + signs;
            const std::uint64_t len24 = kBigValueTables[24].pCodes[x * 16 + y].nLength + signs;
            // Counting escapes (0 to 2 per pair) apart from the code lengths lets ChooseTable add
            // the linbits afterwards, so two lanes price all sixteen escape tables.
            const std::uint64_t escapes = (x == 15) + (y == 15);
            packed.pairs[kEscapeGroup][x * 16 + y] = len16 | (len24 << 16) | (escapes << 32);
        }
    for (int q = 0; q < 16; ++q) {
        const std::uint64_t signs = ((q >> 3) & 1) + ((q >> 2) & 1) + ((q >> 1) & 1) + (q & 1);
        // Lane 0 is table A and lane 1 is table B, priced at a flat 4 bits plus signs: q = 5 has
        // two nonzero values and costs 6 in lane 1.
        packed.quads[q] = (kCount1Tables[0][q].nLength + signs) | ((4 + signs) << 16);
    }
    return packed;
}

const PackedTables& Packed()
{
    // Built once on first use; the language makes this initialisation safe between threads.
    static const PackedTables packed = BuildPacked();
    return packed;
}

int Lane(std::uint64_t sum, int lane)
{
    return static_cast<int>((sum >> (16 * lane)) & 0xffffu);
}

// Expects 1 to 14. Zero would give index -1, which is why ChooseTable returns before calling it.
// For example 4 gives group 3 and 6 gives group 4.
int GroupFor(int maxValue)
{
    if (maxValue <= 3)
        return maxValue - 1;
    if (maxValue <= 5)
        return 3;
    if (maxValue <= 7)
        return 4;
    return 5;
}

constexpr int kLinbits16[8] = { 1, 2, 3, 4, 6, 8, 10, 13 }; // table_select 16..23
constexpr int kLinbits24[8] = { 4, 5, 6, 7, 8, 9, 11, 13 }; // table_select 24..31

// Fewest linbits that still reach maxValue; members of a family are priced with the same code
// lengths, so the first fit is the cheapest. For maxValue 20 the first family reaches 16, 18, then
// 22, giving index 2 (table 18), while the second reaches 30 at once, giving index 0.
int SmallestFamilyMember(const int* linbits, int maxValue)
{
    for (int i = 0; i < 8; ++i)
        if (15 + (1 << linbits[i]) - 1 >= maxValue)
            return i;
    return 7;
}

} // namespace

namespace {

// The bits and table of a region from its largest value and its packed sums: sumOf(g) gives group
// g's lane sums over the region.
template <typename SumOf> int ChooseTable(int maxValue, SumOf sumOf, int* pTable)
{
    *pTable = 0;
    if (maxValue == 0)
        return 0;
    // The table stays 0 here, so a choice with this count must be rejected rather than written.
    if (maxValue > kMaxQuantised)
        return kTooManyBits;
    int best = INT_MAX;
    if (maxValue <= 15) {
        // Up to 14 every lane of the group codes without escapes; 15 is an escape for the
        // tables of lanes 2 and 3 (16 and 24), which the escape group counts below.
        const int g = GroupFor(std::min(maxValue, 14));
        const std::uint64_t sum = sumOf(g);
        const int lanes = maxValue == 15 ? 2 : 4;
        for (int lane = 0; lane < lanes; ++lane) {
            const int bits = Lane(sum, lane);
            // The strict comparison keeps the earlier lane on a tie.
            if (bits < best) {
                best = bits;
                *pTable = kGroups[g].nTables[lane];
            }
        }
        if (maxValue < 15)
            return best;
    }
    const std::uint64_t sum = sumOf(kEscapeGroup);
    const int escapes = Lane(sum, 2);
    const int member16 = SmallestFamilyMember(kLinbits16, maxValue);
    const int member24 = SmallestFamilyMember(kLinbits24, maxValue);
    // With 40 bits of codes and signs, 3 escapes and 3 linbits the region costs 40 + 3 * 3 = 49
    // bits.
    const int bits16 = Lane(sum, 0) + escapes * kLinbits16[member16];
    const int bits24 = Lane(sum, 1) + escapes * kLinbits24[member24];
    if (bits16 < best) {
        best = bits16;
        *pTable = 16 + member16;
    }
    if (bits24 < best) {
        best = bits24;
        *pTable = 24 + member24;
    }
    return best;
}

} // namespace

// The range must hold an even number of lines, as the kernel reads them in pairs. Its largest
// value decides the group, so the maximum is taken before any sum.
int CountRegion(const CodingKernels& kernels, const std::int32_t* ix, int begin, int end, int* pTable)
{
    *pTable = 0;
    if (end <= begin)
        return 0;
    const int maxValue = kernels.pfnMaxValue(ix + begin, end - begin);
    const PackedTables& packed = Packed();
    return ChooseTable(
        maxValue, [&](int g) { return kernels.pfnSumPairs(packed.pairs[g].data(), ix + begin, end - begin); }, pTable);
}

void RegionStarts(
    const HuffmanChoice& choice, const BandLayout& layout, bool bWindowSwitching, int* pStart1, int* pStart2)
{
    const int bigEnd = choice.nBigValues * 2;
    if (bWindowSwitching) {
        *pStart1 = std::min(36, bigEnd);
        *pStart2 = bigEnd;
        return;
    }
    *pStart1 = std::min(layout.nLong[choice.nRegion0Count + 1], bigEnd);
    *pStart2 = std::min(layout.nLong[choice.nRegion0Count + choice.nRegion1Count + 2], bigEnd);
}

namespace {

// Big values and count1 boundaries; returns the count1 bits.
int SplitCount1(const CodingKernels& kernels, const std::int32_t* ix, HuffmanChoice& choice)
{
    int end = kGranuleLines;
    // Dropping zeros in pairs keeps the end even, and the steps of four below then keep the big
    // values a whole number of pairs.
    while (end >= 2 && ix[end - 1] == 0 && ix[end - 2] == 0)
        end -= 2;
    int start = end;
    while (start >= 4 && ix[start - 1] <= 1 && ix[start - 2] <= 1 && ix[start - 3] <= 1 && ix[start - 4] <= 1)
        start -= 4;
    // The count1 quadruples must end inside the granule; an odd pair left at the top is coded as
    // a big value.
    choice.nBigValues = start / 2;
    choice.nCount1End = end;
    if (end == start)
        return 0;
    const std::uint64_t sum = kernels.pfnSumQuads(Packed().quads.data(), ix + start, end - start);
    const int bitsA = Lane(sum, 0);
    const int bitsB = Lane(sum, 1);
    choice.nCount1Table = bitsB < bitsA ? 1 : 0;
    return std::min(bitsA, bitsB);
}

// Bands needed to cover the big values.
int BandsCovering(const BandLayout& layout, int bigEnd)
{
    int bands = 0;
    while (bands < 22 && layout.nLong[bands] < bigEnd)
        ++bands;
    return bands;
}

} // namespace

HuffmanChoice ChooseHuffman(
    const CodingKernels& kernels, const std::int32_t* ix, const BandLayout& layout, bool bWindowSwitching)
{
    HuffmanChoice choice;
    int bits = SplitCount1(kernels, ix, choice);
    const int bigEnd = choice.nBigValues * 2;
    if (!bWindowSwitching) {
        // Low bands hold the large values: the first third of the bands, the second, the rest.
        const int bands = BandsCovering(layout, bigEnd);
        // For 22 bands first is 8 and second is 15, giving counts 7 and 6. The clamps hold the
        // counts to 0..15 and 0..7, also when there are no big values.
        const int first = std::clamp((bands + 2) / 3, 1, 16);
        const int second = std::clamp((2 * bands + 2) / 3, first + 1, first + 8);
        choice.nRegion0Count = first - 1;
        choice.nRegion1Count = second - first - 1;
    }
    int start1 = 0;
    int start2 = 0;
    RegionStarts(choice, layout, bWindowSwitching, &start1, &start2);
    bits += CountRegion(kernels, ix, 0, start1, &choice.nTableSelect[0]);
    bits += CountRegion(kernels, ix, start1, start2, &choice.nTableSelect[1]);
    bits += CountRegion(kernels, ix, start2, bigEnd, &choice.nTableSelect[2]);
    // May include kTooManyBits when a region has a value out of reach, so callers can detect that
    // from the total alone.
    choice.nBits = bits;
    return choice;
}

HuffmanChoice ChooseHuffmanBestSplit(const CodingKernels& kernels, const std::int32_t* ix, const BandLayout& layout)
{
    // Only a strictly cheaper split replaces this one, so the result never costs more than the
    // fixed split.
    HuffmanChoice best = ChooseHuffman(kernels, ix, layout, false);
    const int bigEnd = best.nBigValues * 2;
    const int bands = BandsCovering(layout, bigEnd);
    if (bands == 0 || best.nBits >= kTooManyBits)
        return best;
    HuffmanChoice probe;
    // Run again only for the count1 bits, which best.nBits has already merged with the regions'
    // bits.
    const int fixedBits = SplitCount1(kernels, ix, probe);

    // Per band (the last one cut at the big values' end): its largest value and, computed when
    // first needed, each group's packed sums; a region's sums are the sums of its bands'.
    int bandMax[22] = {};
    int bandBegin[23] = {};
    for (int b = 0; b < bands; ++b) {
        bandBegin[b] = layout.nLong[b];
        bandBegin[b + 1] = std::min(layout.nLong[b + 1], bigEnd);
        bandMax[b] = kernels.pfnMaxValue(ix + bandBegin[b], bandBegin[b + 1] - bandBegin[b]);
    }
    // Left uninitialised; a row may be read only after known[g] is set.
    std::uint64_t bandSums[7][22];
    bool known[7] = {};
    const PackedTables& packed = Packed();
    const auto regionBits = [&](int first, int last, int* pTable) {
        // An empty region keeps the maximum 0, so ChooseTable gives it table 0 and no bits.
        int maxValue = 0;
        for (int b = first; b < last; ++b)
            maxValue = std::max(maxValue, bandMax[b]);
        return ChooseTable(
            maxValue,
            [&](int g) {
                if (!known[g]) {
                    // Fills the row for all bands, not just this region, because later regions
                    // reuse it. Band edges must be even, or a pair would straddle two bands.
                    for (int b = 0; b < bands; ++b)
                        bandSums[g][b] = kernels.pfnSumPairs(
                            packed.pairs[g].data(), ix + bandBegin[b], bandBegin[b + 1] - bandBegin[b]);
                    known[g] = true;
                }
                std::uint64_t sum = 0;
                for (int b = first; b < last; ++b)
                    sum += bandSums[g][b];
                return sum;
            },
            pTable);
    };
    // With a single band the inner loop never runs and the fixed split stands.
    for (int r0 = 0; r0 < 16 && r0 + 1 <= bands; ++r0) {
        int table0 = 0;
        // Region 0 does not depend on r1, so it is priced once per r0.
        const int bits0 = regionBits(0, r0 + 1, &table0);
        for (int r1 = 0; r1 < 8 && r0 + r1 + 2 <= bands; ++r1) {
            int table1 = 0;
            int table2 = 0;
            const int split = r0 + r1 + 2;
            const int bits = fixedBits + bits0 + regionBits(r0 + 1, split, &table1) + regionBits(split, bands, &table2);
            if (bits < best.nBits) {
                best.nBits = bits;
                best.nRegion0Count = r0;
                best.nRegion1Count = r1;
                best.nTableSelect[0] = table0;
                best.nTableSelect[1] = table1;
                best.nTableSelect[2] = table2;
            }
        }
    }
    return best;
}

void WriteHuffman(CBitWriter& writer, const HuffmanChoice& choice, const BandLayout& layout, bool bWindowSwitching,
    const std::int32_t* ix, const float* xr)
{
    int starts[4] = { 0, 0, 0, choice.nBigValues * 2 };
    RegionStarts(choice, layout, bWindowSwitching, &starts[1], &starts[2]);
    for (int region = 0; region < 3; ++region) {
        const int select = choice.nTableSelect[region];
        // Table 0 means the region is empty or all zero, and nothing is written for it.
        if (select == 0)
            continue;
        const BigValueTable& table = kBigValueTables[select];
        for (int i = starts[region]; i < starts[region + 1]; i += 2) {
            const int x = ix[i];
            const int y = ix[i + 1];
            const int xe = std::min(x, 15);
            const int ye = std::min(y, 15);
            const HuffmanCode& code = table.pCodes[xe * table.nSize + ye];
            writer.Put(code.nCode, code.nLength);
            // The order is the code, then x's linbits and sign, then y's linbits and sign. With 3
            // linbits, x = 20 is sent as the code for 15 followed by 5 in three bits.
            if (table.nLinbits > 0 && x >= 15)
                writer.Put(static_cast<std::uint32_t>(x - 15), table.nLinbits);
            if (x != 0)
                writer.Put(xr[i] < 0.0f ? 1 : 0, 1);
            if (table.nLinbits > 0 && y >= 15)
                writer.Put(static_cast<std::uint32_t>(y - 15), table.nLinbits);
            if (y != 0)
                writer.Put(xr[i + 1] < 0.0f ? 1 : 0, 1);
        }
    }
    const HuffmanCode* quads = kCount1Tables[choice.nCount1Table];
    for (int i = choice.nBigValues * 2; i < choice.nCount1End; i += 4) {
        // Each value must be 0 or 1, which SplitCount1 guarantees: 1, 0, 1, 0 gives index 10. The
        // signs of the nonzero values follow the code in line order.
        const HuffmanCode& code = quads[ix[i] * 8 + ix[i + 1] * 4 + ix[i + 2] * 2 + ix[i + 3]];
        writer.Put(code.nCode, code.nLength);
        for (int k = 0; k < 4; ++k)
            if (ix[i + k] != 0)
                writer.Put(xr[i + k] < 0.0f ? 1 : 0, 1);
    }
}

} // namespace tern
