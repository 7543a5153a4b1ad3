#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/recorded_cpuid_source.h"

namespace ravelin::testing {

// Four text bytes as a register holds them, lowest byte first.
inline std::uint32_t TextWord(std::string_view four)
{
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4 && i < four.size(); ++i)
        word |= static_cast<std::uint32_t>(static_cast<unsigned char>(four[i])) << (8 * i);
    return word;
}

// Leaf 0: the highest leaf and the twelve vendor bytes in EBX, EDX, ECX.
inline CpuidRegisters VendorLeaf(std::uint32_t maxLeaf, std::string_view vendor)
{
    std::string padded(vendor);
    padded.resize(12, '\0');
    std::string_view bytes(padded);
    return { maxLeaf, TextWord(bytes.substr(0, 4)), TextWord(bytes.substr(8, 4)), TextWord(bytes.substr(4, 4)) };
}

// Leaves 0x80000002-4 holding up to 48 bytes of brand text, NUL-padded.
inline void SetBrandLeaves(CRecordedCpuidSource& source, std::string_view brand)
{
    std::string padded(brand);
    padded.resize(48, '\0');
    std::string_view bytes(padded);
    for (std::uint32_t leaf = 0; leaf < 3; ++leaf) {
        std::string_view part = bytes.substr(leaf * 16, 16);
        source.SetLeaf(0x80000002 + leaf,
            { TextWord(part.substr(0, 4)), TextWord(part.substr(4, 4)), TextWord(part.substr(8, 4)),
                TextWord(part.substr(12, 4)) });
    }
}

} // namespace ravelin::testing
