#include "app/bench_app.h"
#include "platform/system_facts.h"
#include "report/system_report.h"

namespace ravelin {

void CBenchApp::BuildSystemReport(CBenchDlgFields& dialog)
{
    const MeasuredFigures figures { m_fClockMHz, m_fL1Latency, m_fL2Latency, m_fL3Latency, m_fMemLatency,
        m_fL1Bandwidth, m_fL2Bandwidth, m_fL3Bandwidth, m_fMemBandwidth };
    // Until the processor probe answers for itself, the record's own convention stands in: the
    // vendor is empty exactly when there is no CPUID, and x86-64 always runs SSE code.
    ProcessorChecks checks;
    checks.bCpuidSupported = m_sysInfo.m_strVendor.empty() ? 0 : 1;
    checks.bSseEnabled = 1;
    ravelin::BuildSystemReport({ m_sysInfo, figures, checks, m_encoderLib, SystemFacts() }, dialog);
}

} // namespace ravelin
