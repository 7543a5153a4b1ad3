#include "encoder/encoder_lib.h"

#include <array>
#include <cstring>

namespace ravelin {

CEncoderLib::CEncoderLib(IModuleLoader& loader)
    : m_loader(loader)
{
}

void CEncoderLib::Release()
{
    if (m_hModule) {
        m_loader.Free(m_hModule);
        m_hModule = nullptr;
    }
}

int CEncoderLib::Free()
{
    Release();
    return 0;
}

template <typename Fn>
static Fn Resolved(IModuleLoader& loader, ModuleHandle module, const char* name)
{
    return reinterpret_cast<Fn>(loader.Resolve(module, name));
}

int CEncoderLib::Load(const std::string& path)
{
    Release();
    m_hModule = m_loader.Load(path);
    if (!m_hModule)
        return 1;

    m_pfnInitializeWork = Resolved<MPGE_initializeWork_t>(m_loader, m_hModule, "MPGE_initializeWork");
    m_pfnSetConfigure = Resolved<MPGE_setConfigure_t>(m_loader, m_hModule, "MPGE_setConfigure");
    m_pfnGetConfigure = Resolved<MPGE_getConfigure_t>(m_loader, m_hModule, "MPGE_getConfigure");
    m_pfnDetectConfigure = Resolved<MPGE_detectConfigure_t>(m_loader, m_hModule, "MPGE_detectConfigure");
    m_pfnProcessFrame = Resolved<MPGE_processFrame_t>(m_loader, m_hModule, "MPGE_processFrame");
    m_pfnProcessTrack = Resolved<MPGE_processTrack_t>(m_loader, m_hModule, "MPGE_processTrack");
    m_pfnCloseCoder = Resolved<MPGE_closeCoder_t>(m_loader, m_hModule, "MPGE_closeCoder");
    m_pfnEndCoder = Resolved<MPGE_endCoder_t>(m_loader, m_hModule, "MPGE_endCoder");
    m_pfnGetVersion = Resolved<MPGE_getVersion_t>(m_loader, m_hModule, "MPGE_getVersion");
    m_pfnGetUnitStates = Resolved<MPGE_getUnitStates_t>(m_loader, m_hModule, "MPGE_getUnitStates");

    if (!m_pfnInitializeWork || !m_pfnSetConfigure || !m_pfnGetConfigure || !m_pfnDetectConfigure
        || !m_pfnProcessFrame || !m_pfnCloseCoder || !m_pfnEndCoder || !m_pfnGetVersion || !m_pfnGetUnitStates) {
        Release();
        return 1;
    }
    if (m_pfnInitializeWork() != 0) {
        Release();
        return 1;
    }
    std::uint32_t version = 0;
    ReadVersionText(m_pfnGetVersion, &version);
    if (version < MPGE_VERSION_PROCESS_TRACK)
        m_pfnProcessTrack = nullptr;
    m_strPath = path;
    m_pfnEndCoder();
    return 0;
}

std::string ReadVersionText(MPGE_getVersion_t getVersion, std::uint32_t* version)
{
    std::array<char, MPGE_VERSION_TEXT_SIZE> text {};
    std::uint32_t number = 0;
    getVersion(&number, text.data());
    if (version)
        *version = number;
    return std::string(text.data(), strnlen(text.data(), text.size()));
}

}  // namespace ravelin
