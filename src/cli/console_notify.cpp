/*
 * Numbers each notice under one mutex and lets a waiting sender sleep until the handled count has
 * reached its number.
 */
#include "cli/console_notify.h"

namespace ravelin {

void CConsoleNotify::Push(int code, std::intptr_t value, std::optional<std::string> text, bool bWait)
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t sequence = ++m_nPushed;
    m_queue.push_back({ code, value, std::move(text), sequence });
    // The reader and the senders sleep on the same condition variable, so waking just one could
    // pick a sender and leave the reader asleep.
    m_changed.notify_all();
    if (bWait)
        m_changed.wait(lock, [&] { return m_nHandled >= sequence; });
}

std::optional<CConsoleNotify::Notice> CConsoleNotify::WaitNext(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, timeout, [&] { return !m_queue.empty(); }))
        return std::nullopt;
    Notice notice = std::move(m_queue.front());
    m_queue.pop_front();
    return notice;
}

void CConsoleNotify::Handled(const Notice& notice)
{
    std::lock_guard lock(m_mutex);
    if (notice.nSequence > m_nHandled)
        m_nHandled = notice.nSequence;
    m_changed.notify_all();
}

} // namespace ravelin
