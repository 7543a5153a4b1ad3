#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bench/test_condition.h"

namespace ravelin {

// What a comparison reads back from a result document.
struct ConditionSummary {
    TestCondition settings;
    int nSamples = 0;
    std::vector<double> speeds; // each sample's speed_x in the order measured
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

// One size of a memory sweep's document.
struct SweepPointSummary {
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
    std::vector<SweepPointSummary> sweep; // memory_sweep.points of a --sweep document
};

struct ResultReadOutcome {
    std::optional<ResultSummary> summary;
    std::string error; // one line saying why the text is no result document; set when summary is empty
};

// What a document may hold. A real one is a few KB; the bounds keep a hostile file's time and
// memory small: the reader builds only the members a comparison reads, at most kMostReadValues of
// them, nested at most kDeepestNesting levels.
constexpr std::size_t kMostDocumentBytes = 16 * 1024 * 1024;
constexpr std::size_t kMostReadValues = 262144;
constexpr int kDeepestNesting = 32;
// Figures (speeds, latencies, bandwidths) outside 0 .. kHighestFigure are refused, as are
// processor counts outside 1 .. kMostProcessors.
constexpr double kHighestFigure = 1e9;
constexpr int kMostProcessors = 65536;

ResultReadOutcome ReadResultSummary(const std::string& text);

} // namespace ravelin
