#include "platform/qt/qt_bench_notify.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace ravelin {
namespace {

// The notify carries any code; what it means is the receiver's business.
constexpr int kAnyCode = 1;

class CRecordingReceiver final : public QObject {
public:
    std::vector<std::string> m_texts;

    bool event(QEvent* event) override
    {
        if (CBenchNotifyEvent* notice = CBenchNotifyEvent::From(event)) {
            m_texts.push_back(notice->TakeText().value_or(std::string()));
            return true;
        }
        return QObject::event(event);
    }
};

// A thread that delivers the notices by hand, as the dialog does while it is destroyed, wakes
// for a notice posted or sent after it read the count and finds it in the queue; a sender
// waiting for its notice to be handled is then free.
TEST(QtBenchNotifyTest, AHandDeliveringWaiterWakesForEachPostedAndSentNotice)
{
    CRecordingReceiver receiver;
    CQtBenchNotify notify(&receiver);
    for (const bool bSend : { false, true }) {
        SCOPED_TRACE(bSend ? "sent" : "posted");
        receiver.m_texts.clear();
        const std::uint64_t before = notify.PostedCount();
        std::thread worker([&] {
            if (bSend)
                notify.SendText(kAnyCode, "line");
            else
                notify.PostText(kAnyCode, "line");
        });
        notify.WaitForPostAfter(before);
        QCoreApplication::sendPostedEvents(&receiver, CBenchNotifyEvent::EventType());
        worker.join();
        EXPECT_EQ(receiver.m_texts, std::vector<std::string> { "line" });
        EXPECT_EQ(notify.PostedCount(), before + 1);
    }
}

} // namespace
} // namespace ravelin
