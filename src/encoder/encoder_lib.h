#pragma once
#include <cstddef>
#include <string>

#include "encoder/mpge_interface.h"
#include "platform/crash_report.h"
#include "platform/module_loader.h"

namespace ravelin {

// One entry point of a bound library, called like the function it holds; while the call runs
// it is marked as the library's, so that a crash or an exit inside it names the library.
template <typename Function> class CLibraryEntry;
template <typename Result, typename... Arguments> class CLibraryEntry<Result (*)(Arguments...)> {
public:
    using Function = Result (*)(Arguments...);

    CLibraryEntry() = default;
    CLibraryEntry(Function function)
        : m_pfn(function)
    {
    }
    CLibraryEntry& operator=(Function function)
    {
        m_pfn = function;
        return *this;
    }
    Result operator()(Arguments... arguments) const
    {
        const CLibraryCall call;
        return m_pfn(arguments...);
    }
    explicit operator bool() const { return m_pfn != nullptr; }
    Function Get() const { return m_pfn; }
    friend bool operator==(const CLibraryEntry& entry, std::nullptr_t) { return entry.m_pfn == nullptr; }

private:
    Function m_pfn = nullptr;
};

// Why a Load left nothing bound.
struct EncoderBindFailure {
    enum class Reason { None, NoSuchFile, NotALibrary, MissingFunction, InitialisationRefused };
    Reason reason = Reason::None;
    // The loader's text for NotALibrary, the first missing function's name for MissingFunction.
    std::string detail;
};

// The binding of one encoder library: its module and its ten entry points.
class CEncoderLib {
public:
    explicit CEncoderLib(IModuleLoader& loader = SystemModuleLoader());
    CEncoderLib(const CEncoderLib&) = delete;
    CEncoderLib& operator=(const CEncoderLib&) = delete;

    // 0 when the library at that path is now bound, 1 when not; after a failure nothing is bound.
    int Load(const std::string& path);
    // Releases the library if one is loaded; always 0.
    int Free();
    bool IsBound() const { return m_hModule != nullptr; }
    // Why the last Load failed; Reason::None after one that succeeded.
    const EncoderBindFailure& LastFailure() const { return m_lastFailure; }

    ModuleHandle m_hModule = nullptr;
    std::string m_strPath;
    // The bound file's full path as the loader found it; empty while nothing is bound.
    std::string m_strFile;
    CLibraryEntry<MPGE_initializeWork_t> m_pfnInitializeWork;
    CLibraryEntry<MPGE_setConfigure_t> m_pfnSetConfigure;
    CLibraryEntry<MPGE_getConfigure_t> m_pfnGetConfigure;
    CLibraryEntry<MPGE_detectConfigure_t> m_pfnDetectConfigure;
    CLibraryEntry<MPGE_processFrame_t> m_pfnProcessFrame;
    CLibraryEntry<MPGE_processTrack_t> m_pfnProcessTrack; // null: whole-track processing unavailable
    CLibraryEntry<MPGE_closeCoder_t> m_pfnCloseCoder;
    CLibraryEntry<MPGE_endCoder_t> m_pfnEndCoder;
    CLibraryEntry<MPGE_getVersion_t> m_pfnGetVersion;
    CLibraryEntry<MPGE_getUnitStates_t> m_pfnGetUnitStates;

private:
    void Release();
    int Fail(EncoderBindFailure::Reason reason, std::string detail = {});
    IModuleLoader& m_loader;
    EncoderBindFailure m_lastFailure;
};

// Calls MPGE_getVersion and returns the text: its first 260 bytes up to a terminator, even when
// the library wrote none or wrote more.
std::string ReadVersionText(const CLibraryEntry<MPGE_getVersion_t>& getVersion, std::uint32_t* version = nullptr);

} // namespace ravelin
