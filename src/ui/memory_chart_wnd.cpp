#include "ui/memory_chart_wnd.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "app/bench_app.h"
#include "app/memory_sweep_text.h"
#include "platform/qt/dialog_builder.h"
#include "text/strings.h"
#include "ui/bench_dlg_template.h"

namespace ravelin {
namespace {

constexpr int kInitialWidth = 960;
constexpr int kInitialHeight = 600;
// The size axis runs a little past the first and last size, so that no point sits on the frame.
constexpr double kSizeMargin = 0.125;
// More octave labels than this would run into each other; every second one is left out then.
constexpr int kMaxSizeLabels = 14;
const QColor kMarkerColour(200, 40, 40);

QString Text(int id)
{
    return QString::fromStdString(LoadString(id));
}

double Log2(std::uint64_t bytes)
{
    return std::log2(static_cast<double>(bytes));
}

// The labels of the cache markers in size order; caches of one size share a marker.
std::vector<std::pair<std::uint64_t, QString>> MarkersOf(const MemorySweepCaches& caches)
{
    const std::pair<const char*, int> levels[]
        = { { "L1D", caches.nL1DataKB }, { "L2", caches.nL2KB }, { "L3", caches.nL3KB } };
    std::vector<std::pair<std::uint64_t, QString>> markers;
    for (const auto& [name, kb] : levels) {
        if (kb <= 0)
            continue;
        const std::uint64_t bytes = std::uint64_t { static_cast<unsigned>(kb) } * 1024;
        auto same
            = std::find_if(markers.begin(), markers.end(), [&](const auto& marker) { return marker.first == bytes; });
        if (same != markers.end())
            same->second.insert(
                same->second.indexOf(QLatin1Char(' ')), QStringLiteral("/") + QString::fromLatin1(name));
        else
            markers.emplace_back(bytes, QString::fromLatin1(name) + " " + QString::fromStdString(SweepSizeText(bytes)));
    }
    std::sort(markers.begin(), markers.end());
    return markers;
}

void ClearCategories(QCategoryAxis* axis)
{
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
}

} // namespace

CMemoryChartWnd::CMemoryChartWnd(const MemorySweepCaches& caches, float clockMHz, QWidget* owner)
    : QDialog(owner)
    , m_caches(caches)
    , m_fClockMHz(clockMHz)
    , m_notify(this)
{
    PinThreadLocale();
    setWindowTitle(Text(kStrMemoryChartTitle));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
        | Qt::WindowCloseButtonHint);
    const QFont font = TemplateFont(BenchDlgTemplate(ProcessLanguage()));
    setFont(font);

    m_pChart = new QChart();
    m_pChart->setFont(font);
    m_pChart->legend()->setAlignment(Qt::AlignBottom);
    m_pChart->legend()->setFont(font);

    m_pLatency = new QLineSeries(m_pChart);
    m_pLatency->setName(Text(kStrSweepLatencySeries));
    m_pLatency->setPointsVisible(true);
    m_pBandwidth = new QLineSeries(m_pChart);
    m_pBandwidth->setName(Text(kStrSweepBandwidthSeries));
    m_pBandwidth->setPointsVisible(true);
    m_pChart->addSeries(m_pLatency);
    m_pChart->addSeries(m_pBandwidth);

    m_pSizeAxis = new QCategoryAxis(m_pChart);
    m_pSizeAxis->setTitleText(Text(kStrSweepSizeAxis));
    m_pSizeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_pCacheAxis = new QCategoryAxis(m_pChart);
    m_pCacheAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_pCacheAxis->setLineVisible(false);
    m_pCacheAxis->setGridLineVisible(false);
    m_pCacheAxis->setLabelsColor(kMarkerColour);
    m_pLatencyAxis = new QLogValueAxis(m_pChart);
    m_pLatencyAxis->setBase(10.0);
    m_pLatencyAxis->setLabelFormat(QStringLiteral("%g"));
    m_pLatencyAxis->setMinorTickCount(8);
    m_pLatencyAxis->setTitleText(Text(kStrSweepLatencyAxis));
    m_pBandwidthAxis = new QValueAxis(m_pChart);
    m_pBandwidthAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_pBandwidthAxis->setTitleText(Text(kStrSweepBandwidthAxis));
    // The horizontal grid is the latency decades'.
    m_pBandwidthAxis->setGridLineVisible(false);
    for (QAbstractAxis* axis :
        std::initializer_list<QAbstractAxis*> { m_pSizeAxis, m_pCacheAxis, m_pLatencyAxis, m_pBandwidthAxis }) {
        axis->setLabelsFont(font);
        axis->setTitleFont(font);
    }
    m_pChart->addAxis(m_pSizeAxis, Qt::AlignBottom);
    m_pChart->addAxis(m_pCacheAxis, Qt::AlignTop);
    m_pChart->addAxis(m_pLatencyAxis, Qt::AlignLeft);
    m_pChart->addAxis(m_pBandwidthAxis, Qt::AlignRight);
    m_pLatency->attachAxis(m_pSizeAxis);
    m_pLatency->attachAxis(m_pLatencyAxis);
    m_pBandwidth->attachAxis(m_pSizeAxis);
    m_pBandwidth->attachAxis(m_pBandwidthAxis);
    for (const auto& [bytes, label] : MarkersOf(m_caches)) {
        auto* marker = new QLineSeries(m_pChart);
        marker->setName(label);
        marker->setPen(QPen(kMarkerColour, 1.5, Qt::DashLine));
        m_pChart->addSeries(marker);
        marker->attachAxis(m_pSizeAxis);
        marker->attachAxis(m_pLatencyAxis);
        // The label on the top axis names it; the legend keeps to the two curves.
        for (QLegendMarker* entry : m_pChart->legend()->markers(marker))
            entry->setVisible(false);
        m_markers.push_back(marker);
    }
    // Each axis in the colour of its series.
    m_pLatencyAxis->setLinePenColor(m_pLatency->color());
    m_pLatencyAxis->setLabelsColor(m_pLatency->color());
    m_pBandwidthAxis->setLinePenColor(m_pBandwidth->color());
    m_pBandwidthAxis->setLabelsColor(m_pBandwidth->color());

    m_pView = new QChartView(m_pChart, this);
    m_pView->setRenderHint(QPainter::Antialiasing);

    m_pProgress = new QLabel(this);
    m_pStop = new QPushButton(Text(kStrStop), this);
    m_pSavePng = new QPushButton(Text(kStrSweepSavePng), this);
    m_pSaveCsv = new QPushButton(Text(kStrSweepSaveCsv), this);
    m_pClose = new QPushButton(Text(kStrSweepClose), this);
    m_pStop->setEnabled(false);
    m_pClose->setDefault(true);
    connect(m_pStop, &QPushButton::clicked, this, &CMemoryChartWnd::OnStop);
    connect(m_pSavePng, &QPushButton::clicked, this, &CMemoryChartWnd::OnSavePng);
    connect(m_pSaveCsv, &QPushButton::clicked, this, &CMemoryChartWnd::OnSaveCsv);
    connect(m_pClose, &QPushButton::clicked, this, &CMemoryChartWnd::close);

    m_pRange = new QLineEdit(this);
    m_pRange->setPlaceholderText(QStringLiteral("4K-256M"));
    m_pThreads = new QSpinBox(this);
    m_pThreads->setRange(1, 8192);
    m_pSweepAgain = new QPushButton(Text(kStrChartSweepAgain), this);
    auto* shape = new QHBoxLayout();
    shape->addWidget(new QLabel(Text(kStrChartSizes), this));
    shape->addWidget(m_pRange, 1);
    shape->addWidget(new QLabel(Text(kStrChartThreads), this));
    shape->addWidget(m_pThreads);
    shape->addWidget(m_pSweepAgain);
    for (QWidget* widget : std::initializer_list<QWidget*> { m_pRange, m_pThreads, m_pSweepAgain })
        widget->setEnabled(false);
    connect(m_pSweepAgain, &QPushButton::clicked, this, &CMemoryChartWnd::OnSweepAgain);

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(m_pProgress, 1);
    for (QPushButton* button : { m_pStop, m_pSavePng, m_pSaveCsv, m_pClose })
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pView, 1);
    layout->addLayout(shape);
    layout->addLayout(buttons);

    std::uint64_t largest = kSweepFirstSize;
    for (const auto& marker : MarkersOf(m_caches))
        largest = std::max(largest, marker.first);
    SetSizeRange(largest);
    FitValueAxes();
    resize(kInitialWidth, kInitialHeight);
}

CMemoryChartWnd::~CMemoryChartWnd()
{
    // The worker only posts, so waiting for it here cannot block it.
    m_pSweep.reset();
}

void CMemoryChartWnd::StartSweep(std::unique_ptr<CMemorySweep> sweep)
{
    if (m_bRunning || !sweep)
        return;
    m_pSweep = std::move(sweep);
    m_points.clear();
    m_pLatency->clear();
    m_pBandwidth->clear();
    std::uint64_t largest = kSweepFirstSize;
    if (!m_pSweep->Sizes().empty())
        largest = m_pSweep->Sizes().back();
    for (const auto& marker : MarkersOf(m_caches))
        largest = std::max(largest, marker.first);
    SetSizeRange(largest);
    m_bRunning = true;
    m_pStop->setEnabled(true);
    m_pSweepAgain->setEnabled(false);
    m_pSweep->Start(m_notify);
}

void CMemoryChartWnd::ShowRecorded(const std::vector<MemorySweepPoint>& points)
{
    if (m_bRunning)
        return;
    m_points.clear();
    m_pLatency->clear();
    m_pBandwidth->clear();
    std::uint64_t largest = kSweepFirstSize;
    for (const MemorySweepPoint& point : points)
        largest = std::max<std::uint64_t>(largest, point.dwSize);
    for (const auto& marker : MarkersOf(m_caches))
        largest = std::max(largest, marker.first);
    SetSizeRange(largest);
    for (const MemorySweepPoint& point : points)
        AddPoint(point);
    m_pProgress->setText(QString::fromStdString(SweepEndText(points.size(), points.size())));
}

void CMemoryChartWnd::OnStop()
{
    if (!m_bRunning || m_pSweep->IsStopRequested())
        return;
    m_pSweep->RequestStop();
    m_pStop->setEnabled(false);
    m_pStop->setText(Text(kStrWait));
}

void CMemoryChartWnd::OfferNewSweeps(ISystemCheckProbes& probes, const MemorySweepSetup& base)
{
    m_pProbes = &probes;
    m_baseSetup = base;
    m_pRange->setEnabled(true);
    m_pThreads->setEnabled(true);
    m_pSweepAgain->setEnabled(!m_bRunning);
}

void CMemoryChartWnd::OnSweepAgain()
{
    if (m_bRunning || !m_pProbes)
        return;
    MemorySweepSetup setup = m_baseSetup;
    setup.range.reset();
    setup.bandwidthProcessors.clear();
    setup.qwCapBytes = MemorySweepCapBytes(*m_pProbes);
    const std::string rangeText = m_pRange->text().trimmed().toStdString();
    if (!rangeText.empty()) {
        const std::optional<MemorySweepRange> range = ParseMemorySweepRange(rangeText);
        if (!range) {
            m_pProgress->setText(QString::fromStdString(FormatString(kStrChartRangeBad, rangeText.c_str())));
            return;
        }
        const std::uint64_t memory = m_pProbes->PhysicalMemoryBytes();
        const std::optional<std::uint64_t> cap = MemorySweepRangeCapBytes(*range, memory);
        if (!cap) {
            m_pProgress->setText(QString::fromStdString(FormatString(
                kStrChartRangeTooLarge, SweepSizeText(range->qwMaxBytes).c_str(), SweepSizeText(memory / 4).c_str())));
            return;
        }
        setup.range = range;
        setup.qwCapBytes = *cap;
    }
    const int threads = m_pThreads->value();
    if (threads > 1) {
        const std::vector<int> allowed = AllowedProcessors();
        const std::optional<std::vector<int>> processors
            = SweepThreadProcessors(threads, ReadProcessorPlaces(kSystemCpuFolder, allowed));
        if (!processors) {
            m_pProgress->setText(QString::fromStdString(
                FormatString(kStrChartThreadsTooMany, threads, static_cast<int>(allowed.size()))));
            return;
        }
        setup.bandwidthProcessors = *processors;
    }
    StartSweep(std::make_unique<CMemorySweep>(*m_pProbes, setup));
}

void CMemoryChartWnd::AddPoint(const MemorySweepPoint& point)
{
    m_points.push_back(point);
    const double x = Log2(point.dwSize);
    // A probe that failed gives 0, which a log axis cannot show; the point is left out.
    if (point.fLatencyNs > 0.0f)
        m_pLatency->append(x, point.fLatencyNs);
    if (point.fBandwidth > 0.0f)
        m_pBandwidth->append(x, point.fBandwidth);
    FitValueAxes();
}

void CMemoryChartWnd::SetSizeRange(std::uint64_t largestBytes)
{
    const double first = Log2(kSweepFirstSize);
    const double last = std::max(first + 1.0, Log2(largestBytes));
    const double min = first - kSizeMargin;
    const double max = last + kSizeMargin;

    // The first category starts outside the range, so no grid line falls on the frame.
    ClearCategories(m_pSizeAxis);
    m_pSizeAxis->setStartValue(min - 1.0);
    const int octaves = static_cast<int>(std::floor(last - first)) + 1;
    const int step = octaves > kMaxSizeLabels ? 2 : 1;
    for (int octave = 0; octave < octaves; octave += step)
        m_pSizeAxis->append(
            QString::fromStdString(SweepSizeText(std::uint64_t { kSweepFirstSize } << octave)), first + octave);
    m_pSizeAxis->setRange(min, max);

    ClearCategories(m_pCacheAxis);
    m_pCacheAxis->setStartValue(min - 1.0);
    for (const auto& [bytes, label] : MarkersOf(m_caches))
        m_pCacheAxis->append(label, Log2(bytes));
    m_pCacheAxis->setRange(min, max);
}

void CMemoryChartWnd::FitValueAxes()
{
    double lowest = 0.0;
    double highest = 0.0;
    for (const QPointF& point : m_pLatency->points()) {
        lowest = lowest == 0.0 ? point.y() : std::min(lowest, point.y());
        highest = std::max(highest, point.y());
    }
    // Whole decades around the latencies; 1 to 1000 ns before the first point.
    const double low = lowest > 0.0 ? std::pow(10.0, std::floor(std::log10(lowest))) : 1.0;
    double high = highest > 0.0 ? std::pow(10.0, std::ceil(std::log10(highest))) : 1000.0;
    if (high <= low)
        high = low * 10.0;
    // Just past the decades, so that rounding cannot drop their ticks.
    m_pLatencyAxis->setRange(low * 0.999, high * 1.001);
    const auto markers = MarkersOf(m_caches);
    for (std::size_t i = 0; i < m_markers.size(); ++i) {
        const double x = Log2(markers[i].first);
        m_markers[i]->replace(QList<QPointF> { { x, low * 0.999 }, { x, high * 1.001 } });
    }

    double bandwidth = 0.0;
    for (const QPointF& point : m_pBandwidth->points())
        bandwidth = std::max(bandwidth, point.y());
    m_pBandwidthAxis->setRange(0.0, bandwidth > 0.0 ? bandwidth * 1.1 : 1000.0);
    m_pBandwidthAxis->applyNiceNumbers();
}

bool CMemoryChartWnd::SaveChartPng(const QString& path)
{
    const QPixmap picture = grab();
    return !picture.isNull() && picture.save(path, "PNG");
}

bool CMemoryChartWnd::SaveCsv(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const std::string text = MemorySweepCsv({ m_caches, m_fClockMHz, m_points });
    return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

void CMemoryChartWnd::OnSavePng()
{
    const QString path = QFileDialog::getSaveFileName(this, Text(kStrSweepSavePng).remove(QStringLiteral("...")),
        QStringLiteral("memory_chart.png"), QStringLiteral("PNG (*.png)"));
    if (!path.isEmpty() && !SaveChartPng(path))
        ShowSaveFailed(path);
}

void CMemoryChartWnd::OnSaveCsv()
{
    const QString path = QFileDialog::getSaveFileName(this, Text(kStrSweepSaveCsv).remove(QStringLiteral("...")),
        QStringLiteral("memory_sweep.csv"), QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty() && !SaveCsv(path))
        ShowSaveFailed(path);
}

void CMemoryChartWnd::ShowSaveFailed(const QString& path)
{
    QMessageBox::warning(this, Text(kStrMemoryChartTitle),
        QString::fromStdString(FormatString(kStrSweepSaveFailed, path.toStdString().c_str())));
}

bool CMemoryChartWnd::event(QEvent* event)
{
    CBenchNotifyEvent* notice = CBenchNotifyEvent::From(event);
    if (!notice)
        return QDialog::event(event);
    if (!m_pSweep)
        return true;
    const std::size_t count = m_pSweep->Sizes().size();
    const std::size_t index = static_cast<std::size_t>(notice->Value());
    switch (notice->Code()) {
    case kSweepSizeStarted:
        if (index < count)
            m_pProgress->setText(QString::fromStdString(SweepMeasuringText(index, count, m_pSweep->Sizes()[index])));
        break;
    case kSweepPointMeasured: {
        const std::vector<MemorySweepPoint> measured = m_pSweep->Points();
        // Points arrive in order; a notice handled late finds its point and any before it.
        for (std::size_t i = m_points.size(); i < measured.size() && i <= index; ++i)
            AddPoint(measured[i]);
        break;
    }
    case kSweepFinished: {
        m_pSweep->Wait();
        const std::vector<MemorySweepPoint> measured = m_pSweep->Points();
        for (std::size_t i = m_points.size(); i < measured.size(); ++i)
            AddPoint(measured[i]);
        m_bRunning = false;
        m_pStop->setEnabled(false);
        m_pSweepAgain->setEnabled(m_pProbes != nullptr);
        m_pStop->setText(Text(kStrStop));
        m_pProgress->setText(QString::fromStdString(SweepEndText(measured.size(), count)));
        if (m_bClosePending)
            close();
        break;
    }
    default:
        break;
    }
    return true;
}

// Close, Escape and the close box: while a sweep runs, the window closes once the size being
// measured is done, as the main dialog waits for its condition.
void CMemoryChartWnd::reject()
{
    if (m_bRunning) {
        m_bClosePending = true;
        OnStop();
        return;
    }
    QDialog::reject();
}

void RunMemoryChart(CBenchApp& app, ISystemCheckProbes& probes, QWidget* owner)
{
    const MemorySweepSetup setup { app.m_sysInfo, app.m_fClockMHz, MemorySweepCapBytes(probes) };
    CMemoryChartWnd window(SweepCachesOf(app.m_sysInfo), app.m_fClockMHz, owner);
    window.StartSweep(std::make_unique<CMemorySweep>(probes, setup));
    window.OfferNewSweeps(probes, setup);
    window.exec();
}

} // namespace ravelin
