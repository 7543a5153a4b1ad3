#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/recorded_cpuid_source.h"

namespace ravelin {

// The raw dump that `cpuid -1 -r` prints: a "CPU:" line, then one line per leaf and subleaf,
//    0x00000000 0x00: eax=0x0000000d ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69
// A dump of several processors ("CPU 0:", "CPU 1:", ...) is read for its first one. On failure
// these return nothing and set the error to one line saying why.
std::optional<CRecordedCpuidSource> ParseCpuidDump(std::string_view text, std::string& error);
std::optional<CRecordedCpuidSource> ReadCpuidDump(const std::string& path, std::string& error);

// Every processor of a dump of all of them (`cpuid -r`), by the number of its "CPU N:" line; a
// dump of one ("CPU:") gives processor 0. Per-processor leaves such as 0x1A differ between them.
std::optional<std::map<int, CRecordedCpuidSource>> ParseCpuidDumpProcessors(std::string_view text, std::string& error);

} // namespace ravelin
