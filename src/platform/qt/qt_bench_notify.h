#pragma once
#include <QEvent>
#include <QPointer>

#include <memory>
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

private:
    void Send(int code, std::intptr_t value, std::optional<std::string> text);
    QPointer<QObject> m_pReceiver;
};

} // namespace ravelin
