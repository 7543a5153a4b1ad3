// Checks the machine code of the two timed loops: the clock measurement counts every XOR as one
// core clock, which holds only for one unbroken dependency chain with both counters in registers.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/cycle_source.h"

namespace ravelin {
namespace {

// A minimal x86-64 decoder for the few register-only instructions the loops may hold.
class LoopCodeReader {
public:
    explicit LoopCodeReader(LoopCode code)
        : m_pCode(code.pBegin)
        , m_nSize(static_cast<std::size_t>(code.pEnd - code.pBegin))
    {
    }

    std::size_t Offset() const { return m_nOffset; }
    bool AtEnd() const { return m_nOffset == m_nSize; }

    // mov $imm32, %r32: the register.
    std::optional<int> MoveImmediate(std::uint32_t expected)
    {
        const int rex = Rex();
        if (Peek() < 0xB8 || Peek() > 0xBF || m_nOffset + 5 > m_nSize)
            return std::nullopt;
        const int reg = (Take() - 0xB8) + ((rex & 1) ? 8 : 0);
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(Take()) << (8 * i);
        if (value != expected)
            return std::nullopt;
        return reg;
    }

    // xor between two 32-bit registers: destination and source.
    std::optional<std::pair<int, int>> XorRegisters()
    {
        const std::size_t start = m_nOffset;
        const int rex = Rex();
        const int opcode = Take();
        if (opcode != 0x31 && opcode != 0x33)
            return Rewind(start);
        const int modrm = Take();
        // mod 11: a register, not memory.
        if ((modrm >> 6) != 3)
            return Rewind(start);
        const int reg = ((modrm >> 3) & 7) + ((rex & 4) ? 8 : 0);
        const int rm = (modrm & 7) + ((rex & 1) ? 8 : 0);
        // 31 /r stores into r/m; 33 /r stores into reg.
        return opcode == 0x31 ? std::make_pair(rm, reg) : std::make_pair(reg, rm);
    }

    // dec %r32: the register.
    std::optional<int> Decrement()
    {
        const int rex = Rex();
        if (Take() != 0xFF)
            return std::nullopt;
        const int modrm = Take();
        if ((modrm >> 6) != 3 || ((modrm >> 3) & 7) != 1)
            return std::nullopt;
        return (modrm & 7) + ((rex & 1) ? 8 : 0);
    }

    // jnz: the offset it branches to.
    std::optional<std::size_t> JumpIfNotZero()
    {
        if (Peek() == 0x75) {
            Take();
            const auto displacement = static_cast<std::int8_t>(Take());
            return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(m_nOffset) + displacement);
        }
        if (Peek() == 0x0F && m_nOffset + 6 <= m_nSize && m_pCode[m_nOffset + 1] == 0x85) {
            m_nOffset += 2;
            std::uint32_t displacement = 0;
            for (int i = 0; i < 4; ++i)
                displacement |= static_cast<std::uint32_t>(Take()) << (8 * i);
            return static_cast<std::size_t>(
                static_cast<std::ptrdiff_t>(m_nOffset) + static_cast<std::int32_t>(displacement));
        }
        return std::nullopt;
    }

private:
    int Peek() const { return m_nOffset < m_nSize ? m_pCode[m_nOffset] : -1; }
    int Take() { return m_nOffset < m_nSize ? m_pCode[m_nOffset++] : -1; }
    // An optional REX prefix without W (32-bit operands).
    int Rex()
    {
        const int byte = Peek();
        if (byte >= 0x40 && byte <= 0x47) {
            Take();
            return byte;
        }
        return 0;
    }
    std::nullopt_t Rewind(std::size_t offset)
    {
        m_nOffset = offset;
        return std::nullopt;
    }

    const unsigned char* m_pCode;
    std::size_t m_nSize;
    std::size_t m_nOffset = 0;
};

TEST(ClockLoopCode, XorChainIsFiftyDependentRegisterXorsInTwoCountingLoops)
{
    LoopCodeReader code(XorChainLoopCode());
    const auto inner = code.MoveImmediate(kXorInnerIterations);
    ASSERT_TRUE(inner.has_value());
    const std::size_t innerStart = code.Offset();

    const auto first = code.XorRegisters();
    ASSERT_TRUE(first.has_value());
    const auto [chain, operand] = *first;
    // XOR of a register with itself would break the chain (a zeroing idiom without dependency).
    EXPECT_NE(chain, operand);
    EXPECT_NE(chain, *inner);
    EXPECT_NE(operand, *inner);
    unsigned count = 1;
    while (const auto next = code.XorRegisters()) {
        EXPECT_EQ(*next, *first);
        ++count;
    }
    EXPECT_EQ(count, kXorsPerIteration);

    EXPECT_EQ(code.Decrement(), inner);
    EXPECT_EQ(code.JumpIfNotZero(), innerStart);
    const auto outer = code.Decrement();
    ASSERT_TRUE(outer.has_value());
    EXPECT_NE(*outer, *inner);
    EXPECT_NE(*outer, chain);
    EXPECT_NE(*outer, operand);
    EXPECT_EQ(code.JumpIfNotZero(), 0u);
    EXPECT_TRUE(code.AtEnd());
}

TEST(ClockLoopCode, EmptyLoopIsTheSameTwoCountingLoopsWithoutXors)
{
    LoopCodeReader code(EmptyLoopCode());
    const auto inner = code.MoveImmediate(kXorInnerIterations);
    ASSERT_TRUE(inner.has_value());
    const std::size_t innerStart = code.Offset();
    EXPECT_EQ(code.Decrement(), inner);
    EXPECT_EQ(code.JumpIfNotZero(), innerStart);
    const auto outer = code.Decrement();
    ASSERT_TRUE(outer.has_value());
    EXPECT_NE(*outer, *inner);
    EXPECT_EQ(code.JumpIfNotZero(), 0u);
    EXPECT_TRUE(code.AtEnd());
}

} // namespace
} // namespace ravelin
