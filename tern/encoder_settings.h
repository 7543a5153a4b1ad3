// What one encoding pass is asked to do, checked before it starts.
#pragma once

#include <cstdint>

#include "frame_analysis.h"

namespace tern {

enum class ChannelMode { Stereo = 1, Joint = 2, Mono = 3 };

struct EncoderSettings {
    int nSampleRate = 44100;
    int nInputChannels = 2;
    int nBitrateKbps = 128;
    ChannelMode mode = ChannelMode::Joint; // the mode written; Mono for one input channel
    bool bPsychoacoustic = true;
    UnitSet units;
    int nWorkers = 1;
    bool bInfoFrame = true;
    std::int64_t nInputBytes = -1; // -1: not known

    int OutputChannels() const { return mode == ChannelMode::Mono ? 1 : 2; }
    int SideInfoBytes() const { return OutputChannels() == 1 ? 17 : 32; }
};

} // namespace tern
