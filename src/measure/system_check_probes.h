#pragma once
#include "measure/system_check.h"

namespace ravelin {

// The machine's own processor, clock, bus ratio and memory probes.
ISystemCheckProbes& SystemCheckProbes();

} // namespace ravelin
