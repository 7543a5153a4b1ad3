#include "analysis/block_switch.h"

#include <algorithm>

namespace tern {

namespace {

// An attack is a segment ten times as loud as each of the three before it, and louder than an
// absolute floor (a first difference of about 100 of 32768 throughout), so that quiet noise does
// not switch.
constexpr float kAttackRatio = 10.0f;
constexpr float kAttackFloor = kAttackSegment * 100.0f * 100.0f;

float SegmentEnergy(const float* segment)
{
    float energy = 0.0f;
    for (int n = 0; n < kAttackSegment; ++n) {
        const float d = segment[n] - segment[n - 1];
        energy += d * d;
    }
    return energy;
}

} // namespace

bool HasAttack(const float* span)
{
    float energy[3 + kGranuleLines / kAttackSegment];
    for (int i = 0; i < 3 + kGranuleLines / kAttackSegment; ++i)
        energy[i] = SegmentEnergy(span + (i - 3) * kAttackSegment);
    for (int i = 3; i < 3 + kGranuleLines / kAttackSegment; ++i) {
        const float before = std::max({ energy[i - 1], energy[i - 2], energy[i - 3] });
        if (energy[i] > kAttackFloor && energy[i] > kAttackRatio * before)
            return true;
    }
    return false;
}

BlockType NextBlockType(BlockType previous, bool shortNow, bool shortNext)
{
    switch (previous) {
    case BlockType::Start:
        return BlockType::Short;
    case BlockType::Short:
        return shortNow || shortNext ? BlockType::Short : BlockType::Stop;
    case BlockType::Long:
    case BlockType::Stop:
        break;
    }
    return shortNow || shortNext ? BlockType::Start : BlockType::Long;
}

} // namespace tern
