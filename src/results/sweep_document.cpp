/*
 * Builds the result document of a memory sweep through the record that describes a run. A system
 * report is made from the setup's processor facts and clock, DescribeRun turns it into a record,
 * and the load averages, the noise assessment and the sweep's points go in before
 * ResultDocumentText writes it all out.
 */
#include "results/sweep_document.h"

#include "bench/noise_check.h"
#include "platform/system_facts.h"
#include "report/system_report.h"
#include "results/result_document.h"
#include "results/run_description.h"

namespace ravelin {

std::string SweepDocumentText(const MemorySweepSetup& setup, const std::vector<std::uint32_t>& sizes,
    const std::vector<MemorySweepPoint>& points, const std::optional<LoadAverages>& loadAtStart)
{
    SystemCheckRecord check;
    check.sysInfo = setup.sysInfo;
    check.figures.fClockMHz = setup.fClockMHz;
    const SystemReport report
        = BuildSystemReport({ check.sysInfo, check.figures, CheckProcessor(check.sysInfo), {}, SystemFacts() });

    // The sources hold check and report by reference, so both have to live until this call
    // returns.
    RunRecord record = DescribeRun({ check, report, std::nullopt });
    // The sweep measured these sizes instead of the system check's.
    for (LevelRecord& level : record.system.levels)
        level.nProbeKB = 0;
    record.environment.loadBefore = loadAtStart;
    record.environment.loadAfter = SystemEnvironmentFacts().LoadAverage();
    record.noise = AssessNoise(
        {}, loadAtStart ? std::optional(loadAtStart->d1Minute) : std::nullopt, record.system.nProcessorCount);

    SweepRecord sweep;
    sweep.nPointsPerOctave = kSweepPointsPerOctave;
    sweep.qwCapKB = setup.qwCapBytes / 1024;
    // Counts the sizes asked for, not the points, so a sweep stopped early can be told from a
    // complete one.
    sweep.nPlannedSizes = static_cast<int>(sizes.size());
    if (setup.range)
        sweep.rangeKB = std::make_pair(setup.range->qwMinBytes / 1024, setup.range->qwMaxBytes / 1024);
    sweep.bandwidthProcessors = setup.bandwidthProcessors;
    for (const MemorySweepPoint& point : points)
        sweep.points.push_back({ static_cast<int>(point.dwSize / 1024), FigureValue(point.fLatencyClocks),
            FigureValue(point.fLatencyNs), FigureValue(point.fBandwidth) });
    record.sweep = std::move(sweep);
    return ResultDocumentText(record);
}

} // namespace ravelin
