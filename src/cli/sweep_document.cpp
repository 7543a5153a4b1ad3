/*
 * Builds the result document of a memory sweep from its setup, planned sizes and measured points.
 * It fills an application object from the setup, derives the general run record from that, and
 * then adds load, noise and the sweep itself before turning the record into text. The load after
 * the run is read here, so the call belongs directly after the sweep.
 */
#include "cli/sweep_document.h"

#include "app/bench_app.h"
#include "app/run_description.h"
#include "bench/noise_check.h"
#include "cli/console_user_interaction.h"
#include "results/result_document.h"

namespace ravelin {

std::string SweepDocumentText(const MemorySweepSetup& setup, const std::vector<std::uint32_t>& sizes,
    const std::vector<MemorySweepPoint>& points, const std::optional<LoadAverages>& loadAtStart)
{
    CConsoleUserInteraction user;
    CBenchApp app(BenchAppServices { user });
    // The processor facts and clock go in before the system report is built from the application
    // object.
    app.m_sysInfo = setup.sysInfo;
    app.m_fClockMHz = setup.fClockMHz;
    CBenchDlgFields dialog;
    app.BuildSystemReport(dialog);

    RunRecord record = DescribeRun({ app, dialog, std::nullopt });
    // The sweep measured these sizes instead of the system check's.
    for (LevelRecord& level : record.system.levels)
        level.nProbeKB = 0;
    record.environment.loadBefore = loadAtStart;
    record.environment.loadAfter = SystemEnvironmentFacts().LoadAverage();
    // There are no benchmark results to judge, so the first argument is empty and only the
    // one-minute load at the start is passed, if known.
    record.noise = AssessNoise(
        {}, loadAtStart ? std::optional(loadAtStart->d1Minute) : std::nullopt, record.system.nProcessorCount);

    SweepRecord sweep;
    sweep.nPointsPerOctave = kSweepPointsPerOctave;
    sweep.qwCapKB = setup.qwCapBytes / 1024;
    // This counts the planned sizes, not the points, so a sweep that was stopped early can be told
    // from a complete one.
    sweep.nPlannedSizes = static_cast<int>(sizes.size());
    if (setup.range)
        sweep.rangeKB = std::make_pair(setup.range->qwMinBytes / 1024, setup.range->qwMaxBytes / 1024);
    sweep.bandwidthProcessors = setup.bandwidthProcessors;
    // Sizes are given in whole KB: a point of 24576 bytes is stored as 24.
    for (const MemorySweepPoint& point : points)
        sweep.points.push_back({ static_cast<int>(point.dwSize / 1024), FigureValue(point.fLatencyClocks),
            FigureValue(point.fLatencyNs), FigureValue(point.fBandwidth) });
    record.sweep = std::move(sweep);
    return ResultDocumentText(record);
}

} // namespace ravelin
