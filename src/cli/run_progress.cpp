/*
 * Estimates how long a series of samples still needs and words it for a progress line. The number
 * of samples started picks the condition to name, and the elapsed seconds set from outside give
 * the pace, with a fixed guess until a first sample is complete.
 */
#include "cli/run_progress.h"

#include <algorithm>
#include <cmath>

#include "results/result_comparison.h"
#include "text/format_text.h"
#include "text/strings.h"

namespace ravelin {

CRunProgress::CRunProgress(std::vector<TestCondition> conditions, int repeat)
    : m_conditions(std::move(conditions))
    , m_nRepeat(std::max(repeat, 1))
{
}

void CRunProgress::OnSampleStarted()
{
    ++m_nStarted;
}

double CRunProgress::SecondsLeft(std::intptr_t position) const
{
    const int total = static_cast<int>(m_conditions.size()) * m_nRepeat;
    // The inner max keeps the upper bound at 1 or more when there are no conditions; clamp needs
    // ordered bounds.
    const int current = std::clamp(m_nStarted, 1, std::max(total, 1));
    // Only current - 1 samples are complete. With 15 in total and the third started after 12 s,
    // each takes 6 s; at position 500 that leaves 12 * 6 + 3 = 75 s.
    const double perSample = current > 1 && m_dElapsed > 0.0 ? m_dElapsed / (current - 1) : kSampleSeconds;
    const double done = std::clamp(static_cast<double>(position) / 1000.0, 0.0, 1.0);
    return std::max(0.0, (total - current) * perSample + (1.0 - done) * perSample);
}

std::string CRunProgress::Caption(const std::string& runnerCaption, std::intptr_t position) const
{
    if (m_nStarted == 0 || m_conditions.empty())
        return runnerCaption;
    // All repeats of a condition run in a row: with 5 repeats, samples 1 to 5 give index 0 and
    // sample 6 gives 1. The min holds surplus notices on the last condition.
    const std::size_t index = std::min(static_cast<std::size_t>((m_nStarted - 1) / m_nRepeat), m_conditions.size() - 1);
    const TestCondition& condition = m_conditions[index];
    std::string caption = runnerCaption.empty() ? std::string() : runnerCaption + ": ";
    caption += ConditionLabel(condition);
    if (condition.bLoopMode)
        return caption;
    return caption + ", " + FormatString(kStrProgressTimeLeft, ClockDuration(SecondsLeft(position)).c_str());
}

std::string ClockDuration(double seconds)
{
    // Rounding comes before the split, so 59.6 s gives "1:00" and not "0:60".
    const long whole = std::lround(std::max(seconds, 0.0));
    if (whole >= 3600)
        return FormatText("%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    return FormatText("%ld:%02ld", whole / 60, whole % 60);
}

} // namespace ravelin
