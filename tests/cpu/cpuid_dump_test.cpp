/*
 * Checks the path from the text of a CPUID dump to an identified processor. ParseCpuidDump turns
 * text into a recorded source that answers Query by leaf and subleaf, and ReadCpuidDump does the
 * same for a file and puts the path into its errors. The last test feeds recorded dumps through
 * IdentifyProcessorOf and compares the result with a table, one row per dump. Failures come back
 * as an empty optional with the reason in the error string, so the tests check both.
 */
#include "cpu/cpuid_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <sys/stat.h>

#include "cpu/processor_identification.h"

namespace ravelin {
namespace {

std::string TestDataPath(const std::string& name)
{
    // The variable names the root of all test data, and the cpuid folder is added here, so callers
    // pass bare file names.
    const char* root = std::getenv("RAVELIN_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/cpuid/" + name;
}

TEST(ParseCpuidDump, ReadsLeavesAndSubleavesAndMissingOnesReadZero)
{
    // The sample mixes what a reader must tolerate: CRLF line ends, a blank line between leaves,
    // trailing spaces and an upper-case hex digit.
    const std::string text = "CPU:\r\n"
                             "   0x00000000 0x00: eax=0x0000000d ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\r\n"
                             "\r\n"
                             "   0x00000004 0x01: eax=0x1C004122 ebx=0x01c0003f ecx=0x0000003f edx=0x00000000  \r\n";
    std::string error;
    std::optional<CRecordedCpuidSource> source = ParseCpuidDump(text, error);
    ASSERT_TRUE(source) << error;
    // Entries are counted, not lines: the heading and the blank line add nothing.
    EXPECT_EQ(source->LeafCount(), 2u);
    EXPECT_EQ(source->Query(0), (CpuidRegisters { 0x0000000d, 0x756e6547, 0x6c65746e, 0x49656e69 }));
    EXPECT_EQ(source->Query(4, 1), (CpuidRegisters { 0x1c004122, 0x01c0003f, 0x0000003f, 0 }));
    // Subleaf 1 of leaf 4 is recorded but subleaf 0 is not, so the lookup must match both numbers
    // and may not fall back to another subleaf.
    EXPECT_EQ(source->Query(4, 0), CpuidRegisters {});
    EXPECT_EQ(source->Query(0x80000000), CpuidRegisters {});
    EXPECT_TRUE(source->CpuidExecutes());
}

TEST(ParseCpuidDump, DumpOfEveryProcessorIsReadForTheFirst)
{
    const std::string text = "CPU 0:\n"
                             "   0x00000000 0x00: eax=0x00000001 ebx=0x00000001 ecx=0x00000001 edx=0x00000001\n"
                             "CPU 1:\n"
                             "   0x00000000 0x00: eax=0x00000002 ebx=0x00000002 ecx=0x00000002 edx=0x00000002\n";
    std::string error;
    std::optional<CRecordedCpuidSource> source = ParseCpuidDump(text, error);
    ASSERT_TRUE(source) << error;
    // Both processors record leaf 0, so a parser that let later sections overwrite earlier ones
    // would return 2 here.
    EXPECT_EQ(source->Query(0).eax, 1u);
}

TEST(ParseCpuidDump, WhatIsNotSuchADumpIsAnErrorThatSaysWhere)
{
    const std::string kLeaf0 = "   0x00000000 0x00: eax=0x00000001 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n";
    struct Case {
        std::string text;
        std::string where;
    };
    // Each malformed leaf breaks one rule: a register is missing, 0x100000000 needs 33 bits, EDX
    // stands before ECX, text follows the last register, or the leaf number lacks its 0x. The
    // binary case passes its length of 8, five bytes of heading and three more, because a plain C
    // string would end at the NUL.
    const Case cases[] = {
        { "", "" },
        { "\n\n", "" },
        { "CPU:\n", "" },
        { "hello\n", "line 1" },
        { kLeaf0, "line 1" }, // no "CPU:" line first
        { "CPU:\n" + kLeaf0 + "   0x00000001 0x00: eax=0x00000662 ebx=0x0\n", "line 3" },
        { "CPU:\n" + kLeaf0 + "   0x00000001 0x00: eax=0x100000000 ebx=0x0 ecx=0x0 edx=0x0\n", "line 3" },
        { "CPU:\n" + kLeaf0 + "   0x00000001 0x00: eax=0x1 ebx=0x0 edx=0x0 ecx=0x0\n", "line 3" },
        { "CPU:\n" + kLeaf0 + "   0x00000001 0x00: eax=0x1 ebx=0x0 ecx=0x0 edx=0x0 more\n", "line 3" },
        { "CPU:\n" + kLeaf0 + "   00000001 0x00: eax=0x1 ebx=0x0 ecx=0x0 edx=0x0\n", "line 3" },
        { "CPU:\n" + kLeaf0 + kLeaf0, "line 3" }, // the same leaf twice
        { "CPU: 0\n" + kLeaf0, "line 1" },
        { "eax=0x1 ebx=0x2\n", "line 1" },
        { std::string("CPU:\n\0\x01\x02", 8), "line 2" },
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseCpuidDump(c.text, error)) << c.text;
        EXPECT_FALSE(error.empty()) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }
}

TEST(ReadCpuidDump, FileErrorsNameTheFile)
{
    std::string error;
    // The path is built by plain joining, which works because TempDir ends with a separator.
    const std::string missing = ::testing::TempDir() + "no-such-dump.txt";
    EXPECT_FALSE(ReadCpuidDump(missing, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    const std::string notADump = ::testing::TempDir() + "not-a-dump.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before ReadCpuidDump opens it. A named stream could still hold the text in its buffer.
    std::ofstream(notADump) << "processor\t: 0\nvendor_id\t: GenuineIntel\n";
    EXPECT_FALSE(ReadCpuidDump(notADump, error));
    EXPECT_NE(error.find(notADump), std::string::npos) << error;
    // The parser's line number must survive beside the file name, so the message says both which
    // file and where in it.
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;

    // Only a regular file is read: a folder, a device that never ends, a FIFO without a writer.
    const std::string fifo = ::testing::TempDir() + "dump-fifo.txt";
    // A FIFO left by an interrupted run would make mkfifo fail because the name exists.
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The kind of file has to be settled before any blocking open or read: a plain open of the
    // FIFO would wait for a writer, and reading /dev/zero to its end would never finish.
    for (const std::string& path : { ::testing::TempDir(), std::string("/dev/zero"), fifo }) {
        error.clear();
        EXPECT_FALSE(ReadCpuidDump(path, error));
        EXPECT_EQ(error, path + ": not a regular file");
    }
    std::remove(fifo.c_str());
}

// The expected identification of each recorded dump. Where a dump's own description differs
// for a processor the naming tables cover (the C3 is a Nehemiah core reporting a 64 KB L2, which
// the tables name Samuel 2), the tables' answer is expected.
struct DumpExpectation {
    const char* file;
    const char* vendor;
    std::uint32_t maxLeaf;
    // These are the separate fields of the signature, not the combined numbers. The Ryzen row has
    // extended family 8 and family 15, which together make family 23, and the Skylake row has
    // extended model 5 and model 14, which make model 0x5E.
    int familyEx, modelEx, type, family, model, stepping;
    std::uint32_t features;
    int brandId, logicalCount;
    std::uint32_t maxExtLeaf, extFeatures;
    const char* brand;
    std::uint32_t powerFlags;
    const char* maker;
    const char* name;
    const char* code;
    // Sizes are in KB except the trace cache, which counts thousands of micro-ops. Zero means that
    // none was found: the Pentium 4 row has no L1 code cache but a trace cache of 12 with 8 ways.
    int l1dKB, l1dWays, l1iKB, l1iWays, traceK, traceWays, l2KB, l2Ways, l3KB, l3Ways;
};

// The rows are filled by position, so a field added in the middle of the struct shifts the later
// numbers, often without a compile error. Change the struct and all rows together.
const DumpExpectation kDumps[] = {
    { "intel-pentium3-coppermine.txt", "GenuineIntel", 3, 0, 0, 0, 6, 8, 3, 0x0387fbff, 2, 0, 0, 0, "", 0, "Intel",
        "Pentium III", "Coppermine", 16, 4, 16, 4, 0, 0, 256, 8, 0, 0 },
    { "amd-athlon-xp-palomino.txt", "AuthenticAMD", 1, 0, 0, 0, 6, 6, 2, 0x0383f9ff, 0, 0, 0x80000008, 0xc1c3f9ff,
        "Athlon XP (Palomin\xEF\xBF\xBD?00+", 1, "AMD", "Athlon XP", "Palomino", 64, 2, 64, 2, 0, 0, 256, 16, 0, 0 },
    { "intel-pentium4-northwood.txt", "GenuineIntel", 2, 0, 0, 0, 15, 2, 7, 0xbfebfbff, 9, 1, 0x80000004, 0,
        "Intel(R) Pentium(R) 4 CPU 2.40GHz", 0, "Intel", "Pentium 4", "Northwood", 8, 4, 0, 0, 12, 8, 512, 8, 0, 0 },
    { "via-c3-nehemiah.txt", "CentaurHauls", 1, 0, 0, 0, 6, 9, 8, 0x0381b93f, 0, 0, 0x80000006, 0, "VIA Nehemiah", 0,
        "VIA", "C3", "Samuel2", 64, 4, 64, 4, 0, 0, 64, 16, 0, 0 },
    // Outside the tables: the maker only, caches from the deterministic leaves where decoding
    // found none. Leaf 0x80000006's L2 (8-way by its code) is kept over leaf 4's.
    { "intel-core-skylake.txt", "GenuineIntel", 0x16, 0, 5, 0, 6, 14, 3, 0xbfebfbff, 0, 16, 0x80000008, 0x2c100000,
        "Intel(R) Core(TM) i5-6400T CPU @ 2.20GHz", 0x100, "Intel", "", "", 32, 8, 32, 8, 0, 0, 256, 8, 6144, 12 },
    { "amd-ryzen-zen-summit-ridge.txt", "AuthenticAMD", 0xd, 8, 0, 0, 15, 1, 1, 0x178bfbff, 0, 16, 0x8000001f,
        0x2fd3fbff, "AMD Ryzen 7 1700X Eight-Core Processor", 0x6599, "AMD", "", "", 32, 8, 64, 4, 0, 0, 512, 8, 8192,
        16 },
    { "xeon-kvm-36mb-l3.txt", "GenuineIntel", 0x16, 0, 5, 0, 6, 5, 4, 0x1f8bfbff, 0, 16, 0x80000008, 0x2c100800,
        "Intel(R) Xeon(R) Processor @ 2.00GHz", 0x100, "Intel", "", "", 32, 8, 32, 8, 0, 0, 256, 8, 36608, 11 },
    // Leaf 0x80000006 gives the L2 size with way code 7, "see leaf 4"; leaf 4 gives its 16 ways.
    { "xeon-kvm-large-l3.txt", "GenuineIntel", 0x24, 0, 10, 0, 6, 7, 1, 0x1f8bfbff, 0, 16, 0x80000008, 0x2c100800,
        "Intel(R) Xeon(R) Processor", 0x100, "Intel", "", "", 48, 12, 64, 16, 0, 0, 2048, 16, 491520, 16 },
};

TEST(RecordedDumps, EachIsIdentifiedAsExpected)
{
    for (const DumpExpectation& e : kDumps) {
        SCOPED_TRACE(e.file);
        std::string error;
        std::optional<CRecordedCpuidSource> source = ReadCpuidDump(TestDataPath(e.file), error);
        // A dump that cannot be read ends the whole test, so later rows go unchecked, while a
        // wrong field below only fails its own line.
        ASSERT_TRUE(source) << error;
        const CSystemInfo info = IdentifyProcessorOf(*source);

        EXPECT_EQ(info.m_strVendor, e.vendor);
        EXPECT_EQ(info.m_dwMaxLeaf, e.maxLeaf);
        EXPECT_EQ(info.m_nFamilyEx, e.familyEx);
        EXPECT_EQ(info.m_nModelEx, e.modelEx);
        EXPECT_EQ(info.m_nType, e.type);
        EXPECT_EQ(info.m_nFamily, e.family);
        EXPECT_EQ(info.m_nModel, e.model);
        EXPECT_EQ(info.m_nStepping, e.stepping);
        EXPECT_EQ(info.m_dwFeatures, e.features);
        EXPECT_EQ(info.m_nBrandId, e.brandId);
        EXPECT_EQ(info.m_nLogicalCount, e.logicalCount);
        EXPECT_EQ(info.m_dwMaxExtLeaf, e.maxExtLeaf);
        EXPECT_EQ(info.m_dwExtFeatures, e.extFeatures);
        EXPECT_EQ(info.m_strBrand, e.brand);
        EXPECT_EQ(info.m_dwPowerFlags, e.powerFlags);
        // The maker is a separate result from the vendor text: "CentaurHauls" becomes "VIA". It is
        // filled even where the name and code name stay empty.
        EXPECT_EQ(info.m_strMaker, e.maker);
        EXPECT_EQ(info.m_strName, e.name);
        EXPECT_EQ(info.m_strCodeName, e.code);
        EXPECT_EQ(info.m_nL1DataKB, e.l1dKB);
        EXPECT_EQ(info.m_nL1DataWays, e.l1dWays);
        EXPECT_EQ(info.m_nL1CodeKB, e.l1iKB);
        EXPECT_EQ(info.m_nL1CodeWays, e.l1iWays);
        EXPECT_EQ(info.m_nTraceKuops, e.traceK);
        EXPECT_EQ(info.m_nTraceWays, e.traceWays);
        EXPECT_EQ(info.m_nL2KB, e.l2KB);
        EXPECT_EQ(info.m_nL2Ways, e.l2Ways);
        EXPECT_EQ(info.m_nL3KB, e.l3KB);
        EXPECT_EQ(info.m_nL3Ways, e.l3Ways);
        // No row gets a multiplier from identification, so the field keeps an exact zero and needs
        // no tolerance.
        EXPECT_EQ(info.m_fMultiplier, 0.0f);
    }
}

} // namespace
} // namespace ravelin
