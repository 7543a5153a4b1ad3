/*
 * Combines the stored system-check results with the bound library's identity, read afresh on each
 * call.
 */
#include "app/bench_app.h"
#include "encoder/library_identity.h"
#include "platform/system_facts.h"

namespace ravelin {

SystemReport CBenchApp::BuildSystemReport() const
{
    const CSystemInfo& info = m_systemCheck.sysInfo;
    // The qualifier is needed: inside the class the bare name finds this member, not the free
    // function.
    return ravelin::BuildSystemReport(
        { info, m_systemCheck.figures, CheckProcessor(info), ReadLibraryIdentity(m_encoderLib), SystemFacts() });
}

} // namespace ravelin
