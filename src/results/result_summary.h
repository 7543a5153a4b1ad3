#pragma once
#include <optional>
#include <string>
#include <vector>

#include "bench/test_condition.h"

namespace ravelin {

// What a comparison reads back from a result document.
struct ConditionSummary {
    TestCondition settings;
    int nSamples = 0;
    double dMinimum = 0.0;
    double dMedian = 0.0;
    double dMaximum = 0.0;
};

struct LevelSummary {
    std::string strLevel; // "L1", "L2", "L3", "memory"
    int nSizeKB = 0;
    double dLatencyNs = 0.0; // 0: not measured
    double dBandwidthMBs = 0.0; // 0: not measured
};

struct ResultSummary {
    std::string strProgram; // "Ravelin 1.28"
    std::string strLocalTime;
    std::string strProcessor; // the report's processor line
    std::vector<ConditionSummary> conditions;
    std::vector<LevelSummary> levels;
};

struct ResultReadOutcome {
    std::optional<ResultSummary> summary;
    std::string error; // one line saying why the text is no result document; set when summary is empty
};

ResultReadOutcome ReadResultSummary(const std::string& text);

} // namespace ravelin
