// Choice of regions and tables for one granule's quantised lines, their bit count and their
// writing.
#pragma once

#include <cstdint>

#include "band_tables.h"
#include "bit_writer.h"
#include "coding_kernels.h"

namespace tern {

struct HuffmanChoice {
    int nBigValues = 0; // pairs coded with the big-value tables
    int nCount1End = 0; // line after the last count1 quadruple
    int nTableSelect[3] = {};
    int nRegion0Count = 0; // long blocks without window switching only
    int nRegion1Count = 0;
    int nCount1Table = 0;
    int nBits = 0; // part 3 length
};

// Lines where region 1 and region 2 start for a choice (clipped to the big values).
void RegionStarts(
    const HuffmanChoice& choice, const BandLayout& layout, bool bWindowSwitching, int* pStart1, int* pStart2);

// Chooses big values, count1, regions and tables for ix (576 lines, coding order, all values
// at most kMaxQuantised) and counts the bits. bWindowSwitching: the region split is fixed.
HuffmanChoice ChooseHuffman(
    const CodingKernels& kernels, const std::int32_t* ix, const BandLayout& layout, bool bWindowSwitching);

// The same choice with the region split searched over every band boundary (slower, fewer bits).
HuffmanChoice ChooseHuffmanBestSplit(const CodingKernels& kernels, const std::int32_t* ix, const BandLayout& layout);

// Bits of one region [begin, end) with its best table; *pTable receives the table.
int CountRegion(const CodingKernels& kernels, const std::int32_t* ix, int begin, int end, int* pTable);

// Writes the part 3 data: signs come from xr (negative lines get the sign bit).
void WriteHuffman(CBitWriter& writer, const HuffmanChoice& choice, const BandLayout& layout, bool bWindowSwitching,
    const std::int32_t* ix, const float* xr);

} // namespace tern
