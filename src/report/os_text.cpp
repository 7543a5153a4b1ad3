/*
 * Turns a version record into a system name and a version string. DescribeOperatingSystem finishes
 * a Linux record itself. For Windows it first sets the number and the word "Windows", and then one
 * of two helpers appends to them, so that order must stay.
 */
#include "report/os_text.h"

#include <algorithm>
#include <cctype>

#include "text/format_text.h"

namespace ravelin {
namespace {

// base() turns the reverse iterator into the position just past the last non-blank. For blank text
// first is the end and last the beginning, so the comparison fails and the result is empty.
std::string Trim(const std::string& text)
{
    const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

// The sizes are compared first because std::equal gets no end for the second range. The casts keep
// negative char values away from tolower.
bool EqualsIgnoringCase(const std::string& text, const char* other)
{
    const std::string b(other);
    return text.size() == b.size() && std::equal(text.begin(), text.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The minor version picks the name by range: below 10 is 95, 10 to 89 is the 98 family, exactly 90
// is ME and above that 9x.
void DescribeWindows9x(const OsVersionRecord& record, OsTexts& texts)
{
    const std::string servicePack = Trim(record.strServicePack);
    if (record.dwMajorVersion != 4) {
        texts.strOS += FormatText(" %u.%u", record.dwMajorVersion, record.dwMinorVersion);
    } else if (record.dwMinorVersion < 10) {
        texts.strOS += " 95";
        if (EqualsIgnoringCase(servicePack, "A"))
            texts.strOS += " OSR1";
        else if (EqualsIgnoringCase(servicePack, "B"))
            texts.strOS += " OSR2";
        else if (EqualsIgnoringCase(servicePack, "C"))
            texts.strOS += " OSR2.5";
    } else if (record.dwMinorVersion < 90) {
        if (servicePack.empty())
            texts.strOS += " 98";
        else if (EqualsIgnoringCase(servicePack, "A"))
            texts.strOS += " 98 SE";
    } else if (record.dwMinorVersion == 90) {
        texts.strOS += " ME";
    } else {
        texts.strOS += " 9x";
    }
    // On this line the service-pack letter belongs to the version number.
    texts.strVersion += servicePack;
}

// Here the service pack goes to the name, not the version: 4.0 with "Service Pack 6" gives
// "Windows NT 4.0 Service Pack 6".
void DescribeWindowsNT(const OsVersionRecord& record, OsTexts& texts)
{
    if (record.dwMajorVersion == 5)
        texts.strOS += record.dwMinorVersion == 0 && record.dwBuildNumber == 2195 ? " 2000" : " XP";
    else
        texts.strOS += FormatText(" NT %u.%u", record.dwMajorVersion, record.dwMinorVersion);
    const std::string servicePack = Trim(record.strServicePack);
    if (!servicePack.empty())
        texts.strOS += " " + servicePack;
}

} // namespace

OsTexts DescribeOperatingSystem(const OsVersionRecord& record)
{
    OsTexts texts;
    if (record.nPlatformId == kPlatformLinux) {
        // A system without a pretty name is still called "Linux".
        texts.strOS = record.strPrettyName.empty() ? std::string("Linux") : record.strPrettyName;
        texts.strVersion = record.strRelease;
        return texts;
    }
    // Only the low 16 bits of the build are printed, since Windows 9x keeps the version in the
    // upper half: 0x040A08AE gives 2222.
    texts.strVersion = FormatText("%d.%d.%d", static_cast<int>(record.dwMajorVersion),
        static_cast<int>(record.dwMinorVersion), static_cast<int>(record.dwBuildNumber & 0xFFFF));
    texts.strOS = "Windows";
    if (record.nPlatformId == kPlatformWindowsNT)
        DescribeWindowsNT(record, texts);
    else if (record.nPlatformId == kPlatformWindows9x)
        DescribeWindows9x(record, texts);
    return texts;
}

} // namespace ravelin
