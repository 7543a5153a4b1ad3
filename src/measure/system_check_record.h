#pragma once
#include <string>

#include "cpu/system_info.h"

namespace ravelin {

// The nine figures of the system check: clock in MHz, latencies in core clocks, bandwidths in
// MB/s; 0 where not measured.
struct MeasuredFigures {
    float fClockMHz = 0.0f;
    float fL1Latency = 0.0f;
    float fL2Latency = 0.0f;
    float fL3Latency = 0.0f;
    float fMemLatency = 0.0f;
    float fL1Bandwidth = 0.0f;
    float fL2Bandwidth = 0.0f;
    float fL3Bandwidth = 0.0f;
    float fMemBandwidth = 0.0f;
};

// What the system check found: the processor record, the figures, and how the check ended.
struct SystemCheckRecord {
    CSystemInfo sysInfo;
    MeasuredFigures figures;
    // The user stopped the check before it measured every level; the figures of the levels it
    // left out are 0.
    bool bStopped = false;
    // What a failure thrown during the check said (it ended the check there); empty when none was.
    std::string strFailure;
};

} // namespace ravelin
