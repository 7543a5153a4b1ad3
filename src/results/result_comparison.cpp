#include "results/result_comparison.h"

#include <algorithm>

#include "bench/units.h"
#include "text/format_text.h"

namespace ravelin {
namespace {

bool SameSettings(const TestCondition& x, const TestCondition& y)
{
    return x.bMMX == y.bMMX && x.b3DNow == y.b3DNow && x.bE3DNow == y.bE3DNow && x.bSSE == y.bSSE && x.bSSE2 == y.bSSE2
        && x.bUsePsy == y.bUsePsy && x.bLoopMode == y.bLoopMode && x.nCpuCount == y.nCpuCount;
}

std::optional<double> Ratio(double a, double b)
{
    if (a > 0.0 && b > 0.0)
        return b / a;
    return std::nullopt;
}

std::string RatioText(const std::optional<double>& ratio)
{
    return ratio ? FormatText("%.2f", *ratio) : std::string("-");
}

std::string Padded(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string Figure(double value, int decimals, const char* unit)
{
    return value > 0.0 ? FormatText("%.*f %s", decimals, value, unit) : std::string("-");
}

} // namespace

std::string ConditionLabel(const TestCondition& condition)
{
    std::string units;
    for (const UnitInfo& unit : kUnits) {
        if (!(condition.*unit.pCondition))
            continue;
        if (!units.empty())
            units += ',';
        units += unit.szOptionName;
    }
    std::string label = "units " + (units.empty() ? std::string("none") : units) + " / psy "
        + (condition.bUsePsy ? "on" : "off") + " / cpus " + std::to_string(condition.nCpuCount);
    if (condition.bLoopMode)
        label += " / loop";
    return label;
}

Comparison CompareResults(const ResultSummary& a, const ResultSummary& b)
{
    Comparison comparison;
    for (const ConditionSummary& x : a.conditions) {
        const auto match = std::find_if(b.conditions.begin(), b.conditions.end(),
            [&](const ConditionSummary& y) { return SameSettings(x.settings, y.settings); });
        if (match == b.conditions.end()) {
            comparison.onlyInA.push_back(x.settings);
            continue;
        }
        const bool overlap = x.dMinimum <= match->dMaximum && match->dMinimum <= x.dMaximum;
        comparison.conditions.push_back({ x, *match, Ratio(x.dMedian, match->dMedian), overlap });
    }
    for (const ConditionSummary& y : b.conditions) {
        if (std::none_of(a.conditions.begin(), a.conditions.end(),
                [&](const ConditionSummary& x) { return SameSettings(x.settings, y.settings); }))
            comparison.onlyInB.push_back(y.settings);
    }

    for (const LevelSummary& x : a.levels) {
        const auto match = std::find_if(
            b.levels.begin(), b.levels.end(), [&](const LevelSummary& y) { return y.strLevel == x.strLevel; });
        if (match == b.levels.end()) {
            comparison.levelsOnlyInA.push_back(x.strLevel);
            continue;
        }
        comparison.levels.push_back(
            { x, *match, Ratio(x.dLatencyNs, match->dLatencyNs), Ratio(x.dBandwidthMBs, match->dBandwidthMBs) });
    }
    for (const LevelSummary& y : b.levels) {
        if (std::none_of(
                a.levels.begin(), a.levels.end(), [&](const LevelSummary& x) { return x.strLevel == y.strLevel; }))
            comparison.levelsOnlyInB.push_back(y.strLevel);
    }
    return comparison;
}

std::string ComparisonText(const Comparison& comparison, const std::string& nameA, const ResultSummary& a,
    const std::string& nameB, const ResultSummary& b)
{
    std::string text;
    text += "A: " + nameA + ": " + a.strProgram + ", " + a.strLocalTime + ", " + a.strProcessor + "\n";
    text += "B: " + nameB + ": " + b.strProgram + ", " + b.strLocalTime + ", " + b.strProcessor + "\n";

    if (!comparison.conditions.empty()) {
        std::size_t width = std::string("condition").size();
        for (const ConditionComparison& row : comparison.conditions)
            width = std::max(width, ConditionLabel(row.a.settings).size());
        text += '\n';
        text += Padded("condition", width) + FormatText("  %10s  %10s  %6s\n", "A median", "B median", "B/A");
        for (const ConditionComparison& row : comparison.conditions) {
            text += Padded(ConditionLabel(row.a.settings), width)
                + FormatText("  %9sx  %9sx  %6s", FormatText("%.2f", row.a.dMedian).c_str(),
                    FormatText("%.2f", row.b.dMedian).c_str(), RatioText(row.ratio).c_str());
            if (row.bWithinNoise)
                text += "  within noise";
            text += "\n";
        }
    }

    if (!comparison.levels.empty()) {
        text += '\n';
        text += Padded("level", 8)
            + FormatText("  %11s  %11s  %6s  %14s  %14s  %6s\n", "A latency", "B latency", "B/A", "A bandwidth",
                "B bandwidth", "B/A");
        for (const LevelComparison& row : comparison.levels) {
            text += Padded(row.a.strLevel, 8)
                + FormatText("  %11s  %11s  %6s  %14s  %14s  %6s\n", Figure(row.a.dLatencyNs, 2, "ns").c_str(),
                    Figure(row.b.dLatencyNs, 2, "ns").c_str(), RatioText(row.latencyRatio).c_str(),
                    Figure(row.a.dBandwidthMBs, 0, "MB/s").c_str(), Figure(row.b.dBandwidthMBs, 0, "MB/s").c_str(),
                    RatioText(row.bandwidthRatio).c_str());
        }
    }

    if (!comparison.onlyInA.empty() || !comparison.onlyInB.empty() || !comparison.levelsOnlyInA.empty()
        || !comparison.levelsOnlyInB.empty())
        text += "\n";
    for (const TestCondition& condition : comparison.onlyInA)
        text += "only in A: " + ConditionLabel(condition) + "\n";
    for (const TestCondition& condition : comparison.onlyInB)
        text += "only in B: " + ConditionLabel(condition) + "\n";
    for (const std::string& level : comparison.levelsOnlyInA)
        text += "only in A: level " + level + "\n";
    for (const std::string& level : comparison.levelsOnlyInB)
        text += "only in B: level " + level + "\n";
    return text;
}

} // namespace ravelin
