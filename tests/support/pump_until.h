#pragma once
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace ravelin::testing {

// Delivers events until the condition holds; the deadline only keeps a broken window from
// hanging the test.
inline bool PumpUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer guard(20000);
    while (!done()) {
        if (guard.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace ravelin::testing
