#pragma once

namespace ravelin {

// One cache as a decoder finds it: its size (KB; thousands of micro-operations for the trace
// cache) and its associativity, 0 where not known.
struct CacheGeometry {
    int nSize = 0;
    int nWays = 0;
};

} // namespace ravelin
