/*
 * Drives ReplaceFileProblem, ReplaceFile and IsSameFile against real entries in a scratch folder.
 * A target is first put to ReplaceFileProblem and then to ReplaceFile, and the two must agree:
 * nullopt for success, a text for a refusal. The outcome is then read back from the file system,
 * so a link, a device or a folder is judged by what is there afterwards.
 */
#include "platform/replaced_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/scratch_folder.h"

namespace ravelin {
namespace {

std::string Read(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ReplacedFileTest, ALinkIsReplacedAtItsTargetAndStaysALink)
{
    const testing::ScratchFolder folder("ravelin_replaced_");
    const std::filesystem::path target = folder.Path() / "target.json";
    const std::filesystem::path link = folder.Path() / "link.json";
    // The unnamed stream closes at the end of the statement, so the old text is on disk before the
    // link is made.
    std::ofstream(target) << "old";
    std::filesystem::create_symlink(target, link);
    EXPECT_EQ(ReplaceFileProblem(link.string()), std::nullopt);
    EXPECT_EQ(ReplaceFile(link.string(), "new"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Read(target), "new");
}

TEST(ReplacedFileTest, WhatIsNotARegularFileIsWrittenInPlaceAndAFolderIsRefused)
{
    const testing::ScratchFolder folder("ravelin_replaced_");
    EXPECT_EQ(ReplaceFileProblem("/dev/null"), std::nullopt);
    EXPECT_EQ(ReplaceFile("/dev/null", "text"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    EXPECT_NE(ReplaceFileProblem(folder.Path().string()), std::nullopt);
    EXPECT_NE(ReplaceFile(folder.Path().string(), "text"), std::nullopt);
    const std::string missing = (folder.Path() / "missing" / "file").string();
    EXPECT_EQ(ReplaceFileProblem(missing), std::string("No such file or directory"));
    EXPECT_NE(ReplaceFile(missing, "text"), std::nullopt);
    // Still empty: the refused calls left neither a temporary file nor the missing parent folder
    // behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(ReplacedFileTest, SameFileByPlaceForNewFilesAndByIdentityForExistingOnes)
{
    const testing::ScratchFolder folder("ravelin_replaced_");
    const std::string a = (folder.Path() / "a").string();
    const std::string dotted = (folder.Path() / "." / "a").string();
    // Neither path exists yet, so the answer has to come from the paths themselves.
    EXPECT_TRUE(IsSameFile(a, dotted));
    EXPECT_FALSE(IsSameFile(a, (folder.Path() / "b").string()));
    std::ofstream(a) << "x";
    std::filesystem::create_hard_link(a, folder.Path() / "hard");
    EXPECT_TRUE(IsSameFile(a, (folder.Path() / "hard").string()));
}

} // namespace
} // namespace ravelin
