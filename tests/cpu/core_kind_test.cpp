/*
 * Checks how a core's kind is read from CPUID leaf 0x1A and attached to the processors a process
 * may run on. Fixture text goes through ParseCpuidDumpProcessors, which gives one recorded source
 * per processor number. IsHybridProcessor judges such a source, and DescribeAllowedProcessors
 * joins the places read from a topology folder with a callback that answers leaf 0x1A. The hybrid
 * verdict is passed in as a flag, so the join can be tested with the same fixture both ways. The
 * last test covers the parser's headings and its refusals.
 */
#include "cpu/core_kind.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "cpu/cpuid_dump.h"

namespace ravelin {
namespace {

// Without RAVELIN_TEST_DATA the path is relative, so the tests then find their data only when run
// from the folder that holds tests/data.
std::string Data(const std::string& path)
{
    const char* root = std::getenv("RAVELIN_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/" + path;
}

std::string ReadAll(const std::string& path)
{
    // A file that cannot be opened gives empty text here, not an error. The parser then refuses it
    // as a dump with no leaves, and the caller's ASSERT prints that message.
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(CoreKindTest, Leaf1AGivesTheKindOfCore)
{
    struct Case {
        std::uint32_t eax;
        CoreKind kind;
        const char* name;
    };
    const Case cases[] = {
        { 0x40000001, CoreKind::Performance, "performance" },
        { 0x20000001, CoreKind::Efficiency, "efficiency" },
        { 0x10000000, CoreKind::Other, "other" },
        { 0x00000000, CoreKind::None, "" },
    };
    for (const Case& c : cases) {
        // The kind sits in the top byte of EAX: 0x40 is a performance core and 0x20 an efficiency
        // core, whatever the low bits hold. A nonzero unknown byte such as 0x10 gives Other, while
        // zero means that no kind was reported.
        EXPECT_EQ(CoreKindFromLeaf1A({ c.eax, 0, 0, 0 }), c.kind) << std::hex << c.eax;
        EXPECT_EQ(CoreKindName(c.kind), c.name);
    }
}

TEST(CoreKindTest, OnlyIntelsHybridFlagMakesAHybridPart)
{
    std::string error;
    // The recorded single-processor dumps: none is hybrid, old or new, Intel or not.
    for (const char* dump : { "cpuid/intel-core-skylake.txt", "cpuid/xeon-kvm-large-l3.txt",
             "cpuid/amd-ryzen-zen-summit-ridge.txt", "cpuid/intel-pentium3-coppermine.txt" }) {
        std::optional<CRecordedCpuidSource> source = ReadCpuidDump(Data(dump), error);
        ASSERT_TRUE(source) << error;
        EXPECT_FALSE(IsHybridProcessor(*source)) << dump;
    }
    std::optional<std::map<int, CRecordedCpuidSource>> hybrid
        = ParseCpuidDumpProcessors(ReadAll(Data("topology/hybrid-8p-4e/cpuid.txt")), error);
    ASSERT_TRUE(hybrid) << error;
    EXPECT_TRUE(IsHybridProcessor(hybrid->at(0)));
    // The same flag under another vendor's name means nothing.
    CRecordedCpuidSource amd = hybrid->at(0);
    // The registers are in the order EAX, EBX, ECX, EDX, but the vendor text runs EBX, EDX, ECX:
    // "Auth", "enti", "cAMD". The other leaves of the copy stay as they were, so only the vendor
    // can change the verdict.
    amd.SetLeaf(0, { 0x20, 0x68747541, 0x444d4163, 0x69746e65 });
    EXPECT_FALSE(IsHybridProcessor(amd));
}

// The hybrid fixture is laid out as Intel documents its parts, not recorded from one: 8
// performance cores with two threads each (processors 0-15) and 4 efficiency cores (16-19), each
// processor's leaf 0x1A saying its kind.
TEST(CoreKindTest, EachAllowedProcessorWithItsPlaceAndKind)
{
    std::string error;
    std::optional<std::map<int, CRecordedCpuidSource>> dump
        = ParseCpuidDumpProcessors(ReadAll(Data("topology/hybrid-8p-4e/cpuid.txt")), error);
    ASSERT_TRUE(dump) << error;
    ASSERT_EQ(dump->size(), 20u);
    // A processor absent from the dump gives no value, which differs from a present one whose leaf
    // 0x1A reads as zeros.
    const auto leaf1AOn = [&](int processor) -> std::optional<CpuidRegisters> {
        const auto found = dump->find(processor);
        if (found == dump->end())
            return std::nullopt;
        return found->second.Query(0x1A);
    };
    const std::vector<ProcessorPlace> places
        = ReadProcessorPlaces(Data("topology/hybrid-8p-4e"), { 0, 1, 14, 15, 16, 19 });
    // Threads of one core share the second number and the sibling list: 14 and 15 both have 28 and
    // { 14, 15 }, while 16 stands alone.
    const std::vector<AllowedProcessorRecord> expected = {
        { 0, 0, 0, { 0, 1 }, CoreKind::Performance },
        { 1, 0, 0, { 0, 1 }, CoreKind::Performance },
        { 14, 28, 0, { 14, 15 }, CoreKind::Performance },
        { 15, 28, 0, { 14, 15 }, CoreKind::Performance },
        { 16, 32, 0, { 16 }, CoreKind::Efficiency },
        { 19, 35, 0, { 19 }, CoreKind::Efficiency },
    };
    EXPECT_EQ(DescribeAllowedProcessors(places, true, leaf1AOn), expected);

    // On a part that is not hybrid nobody asks leaf 0x1A, and no kind is given.
    int asked = 0;
    const auto counting = [&](int processor) {
        // The real answer is still passed on, so a wrongly asked leaf would show both in the count
        // and as a kind.
        ++asked;
        return leaf1AOn(processor);
    };
    for (const AllowedProcessorRecord& record : DescribeAllowedProcessors(places, false, counting))
        EXPECT_EQ(record.kind, CoreKind::None) << record.nProcessor;
    EXPECT_EQ(asked, 0);
}

TEST(CoreKindTest, ADumpOfEveryProcessorIsReadByProcessor)
{
    std::string error;
    std::optional<std::map<int, CRecordedCpuidSource>> two = ParseCpuidDumpProcessors(
        "CPU 0:\n   0x00000000 0x00: eax=0x00000001 ebx=0x00000002 ecx=0x00000003 edx=0x00000004\n"
        "CPU 1:\n   0x00000000 0x00: eax=0x00000005 ebx=0x00000002 ecx=0x00000003 edx=0x00000004\n",
        error);
    ASSERT_TRUE(two) << error;
    EXPECT_EQ(two->at(0).Query(0).eax, 1u);
    EXPECT_EQ(two->at(1).Query(0).eax, 5u);

    // A heading without a number files its leaves under processor 0.
    const std::optional<std::map<int, CRecordedCpuidSource>> one = ParseCpuidDumpProcessors(
        "CPU:\n   0x00000000 0x00: eax=0x00000001 ebx=0x00000002 ecx=0x00000003 edx=0x00000004\n", error);
    ASSERT_TRUE(one) << error;
    EXPECT_EQ(one->size(), 1u);
    EXPECT_TRUE(one->contains(0));

    struct Case {
        const char* text;
        const char* error;
    };
    const Case refused[] = {
        { "", "not a CPUID dump (no leaves)" },
        { "garbage\n", "not a CPUID dump (the raw output of `cpuid -r` starts with a \"CPU\" line)" },
        { "CPU 3:\n   0x00000000 0x00: eax=0x1 ebx=0x2 ecx=0x3 edx=0x4\nCPU 3:\n"
          "   0x00000000 0x00: eax=0x1 ebx=0x2 ecx=0x3 edx=0x4\n",
            "processor 3 appears twice" },
        { "CPU 1:\n   not a leaf\n", "processor 1: line 2: not a CPUID leaf of `cpuid -1 -r` output" },
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(ParseCpuidDumpProcessors(c.text, error)) << c.text;
        // The same string serves all refusals, so the exact comparison also shows that each
        // failure replaces the previous message.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

} // namespace
} // namespace ravelin
