#pragma once
#include <cstdint>

#include "timing/interval_timer.h"

namespace ravelin {

// The timing loop the timer-based probes share: it repeats the measured work until one pass
// lasts longer than a target derived from the timer's resolution.
class CAdaptiveTiming {
public:
    static constexpr std::uint64_t kRepetitionLimit = 1000000000ull;

    // Measures the timer's overhead and resolution and sets the target duration.
    explicit CAdaptiveTiming(CIntervalTimer& timer);

    // Runs work(reps) between Start and Elapsed, growing reps, after one warm-up pass. True with
    // Seconds() and Repetitions() of the pass that passed the target; false when the repetition
    // count went past the limit (the probe gives up).
    template <typename Work> bool Run(Work&& work);

    double Resolution() const { return m_dResolution; }
    double Target() const { return m_dTarget; }
    double Seconds() const { return m_dSeconds; }
    std::uint64_t Repetitions() const { return m_qwRepetitions; }

    // The repetition count after a pass of t seconds that did not reach the target; above
    // kRepetitionLimit when the probe must give up.
    std::uint64_t NextRepetitions(std::uint64_t reps, double t) const;

private:
    CIntervalTimer& m_timer;
    double m_dOverhead = 0.0;
    double m_dResolution = 0.0;
    double m_dTarget = 0.0;
    double m_dSeconds = 0.0;
    std::uint64_t m_qwRepetitions = 0;
};

template <typename Work> bool CAdaptiveTiming::Run(Work&& work)
{
    std::uint64_t reps = 1;
    bool warmUp = true;
    for (;;) {
        m_timer.Start();
        work(reps);
        const double t = m_timer.Elapsed() - m_dOverhead;
        if (warmUp) {
            warmUp = false;
            continue;
        }
        if (t > m_dTarget) {
            m_dSeconds = t;
            m_qwRepetitions = reps;
            return true;
        }
        reps = NextRepetitions(reps, t);
        if (reps > kRepetitionLimit)
            return false;
    }
}

} // namespace ravelin
