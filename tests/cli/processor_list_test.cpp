/*
 * Checks how command-line text becomes a list of processor counts, with one table of accepted
 * texts and one of refused texts.
 */
#include "cli/processor_list.h"

#include <gtest/gtest.h>

namespace ravelin {
namespace {

// Whether a count exists on this machine is the front end's to say.
TEST(ProcessorListTest, CountsListsAndRanges)
{
    struct Case {
        const char* text;
        std::vector<int> counts;
    };
    // The order given is kept, not sorted: "8,1" yields 8, 1. A range may hold a single count, as
    // "3-3" does.
    for (const Case& c : { Case { "4", { 4 } }, Case { "1,2,4,8", { 1, 2, 4, 8 } }, Case { "1-4", { 1, 2, 3, 4 } },
             Case { "3-3", { 3 } }, Case { "1-3,8,12-13", { 1, 2, 3, 8, 12, 13 } }, Case { "8,1", { 8, 1 } },
             Case { "100000", { 100000 } } }) {
        const std::optional<std::vector<int>> counts = ParseProcessorList(c.text);
        ASSERT_TRUE(counts) << c.text;
        EXPECT_EQ(*counts, c.counts) << c.text;
    }
}

TEST(ProcessorListTest, WhatIsNoProcessorList)
{
    // A count named twice is refused even when the repeat hides inside a range, as 3 does in
    // "1-4,3".
    for (const char* text : { "", "0", "-1", "two", "1,", ",1", "1,,2", "4-1", "1-", "-4", "1-2-3", "1.5", " 2", "2,2",
             "1-4,3", "0-3", "1-65537", "99999999999" })
        EXPECT_FALSE(ParseProcessorList(text)) << "'" << text << "'";
}

} // namespace
} // namespace ravelin
