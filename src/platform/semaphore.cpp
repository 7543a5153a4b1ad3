#include "platform/semaphore.h"

#include <chrono>

namespace ravelin {

CSemaphore::CSemaphore(int initialCount, int maximumCount)
    : m_nCount(initialCount)
    , m_nMaximum(maximumCount)
{
}

bool CSemaphore::Wait(unsigned timeoutMilliseconds)
{
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), [this] { return m_nCount > 0; }))
        return false;
    --m_nCount;
    return true;
}

bool CSemaphore::Release()
{
    // Notified under the lock: a waiter cannot return (and destroy the semaphore) before this
    // call is done with it.
    std::lock_guard lock(m_mutex);
    if (m_nCount >= m_nMaximum)
        return false;
    ++m_nCount;
    m_changed.notify_one();
    return true;
}

int CSemaphore::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_nCount;
}

} // namespace ravelin
