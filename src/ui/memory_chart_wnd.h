#pragma once
#include <QDialog>

#include <memory>
#include <vector>

#include "app/memory_sweep.h"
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

class CBenchApp;
class ISystemCheckProbes;

// The memory hierarchy as a chart: latency and read bandwidth against a log-2 size axis, with a
// marker at each reported cache size. The points come from a sweep it runs (drawn as they
// arrive, with Stop and a progress text) or from a recorded one.
class CMemoryChartWnd final : public QDialog {
    Q_OBJECT
public:
    CMemoryChartWnd(const MemorySweepCaches& caches, float clockMHz, QWidget* owner);
    // Stops a running sweep and waits for the size it is measuring.
    ~CMemoryChartWnd() override;

    // Runs the sweep on its worker; the size axis spans its planned sizes from the start.
    void StartSweep(std::unique_ptr<CMemorySweep> sweep);
    // Shows the points of a recorded sweep; nothing is measured.
    void ShowRecorded(const std::vector<MemorySweepPoint>& points);
    // The Stop button: the sweep ends after the size being measured.
    void OnStop();
    // Offers "Sweep again" with sizes MIN-MAX and a number of bandwidth threads of the user's
    // choosing, as ravelin-cli --sweep-range and --threads take them, measured by probes with
    // base's processor record and clock.
    void OfferNewSweeps(ISystemCheckProbes& probes, const MemorySweepSetup& base);
    // "Sweep again": a new sweep with the sizes and threads the fields give; a field that is not
    // valid is named in the progress text and nothing starts.
    void OnSweepAgain();

    // The window as it shows, as a PNG; the points (and the caches) as a CSV file.
    bool SaveChartPng(const QString& path);
    bool SaveCsv(const QString& path) const;

    bool IsSweepRunning() const { return m_bRunning; }
    const std::vector<MemorySweepPoint>& Points() const { return m_points; }
    QChart* Chart() const { return m_pChart; }
    QLineSeries* LatencySeries() const { return m_pLatency; }
    QLineSeries* BandwidthSeries() const { return m_pBandwidth; }
    QCategoryAxis* SizeAxis() const { return m_pSizeAxis; }
    // The markers: one vertical line per reported cache size at log2 of its bytes, labelled on
    // the top axis at the same place.
    const std::vector<QLineSeries*>& CacheMarkers() const { return m_markers; }
    QCategoryAxis* CacheAxis() const { return m_pCacheAxis; }
    QLabel* ProgressLabel() const { return m_pProgress; }
    QPushButton* StopButton() const { return m_pStop; }
    QPushButton* SavePngButton() const { return m_pSavePng; }
    QPushButton* SaveCsvButton() const { return m_pSaveCsv; }
    QPushButton* CloseButton() const { return m_pClose; }
    QLineEdit* RangeField() const { return m_pRange; }
    QSpinBox* ThreadsField() const { return m_pThreads; }
    QPushButton* SweepAgainButton() const { return m_pSweepAgain; }

protected:
    bool event(QEvent* event) override;
    void reject() override;

private:
    void AddPoint(const MemorySweepPoint& point);
    void SetSizeRange(std::uint64_t largestBytes);
    void FitValueAxes();
    void OnSavePng();
    void OnSaveCsv();
    void ShowSaveFailed(const QString& path);

    MemorySweepCaches m_caches;
    float m_fClockMHz;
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
    QPushButton* m_pSavePng = nullptr;
    QPushButton* m_pSaveCsv = nullptr;
    QPushButton* m_pClose = nullptr;
    ISystemCheckProbes* m_pProbes = nullptr; // set when new sweeps are offered
    MemorySweepSetup m_baseSetup;
    QLineEdit* m_pRange = nullptr;
    QSpinBox* m_pThreads = nullptr;
    QPushButton* m_pSweepAgain = nullptr;
};

// The context menu's "Memory chart…": a sweep of this machine with the application's processor
// record and clock, in a modal chart window.
void RunMemoryChart(CBenchApp& app, ISystemCheckProbes& probes, QWidget* owner);

} // namespace ravelin
