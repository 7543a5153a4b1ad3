#pragma once

#include "platform/clock_source.h"
#include "platform/cycle_source.h"

namespace ravelin {

// The core clock in MHz, measured with the time-stamp counter when useTsc is non-zero, otherwise
// with a chain of register XORs counted as one clock each. 0 when the loop method gives up.
float MeasureClock(int useTsc);
float MeasureClock(int useTsc, IClockSource& clocks, ICycleSource& cycles);

} // namespace ravelin
