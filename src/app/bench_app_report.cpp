#include "app/bench_app.h"
#include "encoder/library_identity.h"
#include "platform/system_facts.h"

namespace ravelin {

SystemReport CBenchApp::BuildSystemReport() const
{
    const CSystemInfo& info = m_systemCheck.sysInfo;
    ProcessorChecks checks;
    checks.bCpuidSupported = info.IsCpuidSupported();
    checks.bSseEnabled = info.IsSseEnabled();
    return ravelin::BuildSystemReport(
        { info, m_systemCheck.figures, checks, ReadLibraryIdentity(m_encoderLib), SystemFacts() });
}

} // namespace ravelin
