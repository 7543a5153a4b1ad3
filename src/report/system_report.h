#pragma once
#include <cstdint>
#include <string>

#include "bench/run_settings.h"
#include "cpu/system_info.h"
#include "encoder/library_identity.h"
#include "platform/system_facts.h"
#include "report/processor_report.h"

namespace ravelin {

// Everything the system report reads: facts only, so building it never calls the library.
struct SystemReportSources {
    const CSystemInfo& sysInfo;
    const MeasuredFigures& figures;
    const ProcessorChecks& checks;
    const LibraryIdentity& library;
    ISystemFacts& facts;
};

// The report and the system-information texts that go with it.
struct SystemReport {
    std::string strText; // the report's lines, each but the last ending in "\r\n"
    std::string strOS;
    std::string strCpu;
    std::string strClock;
    int nCpuCount = 0; // the processors the system reports
    std::string strUnits; // the library's units as the report names them
    std::string strDllVersion; // the library's version text, or "not found"
    LibraryIdentity library; // the library the report describes
};

SystemReport BuildSystemReport(const SystemReportSources& sources);

// What a fresh report sets: every unit the library offers chosen, and every processor used.
// Psycho-acoustics and loop mode are left alone.
void ChooseAllOffered(RunSettings& settings, const SystemReport& report);

} // namespace ravelin
