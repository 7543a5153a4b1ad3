#pragma once
#include <cstdint>

#include "timing/interval_timer.h"

namespace ravelin::testing {

// Takes note of the interval timer's process-wide method, calibration flag and counter frequency
// and puts them back when it goes, so that a test may set them as it needs. Declared before
// anything that starts a timer, it is made first and goes last.
class SavedTimerGlobals {
public:
    SavedTimerGlobals() = default;
    ~SavedTimerGlobals()
    {
        g_nTimerMethod = m_nMethod;
        g_bTimerCalibrated = m_bCalibrated;
        g_qpcFrequency = m_qwFrequency;
    }
    SavedTimerGlobals(const SavedTimerGlobals&) = delete;
    SavedTimerGlobals& operator=(const SavedTimerGlobals&) = delete;

private:
    int m_nMethod = g_nTimerMethod;
    int m_bCalibrated = g_bTimerCalibrated;
    std::uint64_t m_qwFrequency = g_qpcFrequency;
};

} // namespace ravelin::testing
