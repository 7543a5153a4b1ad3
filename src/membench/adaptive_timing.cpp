#include "membench/adaptive_timing.h"

#include <algorithm>

namespace ravelin {

CAdaptiveTiming::CAdaptiveTiming(CIntervalTimer& timer)
    : m_timer(timer)
{
    m_timer.Start();
    m_dOverhead = m_timer.Elapsed();

    m_timer.Start();
    double elapsed = 0.0;
    while ((elapsed = m_timer.Elapsed()) == 0.0) { }
    m_dResolution = elapsed;

    m_dTarget = std::clamp(100.0 * m_dResolution, 0.1, 0.3);
}

std::uint64_t CAdaptiveTiming::NextRepetitions(std::uint64_t reps, double t) const
{
    if (t <= m_dResolution)
        return reps * 2;
    const double grown = (m_dTarget / t) * static_cast<double>(reps) * 1.1;
    // Checked before the conversion: a very short pass would overflow the integer. A count
    // that truncates to the limit itself is still allowed.
    if (grown >= static_cast<double>(kRepetitionLimit + 1))
        return kRepetitionLimit + 1;
    const std::uint64_t next = static_cast<std::uint64_t>(grown);
    return next == reps ? reps + 1 : next;
}

} // namespace ravelin
