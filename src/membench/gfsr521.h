#pragma once
#include <cstdint>

namespace ravelin {

// The generalised feedback shift-register generator with lags 521 and 32 (x^521 + x^32 + 1):
// each new word is the XOR of the words 521 and 32 places back. Always seeded with 69069, so
// every run draws the same sequence.
class Gfsr521 {
public:
    Gfsr521();
    std::uint32_t Next();

private:
    void Refill();

    std::uint32_t m_dwState[521];
    int m_nIndex;
};

} // namespace ravelin
