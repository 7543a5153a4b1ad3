// The standard's fixed data for the analysis stage: the polyphase analysis window, the
// scale-factor band edges and the MDCT block windows.
#pragma once

#include "frame_analysis.h"

namespace tern {

// C[0..511] of the analysis window, applied to the input scaled to +-1.
const float* AnalysisWindow();

// kLongBands + 1 edges (in MDCT lines) of the long block's scale-factor bands; kShortBands + 1
// edges (lines of one short window) of the short block's. 32000, 44100 or 48000 Hz.
const int* LongBandEdges(int nSampleRate);
const int* ShortBandEdges(int nSampleRate);

// The 36-point window of a long, start or stop block.
void BlockWindow(BlockType type, float window[36]);
// The 12-point window of each of a short block's three windows.
void ShortWindow(float window[12]);

// Alias-reduction butterfly coefficients cs and ca.
void AliasCoefficients(float cs[8], float ca[8]);

} // namespace tern
