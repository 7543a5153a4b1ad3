// The scalar kernels are scalar: their object code holds no packed arithmetic (register moves
// and zeroing aside, which the compiler uses in scalar code too).
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

#include "run_process.h"

namespace {

std::vector<std::string> Objects()
{
    std::vector<std::string> objects;
    std::stringstream list(TERN_SCALAR_OBJECTS);
    std::string item;
    while (std::getline(list, item, ';'))
        if (!item.empty())
            objects.push_back(item);
    return objects;
}

// Mnemonics of packed arithmetic, conversions and shuffles on xmm or MMX registers. The bitwise
// andps / xorps the compiler uses for the sign of one float (fabs, negation) are not among them.
const std::regex kPacked(
    "^(v?(add|sub|mul|div|sqrt|max|min|rcp|rsqrt|hadd|hsub|cmp[a-z]*|round|dp)p[sd]"
    "|v?cvt(t?ps2dq|dq2ps|t?pd2dq|dq2pd|ps2pd|pd2ps|t?ps2pi|pi2ps)"
    "|v?p(add|sub|mul|madd|max|min|cmp|sll|srl|sra|shuf|unpck|ack|sad|avg|and|or|xor|sign|abs|min|hadd)[a-z0-9]*"
    "|v?(shuf|unpck[hl])p[sd]|emms|femms)$");

TEST(TernScalarKernels, HoldNoPackedInstruction)
{
    const auto objects = Objects();
    ASSERT_FALSE(objects.empty());
    for (const std::string& object : objects) {
        const auto run = lumo_test::RunProcess({ "objdump", "-d", "--no-show-raw-insn", object });
        ASSERT_EQ(run.nExitCode, 0) << run.strErr;
        std::istringstream lines(run.strOut);
        std::string line;
        int instructions = 0;
        while (std::getline(lines, line)) {
            // "  1c:\tmnemonic operands"
            const auto tab = line.find('\t');
            if (tab == std::string::npos || line.find(':') > tab)
                continue;
            std::istringstream fields(line.substr(tab + 1));
            std::string mnemonic;
            std::string operands;
            fields >> mnemonic;
            std::getline(fields, operands);
            ++instructions;
            // Zeroing a register by xor with itself is no packed arithmetic.
            const bool zeroing = std::regex_search(operands, std::regex("^\\s*%(xmm\\d+),%\\1\\s*$"))
                && (mnemonic == "pxor" || mnemonic == "xorps" || mnemonic == "xorpd");
            if (zeroing)
                continue;
            EXPECT_FALSE(std::regex_match(mnemonic, kPacked)) << object << ": " << line;
            EXPECT_EQ(operands.find("%mm"), std::string::npos) << object << ": " << line;
        }
        EXPECT_GT(instructions, 50) << object;
    }
}

} // namespace
