// The Huffman codes of MPEG-1 Layer III, as data.
#pragma once

#include <cstdint>

namespace tern {

struct HuffmanCode {
    std::uint16_t nCode;
    std::uint8_t nLength;
};

// A big-value table: codes for x * nSize + y; with nLinbits > 0 the value 15 is an escape
// followed by nLinbits bits of (value - 15).
struct BigValueTable {
    const HuffmanCode* pCodes;
    int nSize;
    int nLinbits;
};

// Indexed by table_select; 0, 4 and 14 have no codes (0 codes nothing, 4 and 14 are not used).
extern const BigValueTable kBigValueTables[32];
// count1 tables A and B, indexed by v * 8 + w * 4 + x * 2 + y.
extern const HuffmanCode kCount1Tables[2][16];

} // namespace tern
