// The input and output callbacks the engine's tests hand a pass: input from a sample buffer,
// output collected, and whether either ran on another thread than the one that started the pass.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace tern_test {

struct CSource {
    std::vector<std::int16_t> vSamples; // interleaved
    std::size_t nPos = 0;
    std::thread::id threadId;
    bool bWrongThread = false;
    std::vector<std::uint8_t> vOutput;
    int nOutputCalls = 0;
};
// The pass's source; a test points it at its own for the length of the pass.
inline CSource* s_pSource = nullptr;

inline std::int32_t ReadSource(void* buffer, std::uint32_t length)
{
    CSource& source = *s_pSource;
    source.bWrongThread |= std::this_thread::get_id() != source.threadId;
    if (source.nPos >= source.vSamples.size())
        return 1;
    const std::size_t count = std::min<std::size_t>(length / 2, source.vSamples.size() - source.nPos);
    std::memset(buffer, 0, length);
    std::memcpy(buffer, source.vSamples.data() + source.nPos, count * 2);
    source.nPos += count;
    return 0;
}

inline std::int32_t CollectOutput(void* data, std::uint32_t length)
{
    s_pSource->bWrongThread |= std::this_thread::get_id() != s_pSource->threadId;
    auto* bytes = static_cast<std::uint8_t*>(data);
    s_pSource->vOutput.insert(s_pSource->vOutput.end(), bytes, bytes + length);
    ++s_pSource->nOutputCalls;
    return 0;
}

} // namespace tern_test
