/*
 * Checks the processor list format, the reading of topology trees and the thread affinity calls.
 * The list and tree cases use literal text and recorded fixtures, so their expected values do not
 * depend on the machine. The affinity and cpuid tests run on the real processors and take the set
 * allowed at their start as the reference, comparing it again afterwards to show that the calling
 * thread kept it.
 */
#include "platform/processor_affinity.h"

#include <cstdlib>
#include <set>
#include <thread>

#include <gtest/gtest.h>

namespace ravelin {
namespace {

std::string TopologyFixture(const std::string& name)
{
    // Without the variable the path is relative, so the tests must then run from a directory that
    // holds tests/data.
    const char* root = std::getenv("RAVELIN_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/topology/" + name;
}

TEST(ProcessorAffinityTest, TheKernelsListFormatBothWays)
{
    struct Case {
        const char* text;
        std::optional<std::vector<int>> processors;
        const char* formatted;
    };
    // Parsing sorts and drops duplicates, and formatting writes a range only for runs of three or
    // more: 0-1,4,6-7 comes back as 0,1,4,6,7, while 8,2-4 becomes 2-4,8. Empty text is a valid
    // empty list, but one bad item refuses the whole text.
    const Case cases[] = {
        { "0\n", std::vector<int> { 0 }, "0" },
        { "0-3", std::vector<int> { 0, 1, 2, 3 }, "0-3" },
        { "0-1,4,6-7", std::vector<int> { 0, 1, 4, 6, 7 }, "0,1,4,6,7" },
        { "8,2-4", std::vector<int> { 2, 3, 4, 8 }, "2-4,8" },
        { "3,3,1", std::vector<int> { 1, 3 }, "1,3" },
        { "", std::vector<int> {}, "" },
        { "3-1", std::nullopt, "" },
        { "-1", std::nullopt, "" },
        { "0,,1", std::nullopt, "" },
        { "a", std::nullopt, "" },
        { "0-99999", std::nullopt, "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseKernelProcessorList(c.text), c.processors) << c.text;
        if (c.processors) {
            EXPECT_EQ(FormatKernelProcessorList(*c.processors), c.formatted) << c.text;
        }
    }
}

// Recorded from this project's build machine (15 processors under KVM, one thread per core) and
// laid out as an Intel part with 8 two-thread performance cores and 4 efficiency cores.
TEST(ProcessorAffinityTest, PlacesFromRecordedTopologyTrees)
{
    const std::vector<ProcessorPlace> guest = ReadProcessorPlaces(TopologyFixture("xeon-kvm-15"), { 0, 7, 14 });
    ASSERT_EQ(guest.size(), 3u);
    for (const ProcessorPlace& place : guest) {
        EXPECT_EQ(place.nCore, place.nProcessor);
        EXPECT_EQ(place.nPackage, 0);
        EXPECT_EQ(place.siblings, std::vector<int> { place.nProcessor });
    }
    EXPECT_EQ(OnlineProcessors(TopologyFixture("xeon-kvm-15")).size(), 15u);

    const std::vector<ProcessorPlace> hybrid = ReadProcessorPlaces(TopologyFixture("hybrid-8p-4e"), { 2, 3, 17 });
    ASSERT_EQ(hybrid.size(), 3u);
    // Core ids need not follow processor numbers: 2 and 3 share core 4, and 17 is alone on core
    // 33.
    EXPECT_EQ(hybrid[0].nCore, 4);
    EXPECT_EQ(hybrid[1].nCore, 4) << "two threads of one core";
    EXPECT_EQ(hybrid[0].siblings, (std::vector<int> { 2, 3 }));
    EXPECT_EQ(hybrid[2].nCore, 33);
    EXPECT_EQ(hybrid[2].siblings, std::vector<int> { 17 });

    // A processor the tree does not have: nothing known about it.
    const std::vector<ProcessorPlace> missing = ReadProcessorPlaces(TopologyFixture("xeon-kvm-15"), { 40 });
    // The unknown processor still gets an entry, so the result has one place for the one number
    // requested.
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].nCore, -1);
    EXPECT_EQ(missing[0].nPackage, -1);
    EXPECT_TRUE(missing[0].siblings.empty());
}

// The real sched_getaffinity and sched_setaffinity, on a thread of the test's own so that the
// rest of the process keeps its processors.
TEST(ProcessorAffinityTest, ARestrictionHoldsForTheThreadAndTheThreadsItStarts)
{
    const std::vector<int> allowed = AllowedProcessors();
    ASSERT_FALSE(allowed.empty());
    EXPECT_LE(allowed.size(), OnlineProcessors().size());
    std::vector<int> inside;
    std::vector<int> inherited;
    std::string error;
    bool restricted = false;
    std::thread worker([&] {
        // The worker writes the captured variables without a lock; they may be read only after the
        // join.
        restricted = RestrictToProcessors({ allowed.back() }, error);
        inside = AllowedProcessors();
        // Started after the restriction, because a new thread takes the mask its creator has at
        // that moment.
        std::thread child([&] { inherited = AllowedProcessors(); });
        child.join();
    });
    worker.join();
    ASSERT_TRUE(restricted) << error;
    EXPECT_EQ(inside, std::vector<int> { allowed.back() });
    EXPECT_EQ(inherited, std::vector<int> { allowed.back() });
    EXPECT_EQ(AllowedProcessors(), allowed) << "other threads keep theirs";

    // Runs on its own thread too, so that a restriction accepted by mistake would not narrow the
    // test's thread.
    std::thread refused([&] { restricted = RestrictToProcessors({ 9000 }, error); });
    refused.join();
    EXPECT_FALSE(restricted);
    EXPECT_EQ(error, "processor 9000 does not exist");
}

TEST(ProcessorAffinityTest, CpuidOnEachProcessorSeesThatProcessor)
{
    const std::vector<int> allowed = AllowedProcessors();
    std::set<std::uint32_t> apicIds;
    for (const int processor : allowed) {
        const std::optional<CpuidRegisters> leaf1 = QueryCpuidOnProcessor(processor, 1);
        ASSERT_TRUE(leaf1) << processor;
        apicIds.insert(leaf1->ebx >> 24); // the initial APIC id: one per logical processor
    }
    // Queries answered by the same processor would repeat an id and shrink the set, so equal sizes
    // show that each ran where it was sent.
    EXPECT_EQ(apicIds.size(), allowed.size());
    EXPECT_EQ(AllowedProcessors(), allowed) << "the affinity is given back";
    EXPECT_FALSE(QueryCpuidOnProcessor(-1, 1));
}

} // namespace
} // namespace ravelin
