#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/bench_notify.h"

namespace ravelin::testing {

// Keeps every notice in order; m_onNotice, when set, runs after each one is recorded (on the
// sender's thread), e.g. to ask for a stop at a chosen point of a run.
class RecordingNotify final : public IBenchNotify {
public:
    enum class Kind { PostValue, PostText, SendText, SendValue };
    struct Notice {
        Kind kind;
        int code;
        std::intptr_t value;
        std::optional<std::string> text;
    };
    std::vector<Notice> m_notices;
    std::function<void(const Notice&)> m_onNotice;

    void PostValue(int code, std::intptr_t value) override { Record({ Kind::PostValue, code, value, std::nullopt }); }
    void PostText(int code, std::optional<std::string> text) override
    {
        Record({ Kind::PostText, code, 0, std::move(text) });
    }
    void SendText(int code, std::optional<std::string> text) override
    {
        Record({ Kind::SendText, code, 0, std::move(text) });
    }
    void SendValue(int code, std::intptr_t value) override { Record({ Kind::SendValue, code, value, std::nullopt }); }

    std::vector<Notice> WithCode(int code) const
    {
        std::vector<Notice> found;
        for (const Notice& notice : m_notices)
            if (notice.code == code)
                found.push_back(notice);
        return found;
    }

private:
    void Record(Notice notice)
    {
        m_notices.push_back(std::move(notice));
        if (m_onNotice)
            m_onNotice(m_notices.back());
    }
};

} // namespace ravelin::testing
