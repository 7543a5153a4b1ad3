#pragma once
#include <cstdint>

namespace ravelin {

// The settings a run is started with, as a front end took them from its user.
struct RunSettings {
    std::uint32_t dwUnits = 0; // the units chosen, as a mask of unit bits
    int bUsePsy = 0;
    int nUseCpu = 0;
    int bLoopMode = 0;

    bool operator==(const RunSettings&) const = default;
};

} // namespace ravelin
