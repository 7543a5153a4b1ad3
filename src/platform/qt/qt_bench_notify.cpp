#include "platform/qt/qt_bench_notify.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/semaphore.h"

namespace ravelin {

QEvent::Type CBenchNotifyEvent::EventType()
{
    static const QEvent::Type type
        = static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + WM_BENCH_NOTIFY));
    return type;
}

CBenchNotifyEvent* CBenchNotifyEvent::From(QEvent* event)
{
    return event && event->type() == EventType() ? static_cast<CBenchNotifyEvent*>(event) : nullptr;
}

CBenchNotifyEvent::CBenchNotifyEvent(
    int code, std::intptr_t value, std::optional<std::string> text, std::shared_ptr<CSemaphore> handled)
    : QEvent(EventType())
    , m_nCode(code)
    , m_nValue(value)
    , m_text(std::move(text))
    , m_pHandled(std::move(handled))
{
}

CBenchNotifyEvent::~CBenchNotifyEvent()
{
    if (m_pHandled)
        m_pHandled->Release();
}

CQtBenchNotify::CQtBenchNotify(QObject* receiver)
    : m_pReceiver(receiver)
{
}

void CQtBenchNotify::PostValue(int code, std::intptr_t value)
{
    if (QObject* receiver = m_pReceiver)
        Post(receiver, new CBenchNotifyEvent(code, value, std::nullopt, nullptr));
}

void CQtBenchNotify::PostText(int code, std::optional<std::string> text)
{
    if (QObject* receiver = m_pReceiver)
        Post(receiver, new CBenchNotifyEvent(code, 0, std::move(text), nullptr));
}

// Counted only once the event is in the queue, so that a waiter woken by the count finds it there.
void CQtBenchNotify::Post(QObject* receiver, CBenchNotifyEvent* event)
{
    QCoreApplication::postEvent(receiver, event);
    {
        const std::lock_guard<std::mutex> lock(m_postMutex);
        ++m_nPosted;
    }
    m_posted.notify_all();
}

std::uint64_t CQtBenchNotify::PostedCount() const
{
    const std::lock_guard<std::mutex> lock(m_postMutex);
    return m_nPosted;
}

void CQtBenchNotify::WaitForPostAfter(std::uint64_t count) const
{
    std::unique_lock<std::mutex> lock(m_postMutex);
    m_posted.wait(lock, [&] { return m_nPosted != count; });
}

void CQtBenchNotify::SendText(int code, std::optional<std::string> text)
{
    Send(code, 0, std::move(text));
}

void CQtBenchNotify::SendValue(int code, std::intptr_t value)
{
    Send(code, value, std::nullopt);
}

void CQtBenchNotify::Send(int code, std::intptr_t value, std::optional<std::string> text)
{
    QObject* receiver = m_pReceiver;
    if (!receiver)
        return;
    if (receiver->thread() == QThread::currentThread()) {
        CBenchNotifyEvent event(code, value, std::move(text), nullptr);
        QCoreApplication::sendEvent(receiver, &event);
        return;
    }
    // The event holds the semaphore too: it stays alive until both this wait and the event's
    // release are done with it, whichever ends last.
    const auto handled = std::make_shared<CSemaphore>(0, 1);
    Post(receiver, new CBenchNotifyEvent(code, value, std::move(text), handled));
    // Wait for the receiver's thread to deliver the event; posted events stay ordered.
    while (!handled->Wait(1000)) { }
}

} // namespace ravelin
