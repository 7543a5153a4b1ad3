#include "app/bench_app.h"
#include "encoder/library_identity.h"
#include "platform/system_facts.h"
#include "report/system_report.h"

namespace ravelin {

void CBenchApp::BuildSystemReport(CBenchDlgFields& dialog)
{
    const CSystemInfo& info = m_systemCheck.sysInfo;
    ProcessorChecks checks;
    checks.bCpuidSupported = info.IsCpuidSupported();
    checks.bSseEnabled = info.IsSseEnabled();
    const LibraryIdentity library = ReadLibraryIdentity(m_encoderLib);
    const SystemReport report
        = ravelin::BuildSystemReport({ info, m_systemCheck.figures, checks, library, SystemFacts() });
    FillDialogFields(report, dialog);
}

} // namespace ravelin
