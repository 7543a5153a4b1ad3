#include "app/bench_app.h"
#include "encoder/library_identity.h"
#include "platform/system_facts.h"
#include "report/system_report.h"

namespace ravelin {

void CBenchApp::BuildSystemReport(CBenchDlgFields& dialog)
{
    const MeasuredFigures figures { m_fClockMHz, m_fL1Latency, m_fL2Latency, m_fL3Latency, m_fMemLatency,
        m_fL1Bandwidth, m_fL2Bandwidth, m_fL3Bandwidth, m_fMemBandwidth };
    ProcessorChecks checks;
    checks.bCpuidSupported = m_sysInfo.IsCpuidSupported();
    checks.bSseEnabled = m_sysInfo.IsSseEnabled();
    const LibraryIdentity library = ReadLibraryIdentity(m_encoderLib);
    const SystemReport report = ravelin::BuildSystemReport({ m_sysInfo, figures, checks, library, SystemFacts() });
    dialog.m_strReport = report.strText;
    dialog.m_strLog += report.strText;
    dialog.m_strOS = report.strOS;
    dialog.m_strCpu = report.strCpu;
    dialog.m_strClock = report.strClock;
    dialog.m_nCpuCount = report.nCpuCount;
    dialog.m_dwUnitStates = library.dwUnitStates;
    dialog.m_strUnits = report.strUnits;
    dialog.m_strDllVersion = report.strDllVersion;
    RunSettings settings = SettingsOf(dialog);
    ChooseAllOffered(settings, report);
    CheckUnits(dialog, settings.dwUnits);
    dialog.m_nUseCpu = settings.nUseCpu;
}

} // namespace ravelin
