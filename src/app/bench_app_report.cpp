#include "app/bench_app.h"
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
    ravelin::BuildSystemReport({ m_sysInfo, figures, checks, m_encoderLib, SystemFacts() }, dialog);
}

} // namespace ravelin
