// The ten exported entry points. Nothing thrown leaves them: a failure is a non-zero result.
#include <cstring>
#include <exception>

#include "cpu_units.h"
#include "encoder/mpge_interface.h"
#include "tern_session.h"

namespace {

// A field added to just one of the two structures usually changes its size and stops the build
// here. The copy in MPGE_setConfigure must then be extended as well.
static_assert(sizeof(MPGE_InputDescription) == sizeof(tern::InputDescription));

tern::CTernSession& Session()
{
    // Built on the first call and shared by all later ones. Callers reach it from inside Guarded,
    // so an exception during construction also becomes a result of 1, and the next call tries
    // again.
    static tern::CTernSession session(
        [](const tern::AnalysisSettings& settings) { return tern::CreateFrameAnalyser(settings); },
        tern::ProcessorUnits());
    return session;
}

// An exception must not cross the C interface, so it ends here as 1, the same value the session
// returns for a refused call.
template <typename Call> std::int32_t Guarded(Call call)
{
    try {
        return call();
    } catch (...) {
        return 1;
    }
}

} // namespace

#define TERN_EXPORT extern "C" __attribute__((visibility("default")))

TERN_EXPORT std::int32_t MPGE_initializeWork()
{
    return Guarded([] { return Session().InitializeWork(); });
}

TERN_EXPORT std::int32_t MPGE_setConfigure(std::int32_t code, std::int32_t value, void* pointer)
{
    return Guarded([&] {
        if (code == MPGE_CONFIG_INPUT && pointer) {
            const auto* description = static_cast<const MPGE_InputDescription*>(pointer);
            // The fields are copied one by one into the session's own type. The copy need live
            // only for this call, since SetConfigure stores it by value. A null pointer skips this
            // branch and is left to the session to refuse.
            tern::InputDescription copy;
            copy.pfnInput = description->pfnInput;
            copy.nLength = description->nLength;
            copy.nBitsPerSample = description->nBitsPerSample;
            copy.nSampleRate = description->nSampleRate;
            copy.nChannels = description->nChannels;
            return Session().SetConfigure(code, value, &copy);
        }
        return Session().SetConfigure(code, value, pointer);
    });
}

TERN_EXPORT std::int32_t MPGE_getConfigure(std::int32_t, void*)
{
    // Settings cannot be read back; each request is refused.
    return 1;
}

TERN_EXPORT std::int32_t MPGE_detectConfigure()
{
    return Guarded([] { return Session().DetectConfigure(); });
}

TERN_EXPORT std::int32_t MPGE_processFrame()
{
    return Guarded([] { return Session().ProcessFrame(); });
}

TERN_EXPORT std::int32_t MPGE_processTrack()
{
    return Guarded([] { return Session().ProcessTrack(); });
}

TERN_EXPORT std::int32_t MPGE_closeCoder()
{
    return Guarded([] { return Session().CloseCoder(); });
}

TERN_EXPORT std::int32_t MPGE_endCoder()
{
    return Guarded([] { return Session().EndCoder(); });
}

TERN_EXPORT std::int32_t MPGE_getVersion(std::uint32_t* version, char* text)
{
    return Guarded([&] {
        if (version)
            *version = 0x0310;
        // Either pointer may be null to skip that part. No length is passed, so the text buffer
        // must hold 43 bytes, the terminating zero included.
        if (text) {
            const char kText[] = "TERN MPEG-1 Layer III engine 0.1 (Ravelin)";
            std::memcpy(text, kText, sizeof kText);
        }
        return 0;
    });
}

TERN_EXPORT std::int32_t MPGE_getUnitStates(std::uint32_t* mask)
{
    return Guarded([&] {
        // Bits are added to the caller's mask with OR and none is cleared, so the caller sets its
        // starting value. A unit is reported when the processor has it and OfferedUnits lists it.
        if (!mask)
            return 1;
        const tern::UnitSet processor = tern::ProcessorUnits();
        const tern::UnitSet offered = tern::OfferedUnits();
        if (processor.bMMX && offered.bMMX)
            *mask |= MPGE_UNIT_MMX;
        if (processor.bSSE && offered.bSSE)
            *mask |= MPGE_UNIT_SSE;
        if (processor.bSSE2 && offered.bSSE2)
            *mask |= MPGE_UNIT_SSE2;
        if (processor.b3DNow && offered.b3DNow)
            *mask |= MPGE_UNIT_3DNOW;
        if (processor.bE3DNow && offered.bE3DNow)
            *mask |= MPGE_UNIT_E3DNOW;
        return 0;
    });
}
