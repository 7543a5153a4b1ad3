#pragma once
#include <string>

#include "platform/system_facts.h"

namespace ravelin {

// The operating system as the report names it: "Windows 98 SE" with "4.10.2222A", or the
// distribution's name with the kernel release.
struct OsTexts {
    std::string strOS;
    std::string strVersion;
};

OsTexts DescribeOperatingSystem(const OsVersionRecord& record);

} // namespace ravelin
