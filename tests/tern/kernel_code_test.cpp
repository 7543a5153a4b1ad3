// The kernels' object code holds the instructions of their unit only: the scalar kernels no
// packed arithmetic at all, the MMX kernels none on xmm registers, the SSE kernels no MMX register
// and none of SSE2's packed integer or double instructions.
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

#include "run_process.h"

namespace {

// Splits at semicolons and drops empty items, so "a.o;;b.o" gives two objects.
std::vector<std::string> Objects(const char* list)
{
    std::vector<std::string> objects;
    std::stringstream stream(list);
    std::string item;
    while (std::getline(stream, item, ';'))
        if (!item.empty())
            objects.push_back(item);
    return objects;
}

struct Instruction {
    std::string strMnemonic;
    std::string strOperands;
    std::string strLine;
};

std::vector<Instruction> Disassemble(const std::string& object)
{
    const auto run = lumo_test::RunProcess({ "objdump", "-d", "--no-show-raw-insn", object });
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. After a
    // failure the parsing goes on with whatever output there is.
    EXPECT_EQ(run.nExitCode, 0) << run.strErr;
    std::vector<Instruction> instructions;
    std::istringstream lines(run.strOut);
    std::string line;
    while (std::getline(lines, line)) {
        // "  1c:\tmnemonic operands"
        const auto tab = line.find('\t');
        // Instruction lines have a colon before their first tab; headings and labels do not and
        // are skipped.
        if (tab == std::string::npos || line.find(':') > tab)
            continue;
        std::istringstream fields(line.substr(tab + 1));
        Instruction instruction;
        fields >> instruction.strMnemonic;
        // The operands keep their leading blanks, which is why the zeroing patterns below start
        // with optional space.
        std::getline(fields, instruction.strOperands);
        instruction.strLine = line;
        instructions.push_back(instruction);
    }
    return instructions;
}

// Packed float arithmetic, conversions and shuffles; the bitwise andps / xorps the compiler uses
// for the sign of one float (fabs, negation) and for zeroing are not among them.
const std::regex kPackedFloat("^v?((add|sub|mul|div|sqrt|max|min|rcp|rsqrt|hadd|hsub|cmp[a-z]*|round|dp)p[sd]"
                              "|cvt(t?ps2dq|dq2ps|t?pd2dq|dq2pd|ps2pd|pd2ps|t?ps2pi|pi2ps)|(shuf|unpck[hl])p[sd])$");
// The leading p is matched outside the group, so "ack" stands for packssdw and its kin. push and
// pop do not match.
const std::regex kPackedInteger(
    "^v?p(add|sub|mul|madd|max|min|cmp|sll|srl|sra|shuf|unpck|ack|sad|avg|and|or|xor|sign|abs|hadd)[a-z0-9]*$");
const std::regex kDouble("^v?[a-z]+pd$");

TEST(TernKernelCode, ScalarKernelsHoldNoPackedInstruction)
{
    for (const std::string& object : Objects(TERN_SCALAR_OBJECTS)) {
        const auto instructions = Disassemble(object);
        // An object with hardly any code would pass the checks below without proving anything.
        EXPECT_GT(instructions.size(), 50u) << object;
        for (const Instruction& i : instructions) {
            // The back reference demands the same register twice, as in "%xmm0,%xmm0". pxor on
            // such a pair only clears the register, so it does not count as packed work.
            const bool zeroing = std::regex_search(i.strOperands, std::regex("^\\s*%(xmm\\d+),%\\1\\s*$"));
            if (zeroing && i.strMnemonic == "pxor")
                continue;
            EXPECT_FALSE(std::regex_match(i.strMnemonic, kPackedFloat)) << i.strLine;
            EXPECT_FALSE(std::regex_match(i.strMnemonic, kPackedInteger)) << i.strLine;
            EXPECT_EQ(i.strOperands.find("%mm"), std::string::npos) << i.strLine;
        }
    }
}

TEST(TernKernelCode, MmxKernelsUseMmxRegistersOnly)
{
    int onMmx = 0;
    for (const std::string& object : Objects(TERN_MMX_OBJECTS)) {
        for (const Instruction& i : Disassemble(object)) {
            const bool packed
                = std::regex_match(i.strMnemonic, kPackedFloat) || std::regex_match(i.strMnemonic, kPackedInteger);
            if (!packed)
                continue;
            const bool zeroing = std::regex_search(i.strOperands, std::regex("^\\s*%(xmm\\d+),%\\1\\s*$"));
            EXPECT_TRUE(zeroing || i.strOperands.find("%xmm") == std::string::npos) << i.strLine;
            // "%mm" cannot match inside "%xmm0", because the percent sign must stand directly
            // before mm.
            onMmx += i.strOperands.find("%mm") != std::string::npos;
        }
    }
    // Without this count the test would also pass for objects that never touch an MMX register.
    EXPECT_GT(onMmx, 5);
}

TEST(TernKernelCode, SseKernelsHoldNoMmxAndNoSse2Instruction)
{
    int packedFloat = 0;
    for (const std::string& object : Objects(TERN_SSE_OBJECTS)) {
        for (const Instruction& i : Disassemble(object)) {
            EXPECT_EQ(i.strOperands.find("%mm"), std::string::npos) << i.strLine;
            const bool zeroing = std::regex_search(i.strOperands, std::regex("^\\s*%(xmm\\d+),%\\1\\s*$"));
            if (!zeroing) {
                EXPECT_FALSE(std::regex_match(i.strMnemonic, kPackedInteger)) << i.strLine;
            }
            // movapd is let through because it copies a whole register and does no arithmetic on
            // doubles.
            EXPECT_FALSE(std::regex_match(i.strMnemonic, kDouble) && i.strMnemonic != "movapd") << i.strLine;
            packedFloat += std::regex_match(i.strMnemonic, kPackedFloat);
        }
    }
    // Shows that the objects really hold packed float code, as the checks above only forbid
    // instructions.
    EXPECT_GT(packedFloat, 5);
}

} // namespace
