#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace ravelin {

// The private window message that carries worker notices to a window.
inline constexpr unsigned WM_BENCH_NOTIFY = 0x8003; // WM_APP + 3

// How a worker thread talks to the window that receives WM_BENCH_NOTIFY. A posted notice is
// queued and the call returns at once; a sent one returns after the receiver has handled it.
// A text is handed over to the receiver; std::nullopt stands for "no text".
class IBenchNotify {
public:
    virtual ~IBenchNotify() = default;
    virtual void PostValue(int code, std::intptr_t value) = 0;
    virtual void PostText(int code, std::optional<std::string> text) = 0;
    virtual void SendText(int code, std::optional<std::string> text) = 0;
    virtual void SendValue(int code, std::intptr_t value) = 0;
};

} // namespace ravelin
