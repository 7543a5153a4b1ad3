#pragma once
// The interface of an MP3 encoder library as Ravelin binds it: ten exported C functions, two
// callbacks and one input description. Shared by the program, the reference library lumo.so
// and the test libraries. Codes, values, masks and results are 32-bit; pointer-sized things are
// pointer wide. The library's own functions return 0 for success.
#include <cstdint>

extern "C" {

// Input: writes at most 4608 bytes of 16-bit interleaved samples into the buffer; returns 0
// while data keeps coming and 1 at the end of the input.
typedef std::int32_t (*MPGE_InputCallback)(void* buffer, std::uint32_t length);
// Output: receives encoded bytes; returns 0.
typedef std::int32_t (*MPGE_OutputCallback)(void* data, std::uint32_t length);

// The record passed with MPGE_CONFIG_INPUT. It stays valid only until MPGE_detectConfigure
// returns; a library copies what it needs.
struct MPGE_InputDescription {
    MPGE_InputCallback pfnInput;
    std::int32_t nLength; // -1: not known in advance
    std::int32_t nBitsPerSample; // 16
    std::int32_t nSampleRate; // 44100
    std::int32_t nChannels; // 2
};

// Configuration codes (MPGE_setConfigure's first argument) the benchmark sends.
enum : std::int32_t {
    MPGE_CONFIG_INPUT = 1, // pointer: MPGE_InputDescription
    MPGE_CONFIG_OUTPUT = 2, // pointer: the output callback
    MPGE_CONFIG_3 = 3, // library-defined
    MPGE_CONFIG_BITRATE = 4, // value: kbps
    MPGE_CONFIG_PSYCHO = 8, // value: 1 psycho-acoustic model on, 0 off
    MPGE_CONFIG_MMX = 10,
    MPGE_CONFIG_3DNOW = 11,
    MPGE_CONFIG_SSE = 12,
    MPGE_CONFIG_E3DNOW = 13,
    MPGE_CONFIG_CPU_COUNT = 19, // value: number of processors to use
    MPGE_CONFIG_24 = 24, // library-defined
    MPGE_CONFIG_SSE2 = 40,
};

// Bits of the unit mask that MPGE_getUnitStates fills.
enum : std::uint32_t {
    MPGE_UNIT_MMX = 1u << 1,
    MPGE_UNIT_3DNOW = 1u << 2,
    MPGE_UNIT_SSE = 1u << 3,
    MPGE_UNIT_E3DNOW = 1u << 5,
    MPGE_UNIT_SSE2 = 1u << 7,
};

// A version number below this means MPGE_processTrack is not to be used.
inline constexpr std::uint32_t MPGE_VERSION_PROCESS_TRACK = 0x300;
inline constexpr std::uint32_t MPGE_VERSION_TEXT_SIZE = 260;

typedef std::int32_t (*MPGE_initializeWork_t)();
typedef std::int32_t (*MPGE_setConfigure_t)(std::int32_t code, std::int32_t value, void* pointer);
typedef std::int32_t (*MPGE_getConfigure_t)(std::int32_t code, void* pointer);
typedef std::int32_t (*MPGE_detectConfigure_t)();
typedef std::int32_t (*MPGE_processFrame_t)();
typedef std::int32_t (*MPGE_processTrack_t)();
typedef std::int32_t (*MPGE_closeCoder_t)();
typedef std::int32_t (*MPGE_endCoder_t)();
// text: a buffer of MPGE_VERSION_TEXT_SIZE bytes that receives a NUL-terminated text.
typedef std::int32_t (*MPGE_getVersion_t)(std::uint32_t* version, char* text);
// mask: preset to 0 by the caller.
typedef std::int32_t (*MPGE_getUnitStates_t)(std::uint32_t* mask);

} // extern "C"
