#pragma once

#include "frame_analysis.h"

namespace tern {

// Attack detection: the high-passed energy of 96-sample segments of a granule's span against the
// three segments before each. span points at the span's first sample; the 289 samples before it
// must be readable.
constexpr int kAttackSegment = 96;
bool HasAttack(const float* span);

// The block type of a granule from the one before it and whether this granule and the next one
// want short blocks. A short block is entered through a start block and left through a stop
// block; the lookahead lets the granule before an attack become the start block.
BlockType NextBlockType(BlockType previous, bool shortNow, bool shortNext);

} // namespace tern
