#pragma once
#include <cstdint>
#include <lame/lame.h>

#include "encoder/mpge_interface.h"

namespace lumo {

// Meanings of the two library-defined configuration codes.
enum : std::int32_t {
    kChannelModeStereo = 1, // code 3: two independent channels
    kChannelModeJoint = 2, // code 3: joint stereo (LAME chooses mid/side per frame)
    kChannelModeMono = 3, // code 3: downmix to one channel
    kHeaderNone = 0, // code 24: raw frames only
    kHeaderInfoTag = 2, // code 24: an Info frame with LAME's encoder delay leads the stream
};

inline constexpr std::int32_t kMaxWorkers = 64;

// Everything MPGE_setConfigure collects for one encoding pass.
struct CEncoderSettings {
    MPGE_InputCallback pfnInput = nullptr;
    MPGE_OutputCallback pfnOutput = nullptr;
    std::int32_t nInputBytes = -1; // -1: not known in advance
    std::int32_t nBitsPerSample = 0;
    std::int32_t nSampleRate = 0;
    std::int32_t nChannels = 0;
    std::int32_t nBitrate = 128;
    std::int32_t nChannelMode = kChannelModeJoint;
    std::int32_t nHeader = kHeaderInfoTag;
    std::int32_t nWorkers = 1;
    bool bPsycho = true;
};

// Applies one MPGE_setConfigure call; 0 when the code and value were taken.
std::int32_t ApplyConfigure(CEncoderSettings& settings, std::int32_t code, std::int32_t value, void* pointer);

// 0 when LAME can encode this input at this bitrate without resampling.
std::int32_t ValidateSettings(const CEncoderSettings& settings);

// Samples per channel in one MP3 frame at the settings' rate.
int FrameSamples(const CEncoderSettings& settings);

// A LAME encoder set up for one segment, or nullptr.
lame_t CreateLameEncoder(const CEncoderSettings& settings);

} // namespace lumo
