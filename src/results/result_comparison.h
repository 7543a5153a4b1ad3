#pragma once
#include <optional>
#include <string>
#include <vector>

#include "results/result_summary.h"

namespace ravelin {

struct ConditionComparison {
    ConditionSummary a;
    ConditionSummary b;
    std::optional<double> ratio; // B / A of the medians; none when A measured nothing
    bool bWithinNoise = false; // the two ranges from minimum to maximum overlap
    // Welch's t-test of the two sides' samples, with three or more on each side; else the
    // overlap of the ranges is all there is.
    std::optional<double> pValue;
};

struct LevelComparison {
    LevelSummary a;
    LevelSummary b;
    std::optional<double> latencyRatio; // B / A; none unless both were measured
    std::optional<double> bandwidthRatio;
};

struct SweepComparison {
    SweepPointSummary a;
    SweepPointSummary b;
    std::optional<double> latencyRatio;
    std::optional<double> bandwidthRatio;
};

// Conditions are matched by all their settings, levels by name, sweep points by their exact
// size; all keep the order of A.
struct Comparison {
    std::vector<ConditionComparison> conditions;
    std::vector<LevelComparison> levels;
    std::vector<SweepComparison> sweep;
    std::vector<TestCondition> onlyInA;
    std::vector<TestCondition> onlyInB;
    std::vector<std::string> levelsOnlyInA;
    std::vector<std::string> levelsOnlyInB;
    std::vector<int> sizesOnlyInA; // KB
    std::vector<int> sizesOnlyInB;
};

Comparison CompareResults(const ResultSummary& a, const ResultSummary& b);

// Below this p-value a difference is called significant.
inline constexpr double kSignificanceLevel = 0.05;
bool IsSignificant(const ConditionComparison& row);

// Which way is better for a figure: speed and bandwidth up, latency down.
enum class Better { Higher, Lower };

// How much better (positive) or worse (negative) B is than A, in percent of A's figure, for a
// ratio B / A: a speed ratio of 1.123 is 12.3, a latency ratio of 1.041 is -4.1.
double ChangePercent(double ratio, Better better);
// The same in words: "12.3 % faster", "4.1 % slower", "no change" (under 0.05 %).
std::string ChangeText(double ratio, Better better);

// A condition in the words of the console's options: "units mmx,sse,sse2 / psy off / cpus 2".
std::string ConditionLabel(const TestCondition& condition);

struct ComparedDocument {
    std::string strName; // as the user named the file
    ResultSummary summary;
};

enum class CompareFormat { Text, Markdown, Csv };

// Every document against the reference (an index into documents): which documents they are,
// then for each other one its conditions, levels and sweep sizes beside the reference's, with
// the ratio, the change in words and whether it is significant, and what only one side holds.
std::string ComparisonReport(
    const std::vector<ComparedDocument>& documents, std::size_t reference, CompareFormat format);

// One line for each condition of a document that is significantly slower than the reference's
// by more than percent; empty when there is none.
std::vector<std::string> SlowdownsBeyond(
    const std::vector<ComparedDocument>& documents, std::size_t reference, double percent);

} // namespace ravelin
