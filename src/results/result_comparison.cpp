/*
 * Pairs the entries of two result summaries and renders how they differ. CompareResults matches
 * conditions, levels and sweep sizes and works out ratios, range overlap and p-values.
 * ComparisonReport runs it for each document against the reference and passes the result to
 * BlockText for plain text and Markdown, or to AppendCsvRows for CSV. SlowdownsBeyond runs the
 * same comparison but keeps just the significant slowdowns past a limit. Every ratio is the other
 * document's figure over the reference's, and Better decides which direction counts as an
 * improvement.
 */
#include "results/result_comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "bench/repeat_statistics.h"
#include "bench/student_t.h"
#include "bench/units.h"
#include "platform/visible_text.h"
#include "text/format_text.h"
#include "text/strings.h"
#include "text/text_width.h"

namespace ravelin {
namespace {

// All the settings of a condition in one key: the unit bits, psycho-acoustics and loop mode above
// them, the processor count above those.
std::uint64_t SettingsKey(const TestCondition& c)
{
    // Psycho-acoustics takes bit 8 of the key. A unit mask reaching that bit would let two
    // different conditions share a key, so the build stops instead.
    static_assert(
        std::all_of(std::begin(kUnits), std::end(kUnits), [](const UnitInfo& unit) { return unit.dwMask < 1u << 8; }));
    const std::uint64_t flags = ChosenUnits(c) | (c.bUsePsy ? 1u << 8 : 0u) | (c.bLoopMode ? 1u << 9 : 0u);
    // The count is widened before the shift so that its upper bits aren't lost. Unit bits 0x07
    // with psycho-acoustics on, loop mode off and 2 processors give 0x07 + 0x100 + 0x800 = 0x907.
    return flags | (static_cast<std::uint64_t>(c.nCpuCount) << 10);
}

std::optional<double> Ratio(double a, double b)
{
    // A figure of 0 or less counts as not measured, on either side. It gives no ratio, which also
    // rules out a division by zero; 2.0 against 2.5 gives 1.25.
    if (a > 0.0 && b > 0.0)
        return b / a;
    return std::nullopt;
}

// Welch's test needs a deviation from each side, and three samples make the smallest that
// says anything.
std::optional<double> WelchPValue(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() < 3 || b.size() < 3)
        return std::nullopt;
    const SampleStatistics x = Summarise(a);
    const SampleStatistics y = Summarise(b);
    // The deviation is optional in SampleStatistics, so 0 stands in where there is none.
    return WelchTTest(
        x.dMean, x.standardDeviation.value_or(0.0), x.nSamples, y.dMean, y.standardDeviation.value_or(0.0), y.nSamples)
        .dP;
}

// Index 0 gives "A" and 25 gives "Z"; from there on the position counted from one is used, so 26
// gives "#27".
std::string Letter(std::size_t index)
{
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal plus a temporary.
    if (index < 26)
        return std::string(1, static_cast<char>('A' + index));
    return std::string("#").append(std::to_string(index + 1));
}

std::string PValueText(double p)
{
    // Three decimals would show 0.0004 as "0.000", so smaller values are given as a bound. The
    // relation sign is part of the text because it differs between the two cases: 0.0312 gives "=
    // 0.031".
    return p < 0.001 ? std::string("< 0.001") : FormatText("= %.3f", p);
}

// Moves to a larger unit only when it divides exactly, so nothing is rounded and two different
// sizes can't read the same: 2048 gives "2 MB", while 1536 stays "1536 KB".
std::string SizeText(int kilobytes)
{
    if (kilobytes >= 1024 * 1024 && kilobytes % (1024 * 1024) == 0)
        return FormatText("%d GB", kilobytes / (1024 * 1024));
    if (kilobytes >= 1024 && kilobytes % 1024 == 0)
        return FormatText("%d MB", kilobytes / 1024);
    return FormatText("%d KB", kilobytes);
}

// A value of 0 or less shows as a dash, in line with Ratio, which gives none for it. The decimals
// argument fills the * in the format, so 3.46 with one decimal and "ns" gives "3.5 ns".
std::string Figure(double value, int decimals, const char* unit)
{
    return value > 0.0 ? FormatText("%.*f %s", decimals, value, unit) : std::string("-");
}

std::string RatioText(const std::optional<double>& ratio)
{
    return ratio ? FormatText("%.2f", *ratio) : std::string("-");
}

// One table of a comparison, in display texts; figures are right-aligned, words left-aligned.
struct Table {
    // The header sets the column count. Each row and the left flags need at least as many entries,
    // because TableText indexes them by the header's columns.
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> left; // per column
};

std::string TableText(const Table& table, CompareFormat format)
{
    const std::size_t columns = table.header.size();
    std::string text;
    // Markdown leaves the column layout to its renderer, so this branch returns before any widths
    // are measured.
    if (format == CompareFormat::Markdown) {
        const auto line = [&](const std::vector<std::string>& cells) {
            std::string row = "|";
            for (const std::string& cell : cells)
                row.append(" ").append(cell).append(" |");
            return row + "\n";
        };
        text += line(table.header);
        std::string rule = "|";
        // A colon at the end of the dashes is Markdown's mark for a right-aligned column.
        for (std::size_t k = 0; k < columns; ++k)
            rule += table.left[k] ? "---|" : "---:|";
        text += rule + "\n";
        for (const auto& row : table.rows)
            text += line(row);
        return text;
    }
    // Each column is as wide as its widest cell, header included. The width is taken by
    // TerminalWidth because size() counts bytes, which would misalign columns that hold multi-byte
    // characters.
    std::vector<std::size_t> widths(columns, 0);
    for (std::size_t k = 0; k < columns; ++k) {
        widths[k] = TerminalWidth(table.header[k]);
        for (const auto& row : table.rows)
            widths[k] = std::max(widths[k], TerminalWidth(row[k]));
    }
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string row;
        for (std::size_t k = 0; k < columns; ++k) {
            const bool left = table.left[k];
            if (k > 0)
                row += "  ";
            // A left-aligned last column isn't padded, since nothing follows it.
            row += left ? (k + 1 == columns ? cells[k] : PadRight(cells[k], widths[k])) : PadLeft(cells[k], widths[k]);
        }
        // When the last cell is empty, the separator and the padding before it would otherwise
        // stay as trailing blanks.
        while (!row.empty() && row.back() == ' ')
            row.pop_back();
        return row + "\n";
    };
    text += line(table.header);
    for (const auto& row : table.rows)
        text += line(row);
    return text;
}

// Quotes a field only if it holds a comma, a quote or a line feed, and doubles each quote inside.
// The label "units mmx,sse / psy off / cpus 2" holds a comma, so it is quoted and stays one field.
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string CsvLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t k = 0; k < fields.size(); ++k)
        line.append(k ? "," : "").append(CsvField(fields[k]));
    return line + "\n";
}

// An unmeasured figure becomes an empty field rather than the dash of the tables, so the column
// holds nothing but numbers. Measured ones keep six significant digits.
std::string CsvNumber(double value)
{
    return value > 0.0 ? FormatText("%.6g", value) : std::string();
}

std::string CsvRatio(const std::optional<double>& ratio)
{
    return ratio ? FormatText("%.6g", *ratio) : std::string();
}

// Positive is an improvement for every measure, so a latency ratio of 1.041 gives "-4.10".
std::string CsvChange(const std::optional<double>& ratio, Better better)
{
    return ratio ? FormatText("%.2f", ChangePercent(*ratio, better)) : std::string();
}

// The p-value decides whenever there is one. The overlap of the ranges is the fallback for
// conditions with too few samples on a side, and its wording carries no number.
std::string Verdict(const ConditionComparison& row)
{
    if (row.pValue)
        return FormatString(
            IsSignificant(row) ? kStrCompareSignificant : kStrCompareNotSignificant, PValueText(*row.pValue).c_str());
    return LoadString(row.bWithinNoise ? kStrCompareWithinNoise : kStrCompareOutsideNoise);
}

std::string ChangeCell(const std::optional<double>& ratio, Better better)
{
    return ratio ? ChangeText(*ratio, better) : std::string("-");
}

// One document against the reference, as text or Markdown.
std::string BlockText(const Comparison& comparison, const std::string& a, const std::string& b, CompareFormat format)
{
    // Each table and the closing list begin with a blank line of their own, so a part that is left
    // out leaves no gap behind.
    std::string text;
    const bool markdown = format == CompareFormat::Markdown;
    if (!comparison.conditions.empty()) {
        Table table;
        // The flags follow the order of the header below: the condition, the change and the
        // verdict are words, the medians and their ratio are figures.
        table.left = { true, false, false, false, true, true };
        table.header = { LoadString(kStrStatsCondition), FormatString(kStrCompareMedian, a.c_str()),
            FormatString(kStrCompareMedian, b.c_str()), b + "/" + a, LoadString(kStrCompareChange),
            LoadString(kStrCompareVerdict) };
        // Remembers whether at least one row had no p-value and was judged by its ranges. The note
        // on that rule is printed only then.
        bool overlapRule = false;
        for (const ConditionComparison& row : comparison.conditions) {
            table.rows.push_back({ ConditionLabel(row.a.settings), FormatText("%.2fx", row.a.dMedian),
                FormatText("%.2fx", row.b.dMedian), RatioText(row.ratio), ChangeCell(row.ratio, Better::Higher),
                Verdict(row) });
            overlapRule = overlapRule || !row.pValue;
        }
        text.append("\n").append(TableText(table, format));
        // In Markdown a line directly below a table would be read as another row of it, so a blank
        // line goes first.
        if (overlapRule)
            text.append(markdown ? "\n" : "").append(LoadString(kStrCompareNoiseNote)).append("\n");
    }
    // Adds two rows for one level or size, latency before bandwidth. One measured figure on either
    // side is enough for both rows, and the gaps show as dashes. Latency is compared with
    // Better::Lower, so a ratio below 1 reads as faster.
    const auto measureRows = [&](Table& table, const std::string& item, double latencyA, double latencyB,
                                 const std::optional<double>& latencyRatio, double bandwidthA, double bandwidthB,
                                 const std::optional<double>& bandwidthRatio) {
        // A measure neither side has (a run without the system check) says nothing.
        if (latencyA <= 0.0 && latencyB <= 0.0 && bandwidthA <= 0.0 && bandwidthB <= 0.0)
            return;
        table.rows.push_back({ item, LoadString(kStrCompareLatency), Figure(latencyA, 2, "ns"),
            Figure(latencyB, 2, "ns"), RatioText(latencyRatio), ChangeCell(latencyRatio, Better::Lower) });
        table.rows.push_back({ item, LoadString(kStrCompareBandwidth), Figure(bandwidthA, 0, "MB/s"),
            Figure(bandwidthB, 0, "MB/s"), RatioText(bandwidthRatio), ChangeCell(bandwidthRatio, Better::Higher) });
    };
    if (!comparison.levels.empty()) {
        Table table;
        table.left = { true, true, false, false, false, true };
        table.header = { LoadString(kStrCompareLevel), LoadString(kStrCompareMeasure), a, b, b + "/" + a,
            LoadString(kStrCompareChange) };
        for (const LevelComparison& row : comparison.levels)
            measureRows(table, row.a.strLevel, row.a.dLatencyNs, row.b.dLatencyNs, row.latencyRatio,
                row.a.dBandwidthMBs, row.b.dBandwidthMBs, row.bandwidthRatio);
        // Every level may have been skipped by measureRows, and a header without rows is not worth
        // printing.
        if (!table.rows.empty())
            text.append("\n").append(TableText(table, format));
    }
    if (!comparison.sweep.empty()) {
        Table table;
        table.left = { true, true, false, false, false, true };
        table.header = { LoadString(kStrCompareSize), LoadString(kStrCompareMeasure), a, b, b + "/" + a,
            LoadString(kStrCompareChange) };
        for (const SweepComparison& row : comparison.sweep)
            measureRows(table, SizeText(row.a.nSizeKB), row.a.dLatencyNs, row.b.dLatencyNs, row.latencyRatio,
                row.a.dBandwidthMBs, row.b.dBandwidthMBs, row.bandwidthRatio);
        if (!table.rows.empty())
            text.append("\n").append(TableText(table, format));
    }

    // Entries without a partner are collected first, so that the blank line before them is written
    // only if there are some. For each kind the reference's entries come before the other
    // document's.
    std::vector<std::string> only;
    for (const TestCondition& condition : comparison.onlyInA)
        only.push_back(FormatString(kStrCompareOnlyIn, a.c_str(), ConditionLabel(condition).c_str()));
    for (const TestCondition& condition : comparison.onlyInB)
        only.push_back(FormatString(kStrCompareOnlyIn, b.c_str(), ConditionLabel(condition).c_str()));
    for (const std::string& level : comparison.levelsOnlyInA)
        only.push_back(
            FormatString(kStrCompareOnlyIn, a.c_str(), FormatString(kStrCompareLevelNamed, level.c_str()).c_str()));
    for (const std::string& level : comparison.levelsOnlyInB)
        only.push_back(
            FormatString(kStrCompareOnlyIn, b.c_str(), FormatString(kStrCompareLevelNamed, level.c_str()).c_str()));
    for (const int size : comparison.sizesOnlyInA)
        only.push_back(FormatString(
            kStrCompareOnlyIn, a.c_str(), FormatString(kStrCompareSizeNamed, SizeText(size).c_str()).c_str()));
    for (const int size : comparison.sizesOnlyInB)
        only.push_back(FormatString(
            kStrCompareOnlyIn, b.c_str(), FormatString(kStrCompareSizeNamed, SizeText(size).c_str()).c_str()));
    if (!only.empty())
        text += "\n";
    for (const std::string& line : only)
        text.append(markdown ? "- " : "").append(line).append("\n");
    return text;
}

// Each row written here has the eleven fields of the header line in ComparisonReport, in the same
// order. A new field has to go into the header and into all the row forms below, or the columns
// shift.
void AppendCsvRows(std::string& text, const Comparison& comparison, const std::string& a, const std::string& b)
{
    for (const ConditionComparison& row : comparison.conditions) {
        // These words are fixed literals, unlike those of Verdict, so the column doesn't depend on
        // the loaded strings.
        const std::string verdict = row.pValue ? (IsSignificant(row) ? "significant" : "not significant")
                                               : (row.bWithinNoise ? "within noise" : "outside noise");
        text += CsvLine(
            { a, b, "condition", ConditionLabel(row.a.settings), "speed_x", FormatText("%.6g", row.a.dMedian),
                FormatText("%.6g", row.b.dMedian), CsvRatio(row.ratio), CsvChange(row.ratio, Better::Higher),
                row.pValue ? FormatText("%.6g", *row.pValue) : std::string(), verdict });
    }
    // Both rows are written even when neither side measured anything; the values, ratio and change
    // are then empty. The p-value and verdict stay empty for these measures because no test is
    // made on them.
    const auto measures = [&](const char* kind, const std::string& item, double latencyA, double latencyB,
                              const std::optional<double>& latencyRatio, double bandwidthA, double bandwidthB,
                              const std::optional<double>& bandwidthRatio) {
        text += CsvLine({ a, b, kind, item, "latency_ns", CsvNumber(latencyA), CsvNumber(latencyB),
            CsvRatio(latencyRatio), CsvChange(latencyRatio, Better::Lower), "", "" });
        text += CsvLine({ a, b, kind, item, "bandwidth_mb_per_s", CsvNumber(bandwidthA), CsvNumber(bandwidthB),
            CsvRatio(bandwidthRatio), CsvChange(bandwidthRatio, Better::Higher), "", "" });
    };
    for (const LevelComparison& row : comparison.levels)
        measures("level", row.a.strLevel, row.a.dLatencyNs, row.b.dLatencyNs, row.latencyRatio, row.a.dBandwidthMBs,
            row.b.dBandwidthMBs, row.bandwidthRatio);
    for (const SweepComparison& row : comparison.sweep)
        measures("size_kb", std::to_string(row.a.nSizeKB), row.a.dLatencyNs, row.b.dLatencyNs, row.latencyRatio,
            row.a.dBandwidthMBs, row.b.dBandwidthMBs, row.bandwidthRatio);
    // The six fields from measure to p_value stay empty, and the verdict column names the side
    // that holds the item.
    const auto only = [&](const std::string& side, const char* kind, const std::string& item) {
        text += CsvLine({ a, b, kind, item, "", "", "", "", "", "", std::string("only in ").append(side) });
    };
    for (const TestCondition& condition : comparison.onlyInA)
        only(a, "condition", ConditionLabel(condition));
    for (const TestCondition& condition : comparison.onlyInB)
        only(b, "condition", ConditionLabel(condition));
    for (const std::string& level : comparison.levelsOnlyInA)
        only(a, "level", level);
    for (const std::string& level : comparison.levelsOnlyInB)
        only(b, "level", level);
    for (const int size : comparison.sizesOnlyInA)
        only(a, "size_kb", std::to_string(size));
    for (const int size : comparison.sizesOnlyInB)
        only(b, "size_kb", std::to_string(size));
}

} // namespace

bool IsSignificant(const ConditionComparison& row)
{
    // The limit itself doesn't count, so a p-value of exactly 0.05 is not significant. Without a
    // p-value the answer is false, however far apart the ranges lie.
    return row.pValue && *row.pValue < kSignificanceLevel;
}

double ChangePercent(double ratio, Better better)
{
    // The change is measured against the reference's figure in both directions, so it isn't
    // symmetric: a latency ratio of 0.5 gives 50, and one of 2 gives -100.
    return (better == Better::Higher ? ratio - 1.0 : 1.0 - ratio) * 100.0;
}

std::string ChangeText(double ratio, Better better)
{
    const double change = ChangePercent(ratio, better);
    // Below 0.05 the one decimal printed further down would round to "0.0", giving a faster or
    // slower by nothing. A ratio of 1.0004 is a change of 0.04 and ends here.
    if (std::fabs(change) < 0.05)
        return LoadString(kStrCompareNoChange);
    // The sign has gone into the choice of words, so the number is printed without it.
    return FormatString(
        change > 0.0 ? kStrCompareFaster : kStrCompareSlower, FormatText("%.1f", std::fabs(change)).c_str());
}

std::string ConditionLabel(const TestCondition& condition)
{
    std::string units;
    for (const UnitInfo& unit : kUnits) {
        // Each table entry points to its own flag in TestCondition, so kUnits alone sets which
        // units can appear and in what order.
        if (!(condition.*unit.pCondition))
            continue;
        if (!units.empty())
            units += ',';
        units += unit.szOptionName;
    }
    // Without a chosen unit the label reads "units none / psy off / cpus 1". Loop mode is
    // mentioned only when it is on.
    std::string label = "units " + (units.empty() ? std::string("none") : units) + " / psy "
        + (condition.bUsePsy ? "on" : "off") + " / cpus " + std::to_string(condition.nCpuCount);
    if (condition.bLoopMode)
        label += " / loop";
    return label;
}

Comparison CompareResults(const ResultSummary& a, const ResultSummary& b)
{
    // Each side's first condition, level and size of a kind, found by hash so that large
    // documents compare in linear time.
    std::unordered_map<std::uint64_t, std::size_t> conditionsOfA, conditionsOfB;
    // emplace leaves an existing entry alone, so a repeated key keeps the index of its first
    // appearance. The maps for levels and sizes work the same way.
    for (std::size_t i = 0; i < a.conditions.size(); ++i)
        conditionsOfA.emplace(SettingsKey(a.conditions[i].settings), i);
    for (std::size_t i = 0; i < b.conditions.size(); ++i)
        conditionsOfB.emplace(SettingsKey(b.conditions[i].settings), i);
    std::unordered_map<std::string, std::size_t> levelsOfA, levelsOfB;
    for (std::size_t i = 0; i < a.levels.size(); ++i)
        levelsOfA.emplace(a.levels[i].strLevel, i);
    for (std::size_t i = 0; i < b.levels.size(); ++i)
        levelsOfB.emplace(b.levels[i].strLevel, i);
    std::unordered_map<int, std::size_t> sizesOfA, sizesOfB;
    for (std::size_t i = 0; i < a.sweep.size(); ++i)
        sizesOfA.emplace(a.sweep[i].nSizeKB, i);
    for (std::size_t i = 0; i < b.sweep.size(); ++i)
        sizesOfB.emplace(b.sweep[i].nSizeKB, i);

    Comparison comparison;
    // Walking a keeps its order in the result. A condition repeated in a gives one row for each
    // appearance, all set against the same entry of b.
    for (const ConditionSummary& x : a.conditions) {
        const auto match = conditionsOfB.find(SettingsKey(x.settings));
        if (match == conditionsOfB.end()) {
            comparison.onlyInA.push_back(x.settings);
            continue;
        }
        const ConditionSummary& y = b.conditions[match->second];
        // Two ranges overlap when each starts no later than the other ends, and touching counts.
        // 2.0 to 2.4 overlaps 2.3 to 2.8, but not 2.5 to 2.8, because 2.5 lies above 2.4.
        const bool overlap = x.dMinimum <= y.dMaximum && y.dMinimum <= x.dMaximum;
        // The braces fill ConditionComparison in the order its fields are declared, so reordering
        // that struct means changing this line too.
        comparison.conditions.push_back(
            { x, y, Ratio(x.dMedian, y.dMedian), overlap, WelchPValue(x.speeds, y.speeds) });
    }
    // This pass adds only the keys that a lacks altogether, in the order of b.
    for (const ConditionSummary& y : b.conditions) {
        if (!conditionsOfA.contains(SettingsKey(y.settings)))
            comparison.onlyInB.push_back(y.settings);
    }

    // Names have to be identical. A level spelled differently on the two sides ends up in both
    // one-sided lists instead of in a pair.
    for (const LevelSummary& x : a.levels) {
        const auto match = levelsOfB.find(x.strLevel);
        if (match == levelsOfB.end()) {
            comparison.levelsOnlyInA.push_back(x.strLevel);
            continue;
        }
        const LevelSummary& y = b.levels[match->second];
        // The two ratios are independent, so a level with bandwidth missing on one side still gets
        // its latency ratio.
        comparison.levels.push_back(
            { x, y, Ratio(x.dLatencyNs, y.dLatencyNs), Ratio(x.dBandwidthMBs, y.dBandwidthMBs) });
    }
    for (const LevelSummary& y : b.levels) {
        if (!levelsOfA.contains(y.strLevel))
            comparison.levelsOnlyInB.push_back(y.strLevel);
    }

    // Neighbouring sizes are not interpolated: 500 KB in a and 512 KB in b are listed as one-sided
    // sizes.
    for (const SweepPointSummary& x : a.sweep) {
        const auto match = sizesOfB.find(x.nSizeKB);
        if (match == sizesOfB.end()) {
            comparison.sizesOnlyInA.push_back(x.nSizeKB);
            continue;
        }
        const SweepPointSummary& y = b.sweep[match->second];
        comparison.sweep.push_back(
            { x, y, Ratio(x.dLatencyNs, y.dLatencyNs), Ratio(x.dBandwidthMBs, y.dBandwidthMBs) });
    }
    for (const SweepPointSummary& y : b.sweep) {
        if (!sizesOfA.contains(y.nSizeKB))
            comparison.sizesOnlyInB.push_back(y.nSizeKB);
    }
    return comparison;
}

// The reference has to be smaller than the number of documents, because it is used directly as a
// subscript. With the reference as the sole document, the result is just its legend line, or the
// header line in CSV.
std::string ComparisonReport(
    const std::vector<ComparedDocument>& documents, std::size_t reference, CompareFormat format)
{
    std::string text;
    if (format == CompareFormat::Csv) {
        text += CsvLine({ "reference", "document", "kind", "item", "measure", "reference_value", "value", "ratio",
            "change_percent", "p_value", "verdict" });
        // The rows carry document names rather than letters, since CSV output has no legend to
        // explain a letter. The single header line above serves the rows of all documents.
        for (std::size_t i = 0; i < documents.size(); ++i)
            if (i != reference)
                AppendCsvRows(text, CompareResults(documents[reference].summary, documents[i].summary),
                    VisibleText(documents[reference].strName), VisibleText(documents[i].strName));
        return text;
    }
    const bool markdown = format == CompareFormat::Markdown;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const ResultSummary& summary = documents[i].summary;
        // This legend introduces the letters that the headings and tables use. They follow the
        // position in the list, not the role, so with the second of three documents as reference,
        // B is the reference and the ratio columns read "A/B" and "C/B".
        std::string line = Letter(i) + ": " + VisibleText(documents[i].strName) + ": " + summary.strProgram + ", "
            + summary.strLocalTime + ", " + summary.strProcessor;
        // With two documents there is a single comparison, and its "B/A" column already tells
        // which is the reference. The mark here and the headings below appear from three documents
        // on.
        if (i == reference && documents.size() > 2)
            line.append(" ").append(LoadString(kStrCompareReference));
        text.append(markdown ? "- " : "").append(line).append("\n");
    }
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (i == reference)
            continue;
        if (documents.size() > 2)
            text.append("\n")
                .append(markdown ? "### " : "")
                .append(FormatString(kStrCompareAgainst, Letter(i).c_str(), Letter(reference).c_str()))
                .append("\n");
        // The reference goes first in both calls. Swapping the order in one of them would put the
        // figures under the wrong letters.
        text += BlockText(
            CompareResults(documents[reference].summary, documents[i].summary), Letter(reference), Letter(i), format);
    }
    return text;
}

std::vector<std::string> SlowdownsBeyond(
    const std::vector<ComparedDocument>& documents, std::size_t reference, double percent)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (i == reference)
            continue;
        // The loop binds to a member of the returned temporary, which keeps the whole Comparison
        // alive until the loop ends. The rows can therefore be used by reference without a named
        // copy.
        for (const ConditionComparison& row :
            CompareResults(documents[reference].summary, documents[i].summary).conditions) {
            // Significance needs a p-value, and so three samples on each side. Conditions with
            // shorter runs give no line here, however slow they are.
            if (!row.ratio || !IsSignificant(row))
                continue;
            // Negated so that a slowdown is positive and a speed-up is negative. A speed ratio of
            // 0.75 gives 25, which is reported for a limit of 20 but not for one of 25, as the
            // limit itself has to be exceeded.
            const double slower = -ChangePercent(*row.ratio, Better::Higher);
            if (slower > percent)
                lines.push_back(FormatString(kStrCompareSlowdown, VisibleText(documents[i].strName).c_str(),
                    FormatText("%.1f %%", slower).c_str(), VisibleText(documents[reference].strName).c_str(),
                    ConditionLabel(row.a.settings).c_str(), FormatText("%g", percent).c_str()));
        }
    }
    return lines;
}

} // namespace ravelin
