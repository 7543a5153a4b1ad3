#include "bench/repeated_run.h"

#include <algorithm>
#include <optional>

#include "bench/result_text.h"
#include "text/format_text.h"
#include "text/strings.h"

namespace ravelin {
namespace {

// Stands between the runner and the real receiver: each result line of the repeated list is
// one sample; the receiver gets one line per condition.
class CRepeatNotify final : public IBenchNotify {
public:
    CRepeatNotify(const BenchRunContext& context, const RepeatSettings& settings, std::size_t repeat)
        : m_context(context)
        , m_settings(settings)
        , m_nRepeat(repeat)
    {
    }

    void PostValue(int code, std::intptr_t value) override
    {
        if (code == kNotifyRunFinished)
            BeforeFinished();
        m_context.notify.PostValue(code, value);
    }

    void PostText(int code, std::optional<std::string> text) override
    {
        if (code == kNotifyRunFinished)
            BeforeFinished();
        if (code == kNotifyCaption && m_nRepeat > 1)
            text = Caption();
        m_context.notify.PostText(code, std::move(text));
    }

    void SendText(int code, std::optional<std::string> text) override
    {
        if (code != kNotifyResultLine) {
            m_context.notify.SendText(code, std::move(text));
            return;
        }
        const std::size_t sample = m_nLines++ % m_nRepeat;
        if (!m_pendingSample) {
            // A condition the library refused: the runner's line stands for it, with the
            // samples taken before and the refused one, and the run ends.
            m_current.push_back({ 0.0, 0.0, SampleStatus::Refused });
            RecordCondition(CurrentCondition(), text.value_or(std::string()));
            m_context.notify.SendText(code, std::move(text));
            return;
        }
        m_current.push_back(*m_pendingSample);
        m_pendingSample.reset();
        m_strLastLine = text.value_or(std::string());
        if (m_nRepeat == 1) {
            RecordCondition(m_currentCondition, text.value_or(std::string()));
            m_context.notify.SendText(code, std::move(text));
        } else if (sample + 1 == m_nRepeat) {
            FlushCondition();
        } else if (!IsStopRequested()) {
            m_settings.pause(m_settings.nPauseMilliseconds);
        }
    }

    void SendValue(int code, std::intptr_t value) override { m_context.notify.SendValue(code, value); }

    void OnSample(const TestCondition& condition, const BenchSample& sample)
    {
        m_currentCondition = condition;
        m_pendingSample = sample;
    }

    std::vector<ConditionResult> TakeResults() { return std::move(m_results); }

private:
    // The finished notice must reach the receiver whatever becomes of the last line.
    void BeforeFinished()
    {
        try {
            FlushCondition();
        } catch (...) {
        }
    }

    // The condition the runner is at: the repeated list holds each one nRepeat times.
    TestCondition CurrentCondition() const
    {
        const std::size_t index = (m_nLines - 1) / m_nRepeat;
        return index < m_context.conditions.size() ? m_context.conditions[index] : TestCondition {};
    }

    std::string Caption() const
    {
        const std::size_t index = m_nLines / m_nRepeat;
        const std::size_t sample = m_nLines % m_nRepeat;
        std::string caption;
        if (m_context.conditions.size() > 1)
            caption
                = FormatText("%d / %d, ", static_cast<int>(index + 1), static_cast<int>(m_context.conditions.size()));
        return caption + FormatString(kStrRepeatCaption, static_cast<int>(sample + 1), static_cast<int>(m_nRepeat));
    }

    bool IsStopRequested()
    {
        if (!m_context.stopSignal.Wait(0))
            return false;
        m_context.stopSignal.Release();
        return true;
    }

    SampleStatistics CurrentStatistics() const
    {
        std::vector<double> speeds;
        for (const BenchSample& sample : m_current)
            if (sample.status == SampleStatus::Complete)
                speeds.push_back(sample.dRealTimeMultiple);
        return Summarise(std::move(speeds));
    }

    void RecordCondition(const TestCondition& condition, std::string line)
    {
        const SampleStatistics statistics = CurrentStatistics();
        m_results.push_back({ condition, std::move(m_current), statistics, std::move(line) });
        m_current.clear();
    }

    // Sends the median line of the samples taken so far of the current condition, if any.
    void FlushCondition()
    {
        if (m_current.empty())
            return;
        const SampleStatistics statistics = CurrentStatistics();
        // Without a complete sample there is no median; the line is the runner's, of what the
        // last sample measured.
        std::string line = statistics.nSamples > 0
            ? ResultLineHead() + ConditionResultText(m_currentCondition, statistics.dMedian)
            : m_strLastLine;
        RecordCondition(m_currentCondition, line);
        m_context.notify.SendText(kNotifyResultLine, std::move(line));
    }

    const BenchRunContext& m_context;
    const RepeatSettings& m_settings;
    const std::size_t m_nRepeat;
    std::size_t m_nLines = 0;
    TestCondition m_currentCondition;
    std::optional<BenchSample> m_pendingSample;
    std::vector<BenchSample> m_current;
    std::string m_strLastLine; // the runner's line of the last sample taken
    std::vector<ConditionResult> m_results;
};

} // namespace

int ConditionResult::SamplesWith(SampleStatus status) const
{
    return static_cast<int>(std::count_if(
        samples.begin(), samples.end(), [status](const BenchSample& sample) { return sample.status == status; }));
}

std::vector<ConditionResult> RunRepeatedBenchmark(const BenchRunContext& context, const RepeatSettings& settings)
{
    const bool endurance = std::any_of(context.conditions.begin(), context.conditions.end(),
        [](const TestCondition& condition) { return condition.bLoopMode != 0; });
    const std::size_t repeat = endurance ? 1 : static_cast<std::size_t>(std::max(settings.nRepeat, 1));

    std::vector<TestCondition> repeated;
    repeated.reserve(context.conditions.size() * repeat);
    for (const TestCondition& condition : context.conditions)
        repeated.insert(repeated.end(), repeat, condition);

    CRepeatNotify notify(context, settings, repeat);
    BenchRunContext inner { context.encoderLib, repeated, context.stopSignal, notify, context.clocks,
        [&](const TestCondition& condition, const BenchSample& sample) {
            notify.OnSample(condition, sample);
            if (context.onSample)
                context.onSample(condition, sample);
        } };
    RunBenchmark(inner);
    return notify.TakeResults();
}

std::thread StartRepeatedBenchThread(
    const BenchRunContext& context, const RepeatSettings& settings, std::vector<ConditionResult>& results)
{
    return std::thread([&context, &settings, &results] {
        // Nothing thrown leaves the worker, and the run always ends; a second finished notice
        // after the runner's own is never read.
        try {
            results = RunRepeatedBenchmark(context, settings);
        } catch (...) {
            std::string failure;
            try {
                failure = CaughtFailureText(context.encoderLib);
            } catch (...) {
            }
            context.notify.PostText(kNotifyRunFinished, std::move(failure));
        }
    });
}

} // namespace ravelin
