#pragma once
#include <optional>
#include <string>
#include <vector>

#include "measure/memory_sweep.h"
#include "platform/environment_facts.h"

namespace ravelin {

// The result document of a sweep: the program, the system as its report describes it (no
// library bound, no level measured by the system check), the environment, and the sweep's
// points in the member memory_sweep.
std::string SweepDocumentText(const MemorySweepSetup& setup, const std::vector<std::uint32_t>& sizes,
    const std::vector<MemorySweepPoint>& points, const std::optional<LoadAverages>& loadAtStart);

} // namespace ravelin
