/*
 * Checks DetectHypervisor against recorded CPUID dumps and hand-built leaves, looking at the
 * presence flag and the vendor text. The source counts queries per leaf, so the tests can also
 * assert that a leaf was not asked for.
 */
#include "cpu/hypervisor.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "cpu/cpuid_dump.h"

namespace ravelin {
namespace {

CRecordedCpuidSource Dump(const std::string& name)
{
    const char* root = std::getenv("RAVELIN_TEST_DATA");
    std::string error;
    std::optional<CRecordedCpuidSource> source
        = ReadCpuidDump(std::string(root ? root : "tests/data") + "/cpuid/" + name, error);
    EXPECT_TRUE(source) << error;
    // EXPECT_TRUE does not end the test, so a dump that failed to load is reported and an empty
    // source takes its place.
    return source.value_or(CRecordedCpuidSource {});
}

TEST(HypervisorTest, RecordedMachines)
{
    struct Case {
        const char* dump;
        int bPresent;
        const char* vendor;
    };
    for (const Case& c : { Case { "xeon-kvm-36mb-l3.txt", 1, "KVMKVMKVM" },
             Case { "xeon-kvm-large-l3.txt", 1, "KVMKVMKVM" }, Case { "intel-core-skylake.txt", 0, "" },
             Case { "amd-ryzen-zen-summit-ridge.txt", 0, "" }, Case { "intel-pentium3-coppermine.txt", 0, "" } }) {
        CRecordedCpuidSource cpuid = Dump(c.dump);
        const HypervisorInfo info = DetectHypervisor(cpuid);
        EXPECT_EQ(info.bPresent, c.bPresent) << c.dump;
        EXPECT_EQ(info.strVendor, c.vendor) << c.dump;
        if (!c.bPresent) {
            EXPECT_EQ(cpuid.QueryCount(0x40000000), 0) << c.dump << ": on bare metal that leaf is not the hypervisor's";
        }
    }
}

TEST(HypervisorTest, VendorTextIsTwelveBytesCutAtTheFirstNul)
{
    CRecordedCpuidSource cpuid;
    // The values are EAX, EBX, ECX and EDX. EAX of leaf 0 is the highest basic leaf, here 1, and
    // bit 31 of ECX in leaf 1 is the hypervisor flag.
    cpuid.SetLeaf(0, { 1, 0, 0, 0 });
    cpuid.SetLeaf(1, { 0, 0, 0x80000000u, 0 });
    // "Microsoft Hv" fills all twelve bytes.
    cpuid.SetLeaf(0x40000000, { 0x40000006, 0x7263694d, 0x666f736f, 0x76482074 });
    // Each register holds its first character in the lowest byte: 0x7263694d is the bytes 4d 69 63
    // 72, "Micr".
    EXPECT_EQ(DetectHypervisor(cpuid).strVendor, "Microsoft Hv");

    // A hypervisor that flags itself but leaves the vendor leaf empty.
    cpuid.SetLeaf(0x40000000, {});
    const HypervisorInfo unnamed = DetectHypervisor(cpuid);
    EXPECT_EQ(unnamed.bPresent, 1);
    EXPECT_EQ(unnamed.strVendor, "");
}

TEST(HypervisorTest, NothingWithoutCpuidOrLeafOne)
{
    CRecordedCpuidSource withoutCpuid;
    withoutCpuid.m_bCpuidExecutes = false;
    withoutCpuid.SetLeaf(1, { 0, 0, 0x80000000u, 0 });
    EXPECT_EQ(DetectHypervisor(withoutCpuid).bPresent, 0);
    // The flag is set in leaf 1, so it is the missing CPUID instruction that must stop detection,
    // before that leaf is queried.
    EXPECT_EQ(withoutCpuid.QueryCount(1), 0);

    CRecordedCpuidSource onlyLeafZero;
    onlyLeafZero.SetLeaf(1, { 0, 0, 0x80000000u, 0 });
    EXPECT_EQ(DetectHypervisor(onlyLeafZero).bPresent, 0) << "leaf 0 says leaf 1 does not exist";
}

} // namespace
} // namespace ravelin
