#pragma once
#include <cstdint>

namespace ravelin {

// One benchmark condition: units the encoder may use, psycho-acoustics, loop mode, processors.
struct TestCondition {
    std::int32_t bMMX = 0;
    std::int32_t b3DNow = 0;
    std::int32_t bE3DNow = 0;
    std::int32_t bSSE = 0;
    std::int32_t bSSE2 = 0;
    std::int32_t bUsePsy = 0;
    std::int32_t bLoopMode = 0;
    std::uint32_t nCpuCount = 1;

    bool operator==(const TestCondition&) const = default;
};

} // namespace ravelin
