/*
 * Copies the path, unit mask and version text out of a bound library; the mask starts at 0, so
 * unwritten means no units.
 */
#include "encoder/library_identity.h"

#include "encoder/encoder_lib.h"

namespace ravelin {

LibraryIdentity ReadLibraryIdentity(const CEncoderLib& lib)
{
    LibraryIdentity identity;
    if (!lib.IsBound())
        return identity;
    identity.bBound = true;
    identity.strFile = lib.m_strFile;
    lib.m_pfnGetUnitStates(&identity.dwUnitStates);
    identity.strVersion = ReadVersionText(lib.m_pfnGetVersion);
    return identity;
}

} // namespace ravelin
