/*
 * Binds an encoder library at run time: Load loads the module, resolves its entry points, checks
 * the required ones, and runs a short initialise, version query and end cycle to prove that it
 * works. Each failing step goes through Fail, which unloads the module and records the reason.
 * m_hModule alone decides whether the library counts as bound.
 */
#include "encoder/encoder_lib.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "platform/visible_text.h"

namespace ravelin {

CEncoderLib::CEncoderLib(IModuleLoader& loader)
    : m_loader(loader)
{
}

void CEncoderLib::Release()
{
    // The entry pointers and m_strPath keep their old values here, so IsBound must be checked
    // before they are used.
    if (m_hModule) {
        m_loader.Free(m_hModule);
        m_hModule = nullptr;
    }
    m_strFile.clear();
}

int CEncoderLib::Free()
{
    Release();
    return 0;
}

template <typename Fn> static Fn Resolved(IModuleLoader& loader, ModuleHandle module, const char* name)
{
    return reinterpret_cast<Fn>(loader.Resolve(module, name));
}

int CEncoderLib::Fail(EncoderBindFailure::Reason reason, std::string detail)
{
    // The 1 returned here lets Load release, record and return in a single statement.
    Release();
    m_lastFailure = { reason, std::move(detail) };
    return 1;
}

int CEncoderLib::Load(const std::string& path)
{
    // The old library goes first, so a failed Load does not fall back to it.
    Release();
    m_lastFailure = {};
    m_hModule = m_loader.Load(path);
    if (!m_hModule) {
        // Fetched before Fail, which may call the loader again.
        IModuleLoader::LoadError error = m_loader.LastLoadError();
        if (error.bNoSuchFile)
            return Fail(EncoderBindFailure::Reason::NoSuchFile);
        return Fail(EncoderBindFailure::Reason::NotALibrary, std::move(error.text));
    }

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

    // MPGE_processTrack is left out because a library may lack it. The order matters for the
    // message: the first null entry is the one named.
    const std::pair<const void*, const char*> required[] = {
        { reinterpret_cast<const void*>(m_pfnInitializeWork.Get()), "MPGE_initializeWork" },
        { reinterpret_cast<const void*>(m_pfnSetConfigure.Get()), "MPGE_setConfigure" },
        { reinterpret_cast<const void*>(m_pfnGetConfigure.Get()), "MPGE_getConfigure" },
        { reinterpret_cast<const void*>(m_pfnDetectConfigure.Get()), "MPGE_detectConfigure" },
        { reinterpret_cast<const void*>(m_pfnProcessFrame.Get()), "MPGE_processFrame" },
        { reinterpret_cast<const void*>(m_pfnCloseCoder.Get()), "MPGE_closeCoder" },
        { reinterpret_cast<const void*>(m_pfnEndCoder.Get()), "MPGE_endCoder" },
        { reinterpret_cast<const void*>(m_pfnGetVersion.Get()), "MPGE_getVersion" },
        { reinterpret_cast<const void*>(m_pfnGetUnitStates.Get()), "MPGE_getUnitStates" },
    };
    // This must precede the first call into the library, as CLibraryEntry calls its pointer
    // without a null test.
    for (const auto& [entry, name] : required) {
        if (!entry)
            return Fail(EncoderBindFailure::Reason::MissingFunction, name);
    }
    if (m_pfnInitializeWork() != 0)
        return Fail(EncoderBindFailure::Reason::InitialisationRefused);
    std::uint32_t version = 0;
    ReadVersionText(m_pfnGetVersion, &version);
    // Version 0x2FF loses whole-track processing even if it exports the function; 0x300 keeps it.
    if (version < MPGE_VERSION_PROCESS_TRACK)
        m_pfnProcessTrack = nullptr;
    m_strPath = path;
    m_strFile = m_loader.FilePath(m_hModule);
    // Only a path with a slash is made absolute, since a bare name may have been found in the
    // loader's search directories rather than the current one. From /opt/a, "./lib/../x.so"
    // becomes "/opt/a/x.so". If this fails the text stays empty and the path is used as given.
    if (m_strFile.empty() && path.find('/') != std::string::npos) {
        std::error_code error;
        m_strFile = std::filesystem::absolute(path, error).lexically_normal().string();
    }
    if (m_strFile.empty())
        m_strFile = path;
    // Ends the work begun by the trial initialisation; the module stays loaded and bound.
    m_pfnEndCoder();
    return 0;
}

std::string ReadVersionText(const CLibraryEntry<MPGE_getVersion_t>& getVersion, std::uint32_t* version)
{
    // The library is promised 260 bytes, but one that writes more must not reach the stack
    // around the buffer; only the first 260 bytes are read.
    constexpr std::size_t kScratchBytes = 16 * MPGE_VERSION_TEXT_SIZE;
    // The array starts zeroed, so a library that writes no text yields an empty one. It holds 16 *
    // 260 = 4160 bytes.
    const auto text = std::make_unique<char[]>(kScratchBytes);
    std::uint32_t number = 0;
    getVersion(&number, text.get());
    if (version)
        *version = number;
    return VisibleText(std::string_view(text.get(), strnlen(text.get(), MPGE_VERSION_TEXT_SIZE)));
}

} // namespace ravelin
