#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "platform/bench_notify.h"

namespace ravelin {

// The console's receiver of worker notices: a queue that the main thread drains. A sent notice
// returns to the worker only after the main thread has marked it handled.
class CConsoleNotify final : public IBenchNotify {
public:
    struct Notice {
        int code = 0;
        std::intptr_t value = 0;
        std::optional<std::string> text;
        std::uint64_t nSequence = 0;
    };

    void PostValue(int code, std::intptr_t value) override { Push(code, value, std::nullopt, false); }
    void PostText(int code, std::optional<std::string> text) override { Push(code, 0, std::move(text), false); }
    void SendText(int code, std::optional<std::string> text) override { Push(code, 0, std::move(text), true); }
    void SendValue(int code, std::intptr_t value) override { Push(code, value, std::nullopt, true); }

    // The oldest notice, or nothing after the timeout.
    std::optional<Notice> WaitNext(std::chrono::milliseconds timeout);
    // Releases a sender waiting for this notice (and every earlier one).
    void Handled(const Notice& notice);

private:
    void Push(int code, std::intptr_t value, std::optional<std::string> text, bool bWait);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Notice> m_queue;
    std::uint64_t m_nPushed = 0;
    std::uint64_t m_nHandled = 0;
};

} // namespace ravelin
