#pragma once
#include <QEvent>
#include <QPointer>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/bench_notify.h"

class QObject;

namespace ravelin {

class CSemaphore;

// WM_BENCH_NOTIFY as a Qt event. A receiver handles it in event():
//   if (auto* notice = CBenchNotifyEvent::From(e)) { ...notice->Code()... return true; }
class CBenchNotifyEvent final : public QEvent {
public:
    static QEvent::Type EventType();
    static CBenchNotifyEvent* From(QEvent* event);

    // handled, when given, is shared with the waiting sender, so either side may be the last
    // one to let go of it.
    CBenchNotifyEvent(
        int code, std::intptr_t value, std::optional<std::string> text, std::shared_ptr<CSemaphore> handled);
    // Signals a waiting sender once Qt has delivered (and now deletes) the event, also when
    // the receiver is gone and the event is dropped.
    ~CBenchNotifyEvent() override;

    int Code() const { return m_nCode; }
    std::intptr_t Value() const { return m_nValue; }
    // The text handed over with the notice; the receiver owns it. Empty optional: no text.
    std::optional<std::string> TakeText() { return std::move(m_text); }

private:
    int m_nCode;
    std::intptr_t m_nValue;
    std::optional<std::string> m_text;
    std::shared_ptr<CSemaphore> m_pHandled;
};

// Delivers notices to one QObject on its thread. Send blocks until the receiver has handled
// the notice (or at once, when called on the receiver's own thread).
class CQtBenchNotify final : public IBenchNotify {
public:
    explicit CQtBenchNotify(QObject* receiver);
    void PostValue(int code, std::intptr_t value) override;
    void PostText(int code, std::optional<std::string> text) override;
    void SendText(int code, std::optional<std::string> text) override;
    void SendValue(int code, std::intptr_t value) override;

    // For a receiver's thread that delivers the notices by hand instead of running its event
    // loop: read the count, deliver what is posted, then wait for a notice posted after that
    // count was read (at once when one already was).
    std::uint64_t PostedCount() const;
    void WaitForPostAfter(std::uint64_t count) const;

private:
    void Send(int code, std::intptr_t value, std::optional<std::string> text);
    void Post(QObject* receiver, CBenchNotifyEvent* event);
    QPointer<QObject> m_pReceiver;
    mutable std::mutex m_postMutex;
    mutable std::condition_variable m_posted;
    std::uint64_t m_nPosted = 0;
};

} // namespace ravelin
