// Bits written most significant first into a growing byte buffer.
#pragma once

#include <cstdint>
#include <vector>

namespace tern {

class CBitWriter {
public:
    void Put(std::uint32_t value, int bits)
    {
        // bits <= 24 per call keeps the accumulator within 32 bits.
        m_nAccumulator = (m_nAccumulator << bits) | (value & ((1u << bits) - 1u));
        m_nPending += bits;
        while (m_nPending >= 8) {
            m_nPending -= 8;
            m_vBytes.push_back(static_cast<std::uint8_t>(m_nAccumulator >> m_nPending));
        }
        m_nAccumulator &= (1u << m_nPending) - 1u;
        m_nBits += bits;
    }
    void PutLong(std::uint32_t value, int bits)
    {
        if (bits > 16) {
            Put(value >> 16, bits - 16);
            Put(value & 0xffffu, 16);
        } else {
            Put(value, bits);
        }
    }
    // Pads with zero bits to a whole byte.
    void Align()
    {
        if (m_nPending > 0)
            Put(0, 8 - m_nPending);
    }
    long long Bits() const { return m_nBits; }
    const std::vector<std::uint8_t>& Bytes() const { return m_vBytes; }
    std::vector<std::uint8_t>& Bytes() { return m_vBytes; }
    void Clear()
    {
        m_vBytes.clear();
        m_nAccumulator = 0;
        m_nPending = 0;
        m_nBits = 0;
    }

private:
    std::vector<std::uint8_t> m_vBytes;
    std::uint32_t m_nAccumulator = 0;
    int m_nPending = 0;
    long long m_nBits = 0;
};

} // namespace tern
