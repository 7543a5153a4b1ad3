/*
 * Runs the console program on recorded processor dumps and compares its whole standard output with
 * the expected text. Dump builds the path of a recording in the test data folder, and CliRunner
 * supplies the exit code and both output streams. The second test covers input that must be
 * refused with exit code 2.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "cli/cli_runner.h"

namespace ravelin {
namespace {

using testing::CliRunner;

std::string Dump(const std::string& name)
{
    // RAVELIN_TEST_DATA must be set: a null result from getenv cannot become a string.
    return std::string(std::getenv("RAVELIN_TEST_DATA")) + "/cpuid/" + name + ".txt";
}

TEST(CliCpuidDump, PrintsTheProcessorLinesOfARecordedDump)
{
    CliRunner cli;
    struct Case {
        const char* dump;
        const char* expected;
    };
    // The clock shows as "?" in each case. The first processor has no name line of its own below
    // the vendor, unlike the other two. The third checks a large cache size: 491520KB is 480 MB.
    const Case cases[] = {
        { "intel-pentium3-coppermine",
            "[CPU] Intel Pentium III (Coppermine) / ? MHz\n GenuineIntel\n 0/0/0/6/8/3\n"
            " FPU TSC MSR CMOV MMX MMXE SSE\n L1CodeCache  16KB, 4Way\n L1DataCache  16KB, 4Way\n"
            " L2Cache      256KB, 8Way\n" },
        { "intel-core-skylake",
            "[CPU] Intel(R) Core(TM) i5-6400T CPU @ 2.20GHz / ? MHz\n GenuineIntel\n"
            " Intel(R) Core(TM) i5-6400T CPU @ 2.20GHz\n 0/5/0/6/14/3\n FPU TSC MSR CMOV MMX MMXE SSE SSE2 HT(16)\n"
            " L1CodeCache  32KB, 8Way\n L1DataCache  32KB, 8Way\n L2Cache      256KB, 8Way\n"
            " L3Cache      6144KB, 12Way\n" },
        { "xeon-kvm-large-l3",
            "[CPU] Intel(R) Xeon(R) Processor / ? MHz\n GenuineIntel\n Intel(R) Xeon(R) Processor\n 0/10/0/6/7/1\n"
            " FPU TSC MSR CMOV MMX MMXE SSE SSE2 HT(16)\n L1CodeCache  64KB, 16Way\n L1DataCache  48KB, 12Way\n"
            " L2Cache      2048KB, 16Way\n L3Cache      491520KB, 16Way\n" },
    };
    for (const Case& c : cases) {
        const CliRunner::Result result = cli.Run({ "--cpuid-dump", Dump(c.dump) });
        EXPECT_EQ(result.exitCode, 0) << c.dump << result.err;
        EXPECT_EQ(result.out, c.expected) << c.dump;
    }
}

TEST(CliCpuidDump, AFileThatIsNoDumpIsRefused)
{
    CliRunner cli;
    const std::string notADump = (cli.WorkDir() / "notes.txt").string();
    std::ofstream(notADump) << "hello\n";
    // One path exists with the wrong content, the other does not exist. Both must give the same
    // exit code, no output and a message that names the path.
    for (const std::string& path : { notADump, (cli.WorkDir() / "missing.txt").string() }) {
        const CliRunner::Result result = cli.Run({ "--cpuid-dump", path });
        EXPECT_EQ(result.exitCode, 2) << path;
        EXPECT_EQ(result.out, "") << path;
        EXPECT_NE(result.err.find(path), std::string::npos) << result.err;
    }
    // The dump itself is a good one here, so the refusal comes from combining it with --all.
    const CliRunner::Result combined = cli.Run({ "--cpuid-dump", Dump("intel-core-skylake"), "--all" });
    EXPECT_EQ(combined.exitCode, 2);
}

} // namespace
} // namespace ravelin
