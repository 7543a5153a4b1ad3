#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bench/test_condition.h"

namespace ravelin {

// What the console's bar says about a run beyond the dialog's caption: the condition being
// measured and the time the whole run still needs. The runner starts every sample with one
// caption notice, so counting them tells which sample of which condition is on.
class CRunProgress {
public:
    // One sample: a second of warm-up and at least 3.5 s measured, then half a second's pause.
    static constexpr double kSampleSeconds = 5.0;

    CRunProgress(std::vector<TestCondition> conditions, int repeat);

    // A caption notice arrived: the next sample has begun.
    void OnSampleStarted();
    // Seconds from the start of the first sample to the start of the one now on; the estimate
    // then follows the machine's pace instead of kSampleSeconds.
    void SetElapsedSeconds(double seconds) { m_dElapsed = seconds; }

    // The runner's caption, the condition and the time left, e.g.
    // "2 / 3, run 1 / 5: units mmx,sse / psy on / cpus 4, about 0:35 left"; position is the
    // bar's, 0 to 1000 for the sample being measured. Loop mode has no end to estimate.
    std::string Caption(const std::string& runnerCaption, std::intptr_t position) const;

    // The estimate alone, in seconds.
    double SecondsLeft(std::intptr_t position) const;

private:
    std::vector<TestCondition> m_conditions;
    int m_nRepeat;
    int m_nStarted = 0;
    double m_dElapsed = 0.0;
};

// Whole seconds as "m:ss", or "h:mm:ss" from an hour.
std::string ClockDuration(double seconds);

} // namespace ravelin
