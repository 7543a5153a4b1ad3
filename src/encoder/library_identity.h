#pragma once
#include <cstdint>
#include <string>

namespace ravelin {

class CEncoderLib;

// What the report and a result document say of the bound library, read from it once for each
// report, so that neither calls into the library itself.
struct LibraryIdentity {
    bool bBound = false;
    std::string strFile; // the bound file's full path; empty while none is bound
    std::string strVersion; // the library's own version text; empty while none is bound
    std::uint32_t dwUnitStates = 0; // the units it offers; none while none is bound

    bool operator==(const LibraryIdentity&) const = default;
};

// Asks a bound library for its version and units; an unbound one is not called.
LibraryIdentity ReadLibraryIdentity(const CEncoderLib& lib);

} // namespace ravelin
