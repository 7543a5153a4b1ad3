/*
 * Formats the results of a finished run as plain text: a table of repeated samples, one of their
 * statistics, one of scaling over processor counts, and a noise warning. The functions share no
 * state and write nothing themselves; each returns its text, or an empty string when its input
 * gives too little to show. The tables of conditions work in two passes, first measuring the
 * column widths over the rows, then printing.
 */
#include "cli/run_summary.h"

#include <algorithm>

#include "results/result_comparison.h"
#include "text/format_text.h"
#include "text/strings.h"
#include "text/text_width.h"

namespace ravelin {
namespace {

std::string Speed(double speed)
{
    return FormatText("%.2fx", speed);
}

// A missing ratio prints as a dash, so that it cannot be taken for a measured 0.00.
std::string Ratio(const std::optional<double>& ratio)
{
    return ratio ? FormatText("%.2f", *ratio) : std::string("-");
}

} // namespace

std::string RepeatTableText(const std::vector<ConditionResult>& results, int repeat)
{
    if (repeat <= 1 || results.empty())
        return std::string();
    std::size_t width = TerminalWidth(LoadString(kStrRepeatColumnCondition));
    // The labels are measured in bytes because the rows below pad them with %-*s, which counts
    // bytes as well.
    for (const ConditionResult& result : results)
        width = std::max(width, ConditionLabel(result.condition).size());
    // One condition with fewer complete samples than asked for is enough to switch the title of
    // the whole table.
    const bool bAllComplete = std::all_of(results.begin(), results.end(),
        [repeat](const ConditionResult& result) { return result.CompleteSamples() == repeat; });
    std::string text = FormatString(bAllComplete ? kStrRepeatTitle : kStrRepeatTitleIncomplete, repeat) + "\n";
    text += PadRight(LoadString(kStrRepeatColumnCondition), width) + "  "
        + PadLeft(LoadString(kStrRepeatColumnMinimum), 10) + "  " + PadLeft(LoadString(kStrRepeatColumnMedian), 10)
        + "  " + PadLeft(LoadString(kStrRepeatColumnMaximum), 10) + "  "
        + PadLeft(LoadString(kStrRepeatColumnSpread), 7) + "  " + PadLeft(LoadString(kStrRepeatColumnRuns), 4) + "\n";
    for (const ConditionResult& result : results) {
        const int complete = result.CompleteSamples();
        std::string line;
        // A condition without a complete sample keeps its row, with dashes for figures, so that
        // the note on its stopped or refused runs still has a place. Both formats give the spread
        // 7 columns: 0.034 prints as "  3.4 %", and the dash is padded with %7s.
        if (complete > 0)
            line = FormatText("%-*s  %10s  %10s  %10s  %5.1f %%  %4d", static_cast<int>(width),
                ConditionLabel(result.condition).c_str(), Speed(result.speed.dMinimum).c_str(),
                Speed(result.speed.dMedian).c_str(), Speed(result.speed.dMaximum).c_str(),
                result.speed.dRelativeSpread * 100.0, complete);
        else
            line = FormatText("%-*s  %10s  %10s  %10s  %7s  %4d", static_cast<int>(width),
                ConditionLabel(result.condition).c_str(), "-", "-", "-", "-", 0);
        // What became of the other runs: a stopped or refused run is no figure of the condition.
        const int stopped = result.SamplesWith(SampleStatus::Stopped);
        const int refused = result.SamplesWith(SampleStatus::Refused);
        if (stopped > 0 || refused > 0) {
            std::string note;
            if (stopped > 0)
                note += FormatString(kStrRepeatStopped, stopped);
            // The separator goes in only when the stopped runs were noted first, so either part
            // can stand alone.
            if (refused > 0)
                note += (note.empty() ? "" : ", ") + FormatString(kStrRepeatRefused, refused);
            line += "  (" + note + ")";
        }
        text += line + "\n";
    }
    return text;
}

std::string UncertaintyTableText(const std::vector<ConditionResult>& results, int repeat)
{
    if (repeat < 3 || results.empty())
        return std::string();
    struct Row {
        std::string cells[5];
    };
    std::vector<Row> rows;
    // The headings are row 0 of the same list, which lets them take part in the width calculation
    // and go through the same printing loop.
    rows.push_back({ { LoadString(kStrStatsCondition), LoadString(kStrStatsMean), LoadString(kStrStatsConfidence),
        LoadString(kStrStatsDeviation), LoadString(kStrStatsOutliers) } });
    for (const ConditionResult& result : results) {
        const SampleStatistics& s = result.speed;
        // A condition with no samples has no mean to show and is left out. If that holds for each
        // of them, the title and headings still appear.
        if (s.nSamples == 0)
            continue;
        // The cells start with the text for a missing value; the three checks below replace only
        // what the statistics really hold.
        Row row { { ConditionLabel(result.condition), Speed(s.dMean), "-", "-", LoadString(kStrStatsNone) } };
        if (s.confidence95)
            row.cells[2] = Speed(s.confidence95->dLow) + " - " + Speed(s.confidence95->dHigh);
        if (s.standardDeviation)
            row.cells[3] = Speed(*s.standardDeviation);
        if (!s.outliers.empty()) {
            // The default word has to go first, because the loop takes an empty cell as the sign
            // that no separator is needed yet.
            row.cells[4].clear();
            // Indices count from 0 but runs are shown from 1: outliers 0 and 4 become "1, 5".
            for (const std::size_t index : s.outliers)
                row.cells[4] += (row.cells[4].empty() ? "" : ", ") + std::to_string(index + 1);
        }
        rows.push_back(std::move(row));
    }
    // The widths must be final before the first line is built, since a later row can widen a
    // column.
    std::size_t widths[5] = {};
    for (const Row& row : rows)
        for (std::size_t k = 0; k < 5; ++k)
            widths[k] = std::max(widths[k], TerminalWidth(row.cells[k]));
    std::string text = LoadString(kStrStatsTitle) + "\n";
    for (const Row& row : rows) {
        std::string line = PadRight(row.cells[0], widths[0]);
        // The three middle columns are right-aligned and at least 10 wide. The last one is
        // appended without padding, so its length affects no other column.
        for (std::size_t k = 1; k < 4; ++k)
            line += "  " + PadLeft(row.cells[k], std::max<std::size_t>(widths[k], 10));
        line += "  " + row.cells[4];
        text += line + "\n";
    }
    return text;
}

std::string ScalingTableText(const std::vector<ScalingRow>& rows)
{
    // Scaling compares counts with each other, so a single row says nothing.
    if (rows.size() < 2)
        return std::string();
    // The first row's processor count is the base named in the title, so the order of the rows
    // matters. A base of 1 has a wording of its own without a number; the other wording takes the
    // base twice.
    const int base = rows.front().nProcessors;
    std::string text
        = (base == 1 ? LoadString(kStrScalingTitleOne) : FormatString(kStrScalingTitle, base, base)) + "\n";
    text += PadLeft(LoadString(kStrScalingColumnProcessors), 10) + "  "
        + PadLeft(LoadString(kStrScalingColumnSpeed), 10) + "  " + PadLeft(LoadString(kStrScalingColumnSpeedUp), 8)
        + "  " + PadLeft(LoadString(kStrScalingColumnEfficiency), 10) + "\n";
    for (const ScalingRow& row : rows)
        text += FormatText("%10d  %10s  %8s  %10s\n", row.nProcessors, Speed(row.dSpeed).c_str(),
            Ratio(row.speedUp).c_str(), Ratio(row.efficiency).c_str());
    return text;
}

std::string NoiseWarningText(const NoiseAssessment& noise)
{
    if (!noise.IsNoisy())
        return std::string();
    std::string text = "ravelin-cli: " + LoadString(kStrNoiseWarning);
    // Reasons are joined with "; " on one line, with no separator before the first.
    for (std::size_t i = 0; i < noise.shownReasons.size(); ++i)
        text += (i ? "; " : "") + noise.shownReasons[i];
    return text + "\n";
}

} // namespace ravelin
