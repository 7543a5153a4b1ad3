// The Huffman tables as data (prefix-free and complete), and the coder's bit counts and writing
// against a decoder built from the same tables.
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <utility>

#include "bit_writer.h"
#include "huffman_coder.h"
#include "huffman_tables.h"

namespace {

using tern::HuffmanCode;

// nSelect only labels failures; the negative values keep the count1 tables apart from real select
// numbers.
struct CodeSet {
    const HuffmanCode* pCodes;
    int nCount;
    int nSelect; // table_select, or -1 / -2 for count1 A / B
};

// Select numbers without a table have a null pCodes and are left out. Numbers 1 to 16 and 24 make
// 17 candidates, so the 15 big-value tables the test expects mean that two of them are empty.
std::vector<CodeSet> AllTables()
{
    std::vector<CodeSet> sets;
    for (int select = 1; select < 32; ++select) {
        const tern::BigValueTable& table = tern::kBigValueTables[select];
        // 16..23 and 24..31 share their codes; each distinct table once.
        if (table.pCodes && (select <= 16 || select == 24))
            sets.push_back({ table.pCodes, table.nSize * table.nSize, select });
    }
    sets.push_back({ tern::kCount1Tables[0], 16, -1 });
    sets.push_back({ tern::kCount1Tables[1], 16, -2 });
    return sets;
}

// Both checks are needed: a Kraft sum of 1 does not rule out that one word begins another, and
// prefix-free words alone could leave bit patterns that decode to nothing.
TEST(TernHuffmanTables, EveryTableIsPrefixFreeAndComplete)
{
    const auto sets = AllTables();
    ASSERT_EQ(sets.size(), 17u); // 15 big-value tables and 2 count1 tables
    for (const CodeSet& set : sets) {
        SCOPED_TRACE(set.nSelect);
        // Kraft sum exactly 1: no code word is missing.
        std::uint64_t kraft = 0;
        for (int i = 0; i < set.nCount; ++i) {
            // The length bounds must hold before the shifts below, which would be undefined for a
            // length above 32.
            ASSERT_GE(set.pCodes[i].nLength, 1);
            ASSERT_LE(set.pCodes[i].nLength, 19);
            ASSERT_LT(set.pCodes[i].nCode, 1u << set.pCodes[i].nLength);
            // A word of length 1 adds 2^31 and one of length 19 adds 2^13. The full sum, 2^32,
            // needs the 64-bit total.
            kraft += 1ull << (32 - set.pCodes[i].nLength);
        }
        EXPECT_EQ(kraft, 1ull << 32);
        for (int a = 0; a < set.nCount; ++a)
            for (int b = 0; b < set.nCount; ++b) {
                // Only a word at least as long as a can begin with it, and skipping the shorter
                // ones keeps the shift from going negative. Equal lengths give a shift of 0, so
                // duplicates fail too.
                if (a == b || set.pCodes[b].nLength < set.pCodes[a].nLength)
                    continue;
                const int shift = set.pCodes[b].nLength - set.pCodes[a].nLength;
                EXPECT_NE(set.pCodes[b].nCode >> shift, set.pCodes[a].nCode) << a << " prefixes " << b;
            }
    }
}

// Reads what WriteHuffman wrote, knowing only the tables.
class CReader {
public:
    // The reader keeps a reference, not a copy, so the bytes must outlive it.
    explicit CReader(const std::vector<std::uint8_t>& bytes)
        : m_bytes(bytes)
    {
    }
    int Bit()
    {
        // Bits are taken from the top of each byte: position 10 is byte 1 shifted right by 5. Past
        // the end, at() throws, so a stream that is too short fails the test.
        const int bit = (m_bytes.at(m_nAt / 8) >> (7 - m_nAt % 8)) & 1;
        ++m_nAt;
        return bit;
    }
    int Bits(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 1) | Bit();
        return value;
    }
    // Grows the code bit by bit and takes the first match, which is right only because the tables
    // are prefix-free. The length is part of the key since 1 and 01 are different words with the
    // same number. Returns the table index, or -1 after 19 bits without a match.
    int Symbol(const HuffmanCode* codes, int count)
    {
        std::map<std::pair<int, int>, int> lookup;
        for (int i = 0; i < count; ++i)
            lookup[{ codes[i].nLength, codes[i].nCode }] = i;
        int code = 0;
        for (int length = 1; length <= 19; ++length) {
            code = (code << 1) | Bit();
            const auto found = lookup.find({ length, code });
            if (found != lookup.end())
                return found->second;
        }
        return -1;
    }
    long long Position() const { return m_nAt; }

private:
    const std::vector<std::uint8_t>& m_bytes;
    long long m_nAt = 0;
};

// With 4 linbits the largest value is 15 + 16 - 1 = 30; without linbits a table of size 8 ends at
// 7.
int MaxValue(int select)
{
    const tern::BigValueTable& table = tern::kBigValueTables[select];
    return table.nLinbits ? 15 + (1 << table.nLinbits) - 1 : table.nSize - 1;
}

// Every symbol of every table (with escapes and signs) decodes back to its values.
TEST(TernHuffmanTables, EverySymbolOfEveryTableRoundTrips)
{
    const tern::BandLayout& layout = tern::BandsFor(44100);
    std::mt19937 random(3);
    for (int select = 1; select < 32; ++select) {
        const tern::BigValueTable& table = tern::kBigValueTables[select];
        if (!table.pCodes)
            continue;
        SCOPED_TRACE(select);
        // The pairs of the table (escapes with random extra values), then the count1 quadruples.
        std::vector<std::int32_t> values;
        // Only tables with linbits draw extra values; the others have a largest value below 15.
        std::uniform_int_distribution<int> extra(15, std::max(15, MaxValue(select)));
        for (int x = 0; x < table.nSize; ++x)
            for (int y = 0; y < table.nSize; ++y) {
                const bool escape = table.nLinbits > 0;
                values.push_back(escape && x == 15 ? extra(random) : x);
                values.push_back(escape && y == 15 ? extra(random) : y);
            }
        ASSERT_LE(values.size(), 512u);
        const int bigEnd = static_cast<int>(values.size());
        // The bits of q go in highest first, so q = 5 gives 0, 1, 0, 1; the reading loop unpacks
        // its symbol in the same order.
        for (int q = 0; q < 16; ++q)
            for (int k = 3; k >= 0; --k)
                values.push_back((q >> k) & 1);
        ASSERT_LE(values.size(), 576u); // 256 pairs and 16 quadruples fill a granule
        std::int32_t ix[576] = {};
        float xr[576] = {};
        const int count = std::min<int>(static_cast<int>(values.size()), 576);
        for (int i = 0; i < count; ++i) {
            ix[i] = values[static_cast<std::size_t>(i)];
            // The sign comes from xr, as ix holds magnitudes. Zeros get a random sign too, which
            // must not reach the stream.
            xr[i] = (random() & 1) ? -1.0f : 1.0f;
        }
        const int quadEnd = bigEnd + (count - bigEnd) / 4 * 4;
        for (int count1Table = 0; count1Table < 2; ++count1Table) {
            tern::HuffmanChoice choice;
            // nBigValues counts pairs while nCount1End is a line index: a table of size 16 gives
            // 256 and 576.
            choice.nBigValues = bigEnd / 2;
            choice.nCount1End = quadEnd;
            // All three regions use the table under test, so the reader need not know where the
            // region borders fall.
            choice.nTableSelect[0] = choice.nTableSelect[1] = choice.nTableSelect[2] = select;
            choice.nCount1Table = count1Table;
            tern::CBitWriter writer;
            tern::WriteHuffman(writer, choice, layout, false, ix, xr);
            writer.Align();
            CReader reader(writer.Bytes());
            for (int i = 0; i < bigEnd; i += 2) {
                const int symbol = reader.Symbol(table.pCodes, table.nSize * table.nSize);
                ASSERT_GE(symbol, 0) << "at line " << i;
                int decoded[2] = { symbol / table.nSize, symbol % table.nSize };
                for (int k = 0; k < 2; ++k) {
                    // The order matters: the linbits of a value come before its sign, and both
                    // come before those of the pair's second value.
                    if (table.nLinbits > 0 && decoded[k] == 15)
                        decoded[k] += reader.Bits(table.nLinbits);
                    if (decoded[k] != 0) {
                        EXPECT_EQ(reader.Bit() == 1, xr[i + k] < 0.0f);
                    }
                    EXPECT_EQ(decoded[k], ix[i + k]) << "line " << i + k;
                }
            }
            for (int i = bigEnd; i < quadEnd; i += 4) {
                const int symbol = reader.Symbol(tern::kCount1Tables[count1Table], 16);
                for (int k = 0; k < 4; ++k) {
                    const int value = (symbol >> (3 - k)) & 1;
                    EXPECT_EQ(value, ix[i + k]);
                    if (value) {
                        EXPECT_EQ(reader.Bit() == 1, xr[i + k] < 0.0f);
                    }
                }
            }
            // The bits read are rounded up to bytes, so 13 bits must match 2 bytes written; a
            // surplus byte would show here.
            EXPECT_EQ((reader.Position() + 7) / 8, static_cast<long long>(writer.Bytes().size()));
        }
    }
}

// The counted bits are the written bits, for granules from silent to loud; every count1 split,
// region and table the choice makes is then also what the writer uses.
TEST(TernHuffmanCoder, CountedBitsAreTheWrittenBits)
{
    const tern::CodingKernels& kernels = tern::ScalarCodingKernels();
    std::mt19937 random(11);
    for (int rate : { 32000, 44100, 48000 }) {
        const tern::BandLayout& layout = tern::BandsFor(rate);
        // The peaks sit on both sides of 15, where escapes begin. 8206 is what MaxValue's formula
        // gives for 13 linbits.
        for (int peak : { 0, 1, 2, 3, 5, 7, 14, 15, 16, 40, 300, 8206 }) {
            for (bool windowSwitching : { false, true }) {
                std::int32_t ix[576] = {};
                float xr[576] = {};
                // Values fall off towards the top of the spectrum, as in music.
                for (int i = 0; i < 576; ++i) {
                    const int top = std::max(0, peak * (576 - 2 * i) / 576);
                    ix[i] = top > 0 ? static_cast<int>(random() % static_cast<unsigned>(top + 1))
                                    : (i < 400 ? static_cast<int>(random() % 2) : 0);
                    xr[i] = (random() & 1) ? -1.0f : 1.0f;
                }
                // The random values may miss the peak, so it is set by hand to make sure that the
                // tables must cover it.
                ix[0] = peak;
                const tern::HuffmanChoice choice = tern::ChooseHuffman(kernels, ix, layout, windowSwitching);
                tern::CBitWriter writer;
                tern::WriteHuffman(writer, choice, layout, windowSwitching, ix, xr);
                // Compared without Align, since padding is no part of the counted bits.
                EXPECT_EQ(writer.Bits(), choice.nBits) << rate << " " << peak << " " << windowSwitching;
                EXPECT_LE(choice.nBigValues, 288);
                // The best-split search takes no window switching flag, so it is compared for
                // normal blocks only. It may tie with the quick choice but not cost more, and its
                // region counts must fit fields of 4 and 3 bits.
                if (!windowSwitching) {
                    const tern::HuffmanChoice best = tern::ChooseHuffmanBestSplit(kernels, ix, layout);
                    tern::CBitWriter bestWriter;
                    tern::WriteHuffman(bestWriter, best, layout, false, ix, xr);
                    EXPECT_EQ(bestWriter.Bits(), best.nBits);
                    EXPECT_LE(best.nBits, choice.nBits);
                    EXPECT_LE(best.nRegion0Count, 15);
                    EXPECT_LE(best.nRegion1Count, 7);
                }
            }
        }
    }
}

} // namespace
