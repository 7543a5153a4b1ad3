#include "cli/run_summary.h"

#include <algorithm>

#include "results/result_comparison.h"
#include "text/format_text.h"

namespace ravelin {
namespace {

std::string Speed(double speed)
{
    return FormatText("%.2fx", speed);
}

std::string Ratio(const std::optional<double>& ratio)
{
    return ratio ? FormatText("%.2f", *ratio) : std::string("-");
}

} // namespace

std::string RepeatTableText(const std::vector<ConditionResult>& results, int repeat)
{
    if (repeat <= 1 || results.empty())
        return std::string();
    std::size_t width = std::string("condition").size();
    for (const ConditionResult& result : results)
        width = std::max(width, ConditionLabel(result.condition).size());
    std::string text = FormatText("%d runs of each condition; the log shows the median\n", repeat);
    text += FormatText("%-*s  %10s  %10s  %10s  %7s  %4s\n", static_cast<int>(width), "condition", "minimum", "median",
        "maximum", "spread", "runs");
    for (const ConditionResult& result : results) {
        text += FormatText("%-*s  %10s  %10s  %10s  %5.1f %%  %4d\n", static_cast<int>(width),
            ConditionLabel(result.condition).c_str(), Speed(result.speed.dMinimum).c_str(),
            Speed(result.speed.dMedian).c_str(), Speed(result.speed.dMaximum).c_str(),
            result.speed.dRelativeSpread * 100.0, static_cast<int>(result.samples.size()));
    }
    return text;
}

std::string ScalingTableText(const std::vector<ScalingRow>& rows)
{
    if (rows.size() < 2)
        return std::string();
    const int base = rows.front().nProcessors;
    std::string text = base == 1
        ? std::string("scaling: speed-up over 1 processor, efficiency = speed-up / processors\n")
        : FormatText("scaling: speed-up over %d processors, efficiency = speed-up / (processors / %d)\n", base, base);
    text += FormatText("%10s  %10s  %8s  %10s\n", "processors", "speed", "speed-up", "efficiency");
    for (const ScalingRow& row : rows)
        text += FormatText("%10d  %10s  %8s  %10s\n", row.nProcessors, Speed(row.dSpeed).c_str(),
            Ratio(row.speedUp).c_str(), Ratio(row.efficiency).c_str());
    return text;
}

std::string NoiseWarningText(const NoiseAssessment& noise)
{
    if (!noise.IsNoisy())
        return std::string();
    std::string text = "ravelin-cli: warning: the figures are noisy: ";
    for (std::size_t i = 0; i < noise.reasons.size(); ++i)
        text += (i ? "; " : "") + noise.reasons[i];
    return text + "\n";
}

} // namespace ravelin
