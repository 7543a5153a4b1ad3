/*
 * Collects the host's configuration calls in a CEncoderSettings and turns the result into a LAME
 * encoder. ApplyConfigure judges one call by itself, while ValidateSettings judges the combination
 * once the calls are done. Its last step builds a trial encoder with CreateLameEncoder, so the
 * settings have been through LAME's own setup before a pass relies on them.
 */
#include "encoder_settings.h"

#include <algorithm>
#include <array>
#include <cstdarg>

namespace lumo {
namespace {

constexpr std::array<std::int32_t, 14> kMpeg1Bitrates { 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
constexpr std::array<std::int32_t, 14> kMpeg2Bitrates { 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 };
constexpr std::array<std::int32_t, 9> kSampleRates { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 };

// Splits kSampleRates in two: 32000, 44100 and 48000 are MPEG-1, and the lower rates use the
// MPEG-2 bitrate table and half-length frames.
bool IsMpeg1(std::int32_t sampleRate)
{
    return sampleRate >= 32000;
}

// LAME reports to stderr by default; a library stays silent.
void Silent(const char*, va_list) { }

bool Contains(const auto& table, std::int32_t value)
{
    return std::find(table.begin(), table.end(), value) != table.end();
}

} // namespace

std::int32_t ApplyConfigure(CEncoderSettings& settings, std::int32_t code, std::int32_t value, void* pointer)
{
    switch (code) {
    case MPGE_CONFIG_INPUT: {
        const auto* input = static_cast<const MPGE_InputDescription*>(pointer);
        if (!input)
            return 1;
        // The fields are copied without a check; ValidateSettings judges them later, together with
        // the bitrate.
        settings.pfnInput = input->pfnInput;
        settings.nInputBytes = input->nLength;
        settings.nBitsPerSample = input->nBitsPerSample;
        settings.nSampleRate = input->nSampleRate;
        settings.nChannels = input->nChannels;
        return 0;
    }
    case MPGE_CONFIG_OUTPUT:
        if (!pointer)
            return 1;
        // The callback travels in the generic pointer argument, and static_cast cannot turn an
        // object pointer into a function pointer.
        settings.pfnOutput = reinterpret_cast<MPGE_OutputCallback>(pointer);
        return 0;
    case MPGE_CONFIG_3:
        if (value != kChannelModeStereo && value != kChannelModeJoint && value != kChannelModeMono)
            return 1;
        settings.nChannelMode = value;
        return 0;
    case MPGE_CONFIG_24:
        if (value != kHeaderNone && value != kHeaderInfoTag)
            return 1;
        settings.nHeader = value;
        return 0;
    case MPGE_CONFIG_BITRATE:
        // Stored unchecked, because the permitted bitrates depend on a sample rate that may arrive
        // in a later call.
        settings.nBitrate = value;
        return 0;
    case MPGE_CONFIG_PSYCHO:
        settings.bPsycho = value != 0;
        return 0;
    case MPGE_CONFIG_MMX:
    case MPGE_CONFIG_3DNOW:
    case MPGE_CONFIG_SSE:
    case MPGE_CONFIG_E3DNOW:
    case MPGE_CONFIG_SSE2:
        // Accepted for hosts that send them; no unit is offered, so they change nothing.
        return 0;
    case MPGE_CONFIG_CPU_COUNT:
        if (value < 1 || value > kMaxWorkers)
            return 1;
        settings.nWorkers = value;
        return 0;
    default:
        return 1;
    }
}

int FrameSamples(const CEncoderSettings& settings)
{
    return IsMpeg1(settings.nSampleRate) ? 1152 : 576;
}

std::int32_t ValidateSettings(const CEncoderSettings& settings)
{
    if (!settings.pfnInput || !settings.pfnOutput)
        return 1;
    if (settings.nBitsPerSample != 16 || (settings.nChannels != 1 && settings.nChannels != 2))
        return 1;
    // -1 means an unknown length and 0 an empty input; both are accepted.
    if (settings.nInputBytes < -1)
        return 1;
    // Resampling would move LAME's frame grid away from the input's, which the segment joins rely on.
    if (!Contains(kSampleRates, settings.nSampleRate))
        return 1;
    if (!Contains(IsMpeg1(settings.nSampleRate) ? kMpeg1Bitrates : kMpeg2Bitrates, settings.nBitrate))
        return 1;
    // The tables are only a first filter: 8000 Hz shares a table with 24000 Hz here, so the trial
    // encoder has the last word on the bitrate.
    lame_t lame = CreateLameEncoder(settings);
    if (!lame)
        return 1;
    // LAME silently moves a bitrate it does not offer at this rate to the nearest one.
    const bool exact = lame_get_brate(lame) == settings.nBitrate
        && lame_get_out_samplerate(lame) == settings.nSampleRate && lame_get_framesize(lame) == FrameSamples(settings);
    lame_close(lame);
    return exact ? 0 : 1;
}

// The caller owns the returned handle and must pass it to lame_close.
lame_t CreateLameEncoder(const CEncoderSettings& settings)
{
    lame_t lame = lame_init();
    if (!lame)
        return nullptr;
    lame_set_errorf(lame, Silent);
    lame_set_debugf(lame, Silent);
    lame_set_msgf(lame, Silent);
    lame_set_in_samplerate(lame, settings.nSampleRate);
    // Equal input and output rates keep LAME from choosing a lower output rate at low bitrates.
    lame_set_out_samplerate(lame, settings.nSampleRate);
    lame_set_num_channels(lame, settings.nChannels);
    lame_set_brate(lame, settings.nBitrate);
    lame_set_VBR(lame, vbr_off);
    // One-channel input is encoded as mono whatever channel mode was configured.
    if (settings.nChannels == 1)
        lame_set_mode(lame, MONO);
    else if (settings.nChannelMode == kChannelModeStereo)
        lame_set_mode(lame, STEREO);
    else if (settings.nChannelMode == kChannelModeMono)
        lame_set_mode(lame, MONO);
    else
        lame_set_mode(lame, JOINT_STEREO);
    // 3: noise shaping driven by the psycho-acoustic model; 7: no noise shaping.
    lame_set_quality(lame, settings.bPsycho ? 3 : 7);
    // Segments are joined frame by frame, so no frame may borrow bits from an earlier one.
    lame_set_disable_reservoir(lame, 1);
    // Each segment has its own encoder, so a tag written by LAME would turn up in the middle of
    // the joined stream; the session puts its own Info frame in front instead.
    lame_set_bWriteVbrTag(lame, 0);
    lame_set_findReplayGain(lame, 0);
    // Has to follow the setters, since it derives LAME's internal state from them. On failure the
    // handle is closed here, so nullptr leaves the caller nothing to release.
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return nullptr;
    }
    return lame;
}

} // namespace lumo
