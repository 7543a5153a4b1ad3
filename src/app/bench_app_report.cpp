#include "app/bench_app.h"
#include "platform/system_facts.h"
#include "report/system_report.h"

namespace ravelin {

void CBenchApp::BuildSystemReport(CBenchDlgFields& dialog)
{
    const CSystemInfo& info = m_systemCheck.sysInfo;
    ProcessorChecks checks;
    checks.bCpuidSupported = info.IsCpuidSupported();
    checks.bSseEnabled = info.IsSseEnabled();
    ravelin::BuildSystemReport({ info, m_systemCheck.figures, checks, m_encoderLib, SystemFacts() }, dialog);
}

} // namespace ravelin
