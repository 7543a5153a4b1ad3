#pragma once
#include <QDate>
#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "measure/memory_sweep.h"
#include "platform/qt/qt_bench_notify.h"

class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QSpinBox;
class QLineSeries;
class QLogValueAxis;
class QPushButton;
class QValueAxis;

namespace ravelin {

class ISystemCheckProbes;

// The memory hierarchy as a chart: latency and read bandwidth against a log-2 size axis, with a
// marker at each reported cache size. The points come from a sweep it runs (drawn as they
// arrive, with Stop and a progress text) or from a recorded one. It is a window of its own beside
// the main dialog, which it never blocks.
class CMemoryChartWnd final : public QDialog {
    Q_OBJECT
public:
    // Makes the sweep of "Measure again"; a window without one only shows what it was given.
    using SweepFactory = std::function<std::unique_ptr<CMemorySweep>()>;
    // Asks for the file to save to: the dialog's title, the proposed path and the file type.
    using SaveFileAsker
        = std::function<QString(const QString& title, const QString& proposedPath, const QString& filter)>;
    enum class SaveKind { Png, Csv };

    // processorName and clockMHz name the measured machine in the saved chart's title line.
    CMemoryChartWnd(const MemorySweepCaches& caches, float clockMHz, const std::string& processorName, QWidget* owner);
    // Stops a running sweep and waits for the size it is measuring.
    ~CMemoryChartWnd() override;

    void SetSweepFactory(SweepFactory factory);
    // Runs the sweep on its worker; the size axis spans its planned sizes from the start.
    void StartSweep(std::unique_ptr<CMemorySweep> sweep);
    // Shows the points of a recorded sweep, measured on that day; nothing is measured.
    void ShowRecorded(const std::vector<MemorySweepPoint>& points, QDate measuredOn);
    // The Stop button: the sweep ends after the size being measured.
    void OnStop();
    // "Measure again": a new sweep from the factory, when no sweep runs and measuring is allowed,
    // with the sizes MIN-MAX and the number of bandwidth threads the two fields give (as
    // ravelin-cli --sweep-range and --threads take them); a field that is not valid is named in
    // the progress text and nothing starts.
    void OnMeasureAgain();
    // Measuring is not allowed while the main dialog's test runs: the two would disturb each
    // other's figures.
    void SetMeasuringAllowed(bool bAllowed);

    // The chart alone under its title line, as "Save PNG..." writes it; the points (and the
    // caches) as a CSV file.
    QImage ChartImage() const;
    QString TitleLine() const;
    bool SaveChartPng(const QString& path) const;
    bool SaveCsv(const QString& path) const;
    // Where a save dialog opens: the folder of the last save, else the user's pictures (PNG) or
    // documents (CSV) folder, else the home folder.
    QString SaveFolder(SaveKind kind) const;
    void SetSaveFileAsker(SaveFileAsker asker) { m_askSaveFile = std::move(asker); }

    bool IsSweepRunning() const { return m_bRunning; }
    const std::vector<MemorySweepPoint>& Points() const { return m_points; }
    QChart* Chart() const { return m_pChart; }
    QChartView* ChartView() const { return m_pView; }
    QLineSeries* LatencySeries() const { return m_pLatency; }
    QLineSeries* BandwidthSeries() const { return m_pBandwidth; }
    QCategoryAxis* SizeAxis() const { return m_pSizeAxis; }
    // The markers: one vertical line per reported cache size at log2 of its bytes, labelled on
    // the top axis at the same place.
    const std::vector<QLineSeries*>& CacheMarkers() const { return m_markers; }
    QCategoryAxis* CacheAxis() const { return m_pCacheAxis; }
    QLabel* ProgressLabel() const { return m_pProgress; }
    QPushButton* StopButton() const { return m_pStop; }
    QPushButton* MeasureAgainButton() const { return m_pMeasureAgain; }
    QPushButton* SavePngButton() const { return m_pSavePng; }
    QPushButton* SaveCsvButton() const { return m_pSaveCsv; }
    QPushButton* CloseButton() const { return m_pClose; }
    QLineEdit* RangeField() const { return m_pRange; }
    QSpinBox* ThreadsField() const { return m_pThreads; }

signals:
    // A sweep started (true) or ended (false).
    void SweepRunningChanged(bool bRunning);

protected:
    bool event(QEvent* event) override;
    void reject() override;

private:
    void AddPoint(const MemorySweepPoint& point);
    void SetSizeRange(std::uint64_t largestBytes);
    // Names every octave of the size axis, or every second, third... when the plot is too narrow.
    int SizeLabelStep() const;
    void LabelSizeAxis();
    void FitValueAxes();
    void OnSavePng();
    void OnSaveCsv();
    // The file the user picks in a save dialog of that kind, empty when cancelled.
    QString AskSaveFile(SaveKind kind, int titleId, const QString& fileName, const QString& filter);
    void ShowSaveFailed(const QString& path);
    void UpdateMeasureAgain();

    MemorySweepCaches m_caches;
    float m_fClockMHz;
    QString m_strProcessor;
    QDate m_measuredOn;
    SweepFactory m_makeSweep;
    SaveFileAsker m_askSaveFile;
    QString m_strLastFolder;
    bool m_bMeasuringAllowed = true;
    int m_nOctaves = 0;
    int m_nSizeLabelStep = 0;
    // Declared before the sweep, so that it outlives the sweep's worker.
    CQtBenchNotify m_notify;
    std::unique_ptr<CMemorySweep> m_pSweep;
    std::vector<MemorySweepPoint> m_points;
    bool m_bRunning = false;
    bool m_bClosePending = false;

    QChart* m_pChart = nullptr;
    QChartView* m_pView = nullptr;
    QLineSeries* m_pLatency = nullptr;
    QLineSeries* m_pBandwidth = nullptr;
    QCategoryAxis* m_pSizeAxis = nullptr;
    QCategoryAxis* m_pCacheAxis = nullptr;
    std::vector<QLineSeries*> m_markers;
    QLogValueAxis* m_pLatencyAxis = nullptr;
    QValueAxis* m_pBandwidthAxis = nullptr;
    QLabel* m_pProgress = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pMeasureAgain = nullptr;
    QPushButton* m_pSavePng = nullptr;
    QPushButton* m_pSaveCsv = nullptr;
    QPushButton* m_pClose = nullptr;
    QWidget* m_pShapeRow = nullptr;
    QLineEdit* m_pRange = nullptr;
    QSpinBox* m_pThreads = nullptr;
};

// The context menu's "Memory chart…": a chart window for this machine with the system check's
// processor record and clock, whose sweeps measure with these probes. It is not shown yet.
CMemoryChartWnd* CreateMemoryChart(const SystemCheckRecord& check, ISystemCheckProbes& probes, QWidget* owner);

} // namespace ravelin
