// A small encoder library for tests, built in several variants by compile definitions:
//   FAKE_VERSION=n           the number MPGE_getVersion reports (default 0x300)
//   FAKE_NO_PROCESS_TRACK    MPGE_processTrack is not exported
//   FAKE_INIT_FAILS          MPGE_initializeWork returns 1
//   FAKE_MISSING_EXPORT      MPGE_getUnitStates is not exported
//   FAKE_LONG_VERSION_TEXT   the version text fills the whole buffer with no terminator
//   FAKE_UNITS=mask          the unit mask (default MMX SSE SSE2)
//   FAKE_INIT_FAILS_AFTER=n  MPGE_initializeWork succeeds n times (binding takes one), then fails
//   FAKE_NO_INPUT            never calls the input callback; encodes a constant block
//   FAKE_NO_OUTPUT           never calls the output callback
//   FAKE_PASSES_DIFFER       each configured pass produces different output from the same input
//   FAKE_ENDS_AT_ONCE        every frame reports the end of the input, so measuring takes no time
//   FAKE_HELD_UNTIL_RELEASED the first frame waits until a file "release" exists in the working
//                            directory, so that a test can act while a step is running
//   FAKE_FAILS_AFTER_FRAMES=n encodes n frames, then fails every MPGE_processFrame
//   FAKE_FAILS_AFTER_SECONDS=s fails every MPGE_processFrame from s seconds (real time) after the
//                            first pass was configured
//   FAKE_FAILING_PASS=n      every frame of the n-th configured pass fails (1 is the first)
//   FAKE_IGNORES_END_OF_INPUT=n goes on encoding (silence) for n frames after the input callback
//                            reported the end (enough for a caller without a guard to be seen
//                            going on, not to hang it)
//   FAKE_VERSION_TEXT_BYTES=n MPGE_getVersion writes n bytes of text, terminator included
//   FAKE_HOSTILE_VERSION_TEXT the version text holds terminal control sequences, a line break
//                            starting a fake result line, a C1 control and Japanese text
//   FAKE_SILENT_IN_VERIFICATION encodes without output in every pass whose input callback is not
//                            the first pass's (the runner's verification passes)
//   FAKE_HELD_IN_VERIFICATION the first frame of such a pass waits until a file "release"
//                            exists in the working directory
//   FAKE_CRASH_IN_INIT       MPGE_initializeWork crashes (SIGSEGV)
//   FAKE_CRASH_IN_FRAME      MPGE_processFrame crashes (SIGSEGV)
//   FAKE_THROWS_IN_FRAME     MPGE_processFrame throws std::runtime_error("fake encoder failure")
//   FAKE_ABORTS_IN_FRAME     MPGE_processFrame calls abort()
//   FAKE_OVERFLOWS_IN_FRAME  MPGE_processFrame recurses until the stack overflows
//   FAKE_EXITS_IN_INIT       MPGE_initializeWork calls exit(0)
// It "encodes" by pulling 4608-byte blocks through the input callback and handing a 417-byte
// block derived from them to the output callback. FakeEncoder_Calls counts calls by name;
// FakeEncoder_ConfigureLog lists the MPGE_setConfigure calls since the last MPGE_initializeWork.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "encoder/mpge_interface.h"

#ifndef FAKE_VERSION
#define FAKE_VERSION 0x300
#endif
#ifndef FAKE_UNITS
#define FAKE_UNITS (MPGE_UNIT_MMX | MPGE_UNIT_SSE | MPGE_UNIT_SSE2)
#endif

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Plain arrays only: a C++ container here would give the library GNU-unique symbols, which
// keep dlclose from unloading it and so carry its state from one load to the next.
const char* const kCountedFunctions[]
    = { "MPGE_initializeWork", "MPGE_setConfigure", "MPGE_detectConfigure", "MPGE_processFrame", "MPGE_processTrack",
          "MPGE_closeCoder", "MPGE_endCoder", "MPGE_getVersion", "MPGE_getUnitStates" };
int s_calls[sizeof kCountedFunctions / sizeof kCountedFunctions[0]] = {};

int& Calls(const char* name)
{
    static int unknown = 0;
    for (std::size_t i = 0; i < sizeof kCountedFunctions / sizeof kCountedFunctions[0]; ++i)
        if (std::strcmp(kCountedFunctions[i], name) == 0)
            return s_calls[i];
    return unknown;
}

struct ConfigureCall {
    std::int32_t code;
    std::int32_t value;
    void* pointer;
};
ConfigureCall s_configureLog[32];
int s_configureCount = 0;
// The input description as it was handed over; the caller's record is gone after configuring.
MPGE_InputDescription s_inputDescription = {};

MPGE_InputCallback s_input = nullptr;
MPGE_InputCallback s_firstInput = nullptr;
MPGE_OutputCallback s_output = nullptr;
bool s_configured = false;
bool s_ended = false;
unsigned char s_block[4608];
unsigned char s_pass = 0;
#ifdef FAKE_INIT_FAILS_AFTER
int s_successes = 0;
#endif
#ifdef FAKE_FAILS_AFTER_FRAMES
int s_frames = 0;
#endif
#ifdef FAKE_IGNORES_END_OF_INPUT
int s_framesPastEnd = 0;
#endif
#ifdef FAKE_FAILS_AFTER_SECONDS
bool s_bClockStarted = false;
std::chrono::steady_clock::time_point s_firstPass;
#endif

#if defined(FAKE_CRASH_IN_INIT) || defined(FAKE_CRASH_IN_FRAME)
void Crash()
{
    // A store to an unmapped page; the address is read at run time, so no check or optimisation
    // turns the fault into something else.
    volatile std::uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}
#endif

#ifdef FAKE_OVERFLOWS_IN_FRAME
// Each level keeps a buffer live across the next call, so that no optimisation turns the
// recursion into a loop.
int Recurse(int depth)
{
    volatile char buffer[512];
    buffer[0] = static_cast<char>(depth);
    return Recurse(depth + 1) + buffer[0];
}
#endif

// The runner verifies with another input callback than it measures with.
[[maybe_unused]] bool InVerification()
{
    return s_firstInput && s_input != s_firstInput;
}

#if defined(FAKE_HELD_UNTIL_RELEASED) || defined(FAKE_HELD_IN_VERIFICATION)
bool s_released = false;

void WaitForRelease()
{
    while (!s_released) {
        if (std::FILE* file = std::fopen("release", "r")) {
            std::fclose(file);
            s_released = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}
#endif

std::int32_t EncodeOneFrame()
{
    if (!s_configured || s_ended)
        return 1;
#ifdef FAKE_HELD_UNTIL_RELEASED
    WaitForRelease();
#endif
#ifdef FAKE_HELD_IN_VERIFICATION
    if (InVerification())
        WaitForRelease();
#endif
#ifdef FAKE_ENDS_AT_ONCE
    s_ended = true;
    return 1;
#endif
#ifdef FAKE_FAILS_AFTER_FRAMES
    if (s_frames >= FAKE_FAILS_AFTER_FRAMES)
        return 1;
    ++s_frames;
#endif
#ifdef FAKE_FAILING_PASS
    if (s_pass == FAKE_FAILING_PASS)
        return 1;
#endif
#ifdef FAKE_FAILS_AFTER_SECONDS
    if (std::chrono::steady_clock::now() - s_firstPass >= std::chrono::duration<double>(FAKE_FAILS_AFTER_SECONDS))
        return 1;
#endif
    std::memset(s_block, 0, sizeof s_block);
#ifndef FAKE_NO_INPUT
    if (s_input && s_input(s_block, sizeof s_block) != 0) {
#ifdef FAKE_IGNORES_END_OF_INPUT
        if (++s_framesPastEnd <= FAKE_IGNORES_END_OF_INPUT) {
            std::memset(s_block, 0, sizeof s_block);
        } else {
            s_framesPastEnd = 0;
            s_ended = true;
            return 1;
        }
#else
        s_ended = true;
        return 1;
#endif
    }
#endif
    unsigned char out[417];
    for (std::size_t i = 0; i < sizeof out; ++i)
        out[i] = static_cast<unsigned char>(s_block[i] ^ s_block[i + 417] ^ static_cast<unsigned char>(i));
#ifdef FAKE_PASSES_DIFFER
    out[0] = static_cast<unsigned char>(out[0] ^ s_pass);
#endif
#ifdef FAKE_SILENT_IN_VERIFICATION
    if (InVerification())
        return 0;
#endif
#ifndef FAKE_NO_OUTPUT
    if (s_output)
        s_output(out, sizeof out);
#endif
    return 0;
}

} // namespace

FAKE_EXPORT int FakeEncoder_Calls(const char* name)
{
    return Calls(name);
}

FAKE_EXPORT void FakeEncoder_ResetCalls()
{
    std::memset(s_calls, 0, sizeof s_calls);
}

// Copies up to capacity logged calls; returns how many were logged.
FAKE_EXPORT int FakeEncoder_ConfigureLog(std::int32_t* codes, std::int32_t* values, void** pointers, int capacity)
{
    for (int i = 0; i < s_configureCount && i < capacity; ++i) {
        codes[i] = s_configureLog[i].code;
        values[i] = s_configureLog[i].value;
        pointers[i] = s_configureLog[i].pointer;
    }
    return s_configureCount;
}

FAKE_EXPORT void FakeEncoder_InputDescription(MPGE_InputDescription* description)
{
    *description = s_inputDescription;
}

FAKE_EXPORT std::int32_t MPGE_initializeWork()
{
    ++Calls("MPGE_initializeWork");
#ifdef FAKE_CRASH_IN_INIT
    Crash();
#endif
#ifdef FAKE_EXITS_IN_INIT
    std::exit(0);
#endif
    s_configureCount = 0;
    s_inputDescription = {};
#ifdef FAKE_INIT_FAILS
    return 1;
#else
#ifdef FAKE_INIT_FAILS_AFTER
    if (s_successes >= FAKE_INIT_FAILS_AFTER)
        return 1;
    ++s_successes;
#endif
    s_input = nullptr;
    s_output = nullptr;
    s_configured = false;
    s_ended = false;
    return 0;
#endif
}

FAKE_EXPORT std::int32_t MPGE_setConfigure(std::int32_t code, std::int32_t value, void* pointer)
{
    ++Calls("MPGE_setConfigure");
    if (s_configureCount < static_cast<int>(sizeof s_configureLog / sizeof s_configureLog[0]))
        s_configureLog[s_configureCount++] = { code, value, pointer };
    if (code == MPGE_CONFIG_INPUT && pointer)
        s_inputDescription = *static_cast<MPGE_InputDescription*>(pointer);
    if (code == MPGE_CONFIG_INPUT && pointer) {
        s_input = static_cast<MPGE_InputDescription*>(pointer)->pfnInput;
        if (!s_firstInput)
            s_firstInput = s_input;
    } else if (code == MPGE_CONFIG_OUTPUT)
        s_output = reinterpret_cast<MPGE_OutputCallback>(pointer);
    return 0;
}

FAKE_EXPORT std::int32_t MPGE_getConfigure(std::int32_t, void*)
{
    return 1;
}

FAKE_EXPORT std::int32_t MPGE_detectConfigure()
{
    ++Calls("MPGE_detectConfigure");
#ifdef FAKE_FAILS_AFTER_SECONDS
    if (!s_bClockStarted)
        s_firstPass = std::chrono::steady_clock::now();
    s_bClockStarted = true;
#endif
    s_configured = true;
    ++s_pass;
    return 0;
}

FAKE_EXPORT std::int32_t MPGE_processFrame()
{
    ++Calls("MPGE_processFrame");
#ifdef FAKE_CRASH_IN_FRAME
    Crash();
#endif
#ifdef FAKE_THROWS_IN_FRAME
    throw std::runtime_error("fake encoder failure");
#endif
#ifdef FAKE_ABORTS_IN_FRAME
    std::abort();
#endif
#ifdef FAKE_OVERFLOWS_IN_FRAME
    return Recurse(0);
#endif
    return EncodeOneFrame();
}

#ifndef FAKE_NO_PROCESS_TRACK
FAKE_EXPORT std::int32_t MPGE_processTrack()
{
    ++Calls("MPGE_processTrack");
    while (EncodeOneFrame() == 0) { }
    return 0;
}
#endif

FAKE_EXPORT std::int32_t MPGE_closeCoder()
{
    ++Calls("MPGE_closeCoder");
    return 0;
}

FAKE_EXPORT std::int32_t MPGE_endCoder()
{
    ++Calls("MPGE_endCoder");
    s_configured = false;
    return 0;
}

FAKE_EXPORT std::int32_t MPGE_getVersion(std::uint32_t* version, char* text)
{
    ++Calls("MPGE_getVersion");
    if (version)
        *version = FAKE_VERSION;
    if (text) {
#if defined(FAKE_LONG_VERSION_TEXT)
        std::memset(text, 'v', MPGE_VERSION_TEXT_SIZE);
#elif defined(FAKE_HOSTILE_VERSION_TEXT)
        std::strcpy(text,
            "lumo \x1b]0;owned\x07\x1b[31mred\r\n[RESULT] 999.00x  / PSY No\x7f\xc2\x9b"
            "2J \xe6\x97\xa5\xe6\x9c\xac\tend");
#elif defined(FAKE_VERSION_TEXT_BYTES)
        std::memset(text, 'B', FAKE_VERSION_TEXT_BYTES - 1);
        text[FAKE_VERSION_TEXT_BYTES - 1] = '\0';
#else
        std::strcpy(text, "fake encoder 1.0");
#endif
    }
    return 0;
}

#ifndef FAKE_MISSING_EXPORT
FAKE_EXPORT std::int32_t MPGE_getUnitStates(std::uint32_t* mask)
{
    ++Calls("MPGE_getUnitStates");
    if (mask)
        *mask = FAKE_UNITS;
    return 0;
}
#endif
