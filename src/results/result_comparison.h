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
};

struct LevelComparison {
    LevelSummary a;
    LevelSummary b;
    std::optional<double> latencyRatio; // B / A; none unless both were measured
    std::optional<double> bandwidthRatio;
};

// Conditions are matched by all their settings, levels by name; both keep the order of A.
struct Comparison {
    std::vector<ConditionComparison> conditions;
    std::vector<LevelComparison> levels;
    std::vector<TestCondition> onlyInA;
    std::vector<TestCondition> onlyInB;
    std::vector<std::string> levelsOnlyInA;
    std::vector<std::string> levelsOnlyInB;
};

Comparison CompareResults(const ResultSummary& a, const ResultSummary& b);

// A condition in the words of the console's options: "units mmx,sse,sse2 / psy off / cpus 2".
std::string ConditionLabel(const TestCondition& condition);

// The comparison as the console prints it: which run is A and which B, one row per condition
// and per level, then what only one side holds.
std::string ComparisonText(const Comparison& comparison, const std::string& nameA, const ResultSummary& a,
    const std::string& nameB, const ResultSummary& b);

} // namespace ravelin
