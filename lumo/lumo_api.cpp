// The ten exported entry points. Everything else in the library has hidden visibility.
#include <cstdio>
#include <lame/lame.h>

#include "encoder/mpge_interface.h"
#include "lumo_session.h"

#define LUMO_EXPORT __attribute__((visibility("default")))

namespace {

constexpr std::uint32_t kLumoVersion = 0x0300;
constexpr const char* kLumoVersionText = "1.0";

// The entry points are plain functions, so the pass they drive lives here; the host calls them
// from one thread at a time.
lumo::CLumoSession s_session;

template <typename Call> std::int32_t Guarded(Call call)
{
    try {
        return call();
    } catch (...) {
        return 3;
    }
}

} // namespace

extern "C" {

LUMO_EXPORT std::int32_t MPGE_initializeWork()
{
    return Guarded([] { return s_session.InitializeWork(); });
}

LUMO_EXPORT std::int32_t MPGE_setConfigure(std::int32_t code, std::int32_t value, void* pointer)
{
    return Guarded([&] { return s_session.SetConfigure(code, value, pointer); });
}

// Settings are write-only in this library.
LUMO_EXPORT std::int32_t MPGE_getConfigure(std::int32_t, void*)
{
    return 1;
}

LUMO_EXPORT std::int32_t MPGE_detectConfigure()
{
    return Guarded([] { return s_session.DetectConfigure(); });
}

LUMO_EXPORT std::int32_t MPGE_processFrame()
{
    return Guarded([] { return s_session.ProcessFrame(); });
}

LUMO_EXPORT std::int32_t MPGE_processTrack()
{
    return Guarded([] { return s_session.ProcessTrack(); });
}

LUMO_EXPORT std::int32_t MPGE_closeCoder()
{
    return Guarded([] { return s_session.CloseCoder(); });
}

LUMO_EXPORT std::int32_t MPGE_endCoder()
{
    return Guarded([] { return s_session.EndCoder(); });
}

LUMO_EXPORT std::int32_t MPGE_getVersion(std::uint32_t* version, char* text)
{
    if (version)
        *version = kLumoVersion;
    if (text)
        std::snprintf(text, MPGE_VERSION_TEXT_SIZE, "lumo %s (LAME %s)", kLumoVersionText, get_lame_version());
    return 0;
}

// A unit is offered only where its switch changes what lumo runs. Debian's x86-64 LAME has no code
// that depends on its processor switches, so lumo adds no bit to the caller's mask and accepts
// codes 10-13 and 40 without acting on them.
LUMO_EXPORT std::int32_t MPGE_getUnitStates(std::uint32_t* mask)
{
    return mask ? 0 : 1;
}

} // extern "C"
