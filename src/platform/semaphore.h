#pragma once
#include <condition_variable>
#include <mutex>

namespace ravelin {

// A counting semaphore with a maximum, as Win32 has it: releasing at the maximum fails and
// changes nothing. "Stop pressed twice signals once" relies on that failure. A thread whose
// Wait has succeeded may destroy the semaphore at once, even while the releasing call is
// still returning.
class CSemaphore {
public:
    CSemaphore(int initialCount, int maximumCount);
    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;

    // Takes one count, waiting at most timeoutMilliseconds. True when a count was taken.
    bool Wait(unsigned timeoutMilliseconds);
    // Adds one count. False (and no change) when the count is already at its maximum.
    bool Release();
    int Count() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nCount;
    int m_nMaximum;
};

} // namespace ravelin
