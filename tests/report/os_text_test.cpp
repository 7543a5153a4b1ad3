/*
 * Checks the texts made from an operating system record: a name and a version. Records are filled
 * by hand, so the Windows branches run on any machine, and the Linux cases cover the
 * distribution's name, its fallback and how that name is taken out of os-release text.
 */
#include "report/os_text.h"

#include <gtest/gtest.h>

namespace ravelin {
namespace {

// Fills the fields that the Windows branches are tested with; the Linux fields keep their
// defaults.
OsVersionRecord Windows(int platform, unsigned major, unsigned minor, unsigned build, const char* servicePack)
{
    OsVersionRecord record;
    record.nPlatformId = platform;
    record.dwMajorVersion = major;
    record.dwMinorVersion = minor;
    record.dwBuildNumber = build;
    record.strServicePack = servicePack;
    return record;
}

TEST(OsTextTest, WindowsRecords)
{
    struct Case {
        OsVersionRecord record;
        const char* os;
        const char* version;
    };
    // On the 9x line the trimmed service pack text joins the version, as in 4.10.2222A, and helps
    // choose the name; an unexpected letter leaves plain "Windows". On NT it joins the name
    // instead. The neighbouring builds 2195 and 2196 mark the border between 2000 and XP. In
    // 0x040A08AE the low word 0x08AE is 2222. An unknown platform drops the service pack text.
    const Case cases[] = {
        { Windows(kPlatformWindows9x, 4, 10, 2222, " A "), "Windows 98 SE", "4.10.2222A" },
        { Windows(kPlatformWindows9x, 4, 10, 1998, ""), "Windows 98", "4.10.1998" },
        { Windows(kPlatformWindows9x, 4, 10, 1998, "x"), "Windows", "4.10.1998x" },
        { Windows(kPlatformWindows9x, 4, 0, 950, "b"), "Windows 95 OSR2", "4.0.950b" },
        { Windows(kPlatformWindows9x, 4, 0, 950, "C"), "Windows 95 OSR2.5", "4.0.950C" },
        { Windows(kPlatformWindows9x, 4, 0, 950, ""), "Windows 95", "4.0.950" },
        { Windows(kPlatformWindows9x, 4, 90, 3000, ""), "Windows ME", "4.90.3000" },
        { Windows(kPlatformWindows9x, 4, 95, 1, ""), "Windows 9x", "4.95.1" },
        { Windows(kPlatformWindows9x, 3, 95, 1, ""), "Windows 3.95", "3.95.1" },
        // The build number's high word carries the version on this line; only the low word counts.
        { Windows(kPlatformWindows9x, 4, 10, 0x040A08AE, " A "), "Windows 98 SE", "4.10.2222A" },
        { Windows(kPlatformWindowsNT, 5, 0, 2195, "Service Pack 2"), "Windows 2000 Service Pack 2", "5.0.2195" },
        { Windows(kPlatformWindowsNT, 5, 0, 2196, ""), "Windows XP", "5.0.2196" },
        { Windows(kPlatformWindowsNT, 5, 1, 2600, "  Service Pack 1  "), "Windows XP Service Pack 1", "5.1.2600" },
        { Windows(kPlatformWindowsNT, 4, 0, 1381, "Service Pack 6"), "Windows NT 4.0 Service Pack 6", "4.0.1381" },
        { Windows(0, 3, 10, 1, "x"), "Windows", "3.10.1" },
    };
    for (const Case& c : cases) {
        const OsTexts texts = DescribeOperatingSystem(c.record);
        EXPECT_EQ(texts.strOS, c.os) << c.os;
        EXPECT_EQ(texts.strVersion, c.version) << c.os;
    }
}

TEST(OsTextTest, LinuxNamesTheDistributionAndTheKernelRelease)
{
    OsVersionRecord record;
    record.nPlatformId = kPlatformLinux;
    record.strRelease = "6.1.0-18-amd64";
    record.strPrettyName = "Debian GNU/Linux 12 (bookworm)";
    OsTexts texts = DescribeOperatingSystem(record);
    EXPECT_EQ(texts.strOS, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(texts.strVersion, "6.1.0-18-amd64");

    // Without a distribution name the text falls back to the plain system name.
    record.strPrettyName.clear();
    EXPECT_EQ(DescribeOperatingSystem(record).strOS, "Linux");
}

TEST(OsTextTest, PrettyNameIsReadFromOsRelease)
{
    EXPECT_EQ(PrettyNameFromOsRelease("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
        "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(PrettyNameFromOsRelease("PRETTY_NAME='Arch Linux'\n"), "Arch Linux");
    EXPECT_EQ(PrettyNameFromOsRelease("PRETTY_NAME=Plain\n"), "Plain");
    // The file holds \"hi\" with backslashes; they are removed along with the outer quotes.
    EXPECT_EQ(PrettyNameFromOsRelease("PRETTY_NAME=\"Say \\\"hi\\\"\"\n"), "Say \"hi\"");
    EXPECT_EQ(PrettyNameFromOsRelease("NAME=Debian\n"), "");
    EXPECT_EQ(PrettyNameFromOsRelease(""), "");
}

} // namespace
} // namespace ravelin
