/*
 * Hands out pseudo-random 32-bit words from a 521-word state that the constructor fills from a
 * fixed seed. Next walks through the state and calls Refill to rewrite it in place once it is used
 * up.
 */
#include "membench/gfsr521.h"

namespace ravelin {

Gfsr521::Gfsr521()
{
    std::uint32_t seed = 69069u;
    std::uint32_t u = 0;
    // A linear congruential generator supplies one bit per round; after 32 rounds the word
    // holds only fresh bits.
    for (int i = 0; i <= 16; ++i) {
        for (int round = 0; round < 32; ++round) {
            seed = seed * 1566083941u + 1u;
            u = (u >> 1) | (seed & 0x80000000u);
        }
        m_dwState[i] = u;
    }
    // The recurrence below would need index -1 here, so the word's own seed value takes that
    // place.
    m_dwState[16] = (m_dwState[16] << 23) ^ (m_dwState[0] >> 9) ^ m_dwState[15];
    for (int i = 17; i <= 520; ++i)
        m_dwState[i] = (m_dwState[i - 17] << 23) ^ (m_dwState[i - 16] >> 9) ^ m_dwState[i - 1];
    for (int warmUp = 0; warmUp < 3; ++warmUp)
        Refill();
    m_nIndex = 520;
}

void Gfsr521::Refill()
{
    // The word 32 places before new word i is old word i + 489, since 521 - 32 = 489.
    for (int i = 0; i < 32; ++i)
        m_dwState[i] ^= m_dwState[i + 489];
    for (int i = 32; i <= 520; ++i)
        m_dwState[i] ^= m_dwState[i - 32];
}

std::uint32_t Gfsr521::Next()
{
    if (++m_nIndex >= 521) {
        Refill();
        m_nIndex = 0;
    }
    return m_dwState[m_nIndex];
}

} // namespace ravelin
