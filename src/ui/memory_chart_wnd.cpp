/*
 * Plots memory latency and bandwidth against block size, and measures, saves and closes from its
 * own buttons. StartSweep hands a sweep to its worker, which posts notices through m_notify; event
 * takes them on the window's thread, copies the new points from the sweep and passes them to
 * AddPoint, which extends the curves and refits the axes. ShowRecorded sends stored points down
 * the same path. m_points keeps every point for the CSV file, while the curves hold just the
 * figures above 0. m_bRunning is set by StartSweep and cleared by the finish notice; until then,
 * new sweeps and recorded points are refused and closing waits.
 */
#include "ui/memory_chart_wnd.h"

#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "measure/memory_sweep_text.h"
#include "platform/qt/dialog_builder.h"
#include "platform/replaced_file.h"
#include "report/processor_report.h"
#include "results/sweep_csv.h"
#include "text/strings.h"
#include "ui/bench_dlg_template.h"

namespace ravelin {
namespace {

// The opening size in pixels; the constructor enlarges it where the minimum size is greater.
constexpr int kInitialWidth = 960;
constexpr int kInitialHeight = 600;
// The size axis runs a little past the first and last size, so that no point sits on the frame.
constexpr double kSizeMargin = 0.125;
// More octave labels than this would run into each other; every second one is left out then.
constexpr int kMaxSizeLabels = 14;
// Octaves of the longest size axis the minimum size is made for: 4 KB to a cache beyond the
// 256 MB cap, 480 MB for one.
constexpr int kLongestSizeAxis = 17;
// Shared by the dashed cache lines and their labels on the top axis, so that the two read as one.
const QColor kMarkerColour(200, 40, 40);

QString Text(int id)
{
    return QString::fromStdString(LoadString(id));
}

// The size axis is linear in this exponent, so each doubling takes the same width: 4096 bytes give
// 12, 8192 give 13. The size must be above 0, as the logarithm of 0 is minus infinity.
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
        // A level of 0 or less counts as absent and gets no marker.
        if (kb <= 0)
            continue;
        // Widened to 64 bits before multiplying: 4194304 KB give 4294967296 bytes, which 32 bits
        // would wrap to 0.
        const std::uint64_t bytes = std::uint64_t { static_cast<unsigned>(kb) } * 1024;
        auto same
            = std::find_if(markers.begin(), markers.end(), [&](const auto& marker) { return marker.first == bytes; });
        // The first space is the one after the name, so the further name goes in before it: with
        // L2 and L3 both at 2048 KB, the label that began with "L2 " begins with "L2/L3 ".
        if (same != markers.end())
            same->second.insert(
                same->second.indexOf(QLatin1Char(' ')), QStringLiteral("/") + QString::fromLatin1(name));
        else
            markers.emplace_back(bytes, QString::fromLatin1(name) + " " + QString::fromStdString(SweepSizeText(bytes)));
    }
    // Pairs compare by bytes first, and no two markers share a size. The result depends on the
    // caches alone, which FitValueAxes relies on when it matches a fresh list with m_markers by
    // index.
    std::sort(markers.begin(), markers.end());
    return markers;
}

// Walks a copy of the label list, so the removals do not disturb the loop. New labels need this
// first: QCategoryAxis ignores a label it already has.
void ClearCategories(QCategoryAxis* axis)
{
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
}

// The widest label of a size axis that spans this many octaves from the first size.
int WidestSizeLabel(const QFontMetrics& metrics, int octaves)
{
    // The shift doubles the first size once per octave: 3 octaves measure the labels of 4, 8 and
    // 16 KB, and 0 octaves leave the width at 0.
    int widest = 0;
    for (int octave = 0; octave < octaves; ++octave)
        widest = std::max(widest,
            metrics.horizontalAdvance(
                QString::fromStdString(SweepSizeText(std::uint64_t { kSweepFirstSize } << octave))));
    return widest;
}

// The smallest window in which every axis title and label still shows whole: the plot as high
// as the longer vertical title with the axes and the legend around it, as wide as the row of
// buttons and wide enough that every second octave of the longest size axis (4 KB to beyond
// 256 MB) keeps its label, with the value axes' labels and titles beside it.
QSize MinimumChartSize(const QFont& font, const QStringList& verticalTitles, int buttonRowWidth)
{
    const QFontMetrics metrics(font);
    // These titles are drawn sideways along the plot, so their text width is a height here.
    int longestTitle = 0;
    for (const QString& title : verticalTitles)
        longestTitle = std::max(longestTitle, metrics.horizontalAdvance(title));
    const int line = metrics.height();
    // Each kept label needs its width and one line height of gap, and half of the 18 slots are
    // kept. With labels 50 wide and a line of 16, that is 66 * 18 / 2 = 594 pixels.
    const int sizeAxis = (WidestSizeLabel(metrics, kLongestSizeAxis) + line) * (kLongestSizeAxis + 1) / 2;
    // The two sample numbers are measured as wide labels of the latency and the bandwidth axis.
    const int valueAxes = metrics.horizontalAdvance(QStringLiteral("1000"))
        + metrics.horizontalAdvance(QStringLiteral("150000")) + 10 * line;
    // With a longest title of 150 and a line of 16, the height is 150 + 272 = 422 pixels.
    return QSize(std::max(buttonRowWidth + 4 * line, sizeAxis + valueAxes), longestTitle + 17 * line);
}

} // namespace

// Builds the whole window around an empty chart and starts no sweep; StartSweep or ShowRecorded
// fills it. The axes and marker lines must exist before SetSizeRange and FitValueAxes run near the
// end.
CMemoryChartWnd::CMemoryChartWnd(
    const MemorySweepCaches& caches, float clockMHz, const std::string& processorName, QWidget* owner)
    : QDialog(owner)
    , m_caches(caches)
    , m_fClockMHz(clockMHz)
    , m_strProcessor(QString::fromStdString(processorName))
    , m_measuredOn(QDate::currentDate())
    , m_notify(this)
{
    PinThreadLocale();
    setWindowTitle(Text(kStrMemoryChartTitle));
    setWindowIcon(ProgramIcon());
    // Replaces the dialog's default flags, so that the window can be minimised and maximised; the
    // owner stays its parent.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
        | Qt::WindowCloseButtonHint);
    const QFont font = TemplateFont(BenchDlgTemplate(ProcessLanguage()));
    setFont(font);

    // Made without a parent, because the QChartView created further down takes ownership of it.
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
    // Places a label at its category's end value instead of the middle of the span, so it marks
    // the exact size.
    m_pSizeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // No series is attached to this axis. SetSizeRange must therefore give it the same limits as
    // the size axis, or its labels would not stand over the marker lines.
    m_pCacheAxis = new QCategoryAxis(m_pChart);
    m_pCacheAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_pCacheAxis->setLineVisible(false);
    m_pCacheAxis->setGridLineVisible(false);
    m_pCacheAxis->setLabelsColor(kMarkerColour);
    m_pLatencyAxis = new QLogValueAxis(m_pChart);
    m_pLatencyAxis->setBase(10.0);
    m_pLatencyAxis->setLabelFormat(QStringLiteral("%g"));
    // Between two decades lie eight whole multiples, 2 to 9 times the lower one.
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
    // A series can be attached only to an axis of the same chart, so the series and the axes were
    // all added first.
    m_pLatency->attachAxis(m_pSizeAxis);
    m_pLatency->attachAxis(m_pLatencyAxis);
    m_pBandwidth->attachAxis(m_pSizeAxis);
    m_pBandwidth->attachAxis(m_pBandwidthAxis);
    // One line per distinct cache size, still without points; FitValueAxes gives each its two
    // ends, from the bottom to the top of the latency axis.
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
    // The chart's theme coloured the curves when they were added, so their colours are read only
    // after that.
    m_pLatencyAxis->setLabelsColor(m_pLatency->color());
    m_pBandwidthAxis->setLinePenColor(m_pBandwidth->color());
    m_pBandwidthAxis->setLabelsColor(m_pBandwidth->color());

    // The plot's width decides how many size labels fit. LabelSizeAxis returns early when the step
    // is unchanged, so relabelling that shifts the plot area does not go on calling itself.
    connect(m_pChart, &QChart::plotAreaChanged, this, &CMemoryChartWnd::LabelSizeAxis);
    m_pView = new QChartView(m_pChart, this);
    m_pView->setRenderHint(QPainter::Antialiasing);
    m_pView->setFrameShape(QFrame::NoFrame);

    m_pProgress = new QLabel(this);
    m_pStop = new QPushButton(Text(kStrStop), this);
    m_pMeasureAgain = new QPushButton(Text(kStrSweepMeasureAgain), this);
    m_pSavePng = new QPushButton(Text(kStrSweepSavePng), this);
    m_pSaveCsv = new QPushButton(Text(kStrSweepSaveCsv), this);
    m_pClose = new QPushButton(Text(kStrSweepClose), this);
    m_pStop->setEnabled(false);
    // Disabled and hidden until SetSweepFactory supplies a way to make a sweep.
    m_pMeasureAgain->setEnabled(false);
    m_pMeasureAgain->setVisible(false);
    m_pClose->setDefault(true);
    connect(m_pStop, &QPushButton::clicked, this, &CMemoryChartWnd::OnStop);
    connect(m_pMeasureAgain, &QPushButton::clicked, this, &CMemoryChartWnd::OnMeasureAgain);
    connect(m_pSavePng, &QPushButton::clicked, this, &CMemoryChartWnd::OnSavePng);
    connect(m_pSaveCsv, &QPushButton::clicked, this, &CMemoryChartWnd::OnSaveCsv);
    // Closing a visible QDialog calls reject, so the button takes the same path as Escape and
    // waits for a running sweep.
    connect(m_pClose, &QPushButton::clicked, this, &CMemoryChartWnd::close);

    // What "Measure again" measures, shown with it.
    m_pShapeRow = new QWidget(this);
    m_pRange = new QLineEdit(m_pShapeRow);
    m_pRange->setPlaceholderText(QStringLiteral("4K-256M"));
    m_pThreads = new QSpinBox(m_pShapeRow);
    // The lower bound of 1 is also the value that OnMeasureAgain reads as no special wish.
    m_pThreads->setRange(1, 8192);
    auto* shape = new QHBoxLayout(m_pShapeRow);
    shape->setContentsMargins(0, 0, 0, 0);
    shape->addWidget(new QLabel(Text(kStrChartSizes), m_pShapeRow));
    shape->addWidget(m_pRange, 1);
    shape->addWidget(new QLabel(Text(kStrChartThreads), m_pShapeRow));
    shape->addWidget(m_pThreads);
    m_pShapeRow->setVisible(false);

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(m_pProgress, 1);
    for (QPushButton* button : { m_pStop, m_pMeasureAgain, m_pSavePng, m_pSaveCsv, m_pClose })
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pView, 1);
    layout->addWidget(m_pShapeRow);
    layout->addLayout(buttons);

    // Without points the axis still reaches the largest cache, so that its marker shows at once.
    std::uint64_t largest = kSweepFirstSize;
    for (const auto& marker : MarkersOf(m_caches))
        largest = std::max(largest, marker.first);
    SetSizeRange(largest);
    FitValueAxes();

    m_askSaveFile = [this](const QString& title, const QString& proposedPath, const QString& filter) {
        return QFileDialog::getSaveFileName(this, title, proposedPath, filter);
    };
    // Hidden buttons count too, since they can appear later. The spacing of a layout may be
    // negative when the style defines none, hence the 0.
    int buttonRow = 0;
    for (QPushButton* button : { m_pStop, m_pMeasureAgain, m_pSavePng, m_pSaveCsv, m_pClose })
        buttonRow += button->sizeHint().width() + std::max(0, layout->spacing());
    QSize minimum = MinimumChartSize(font, { Text(kStrSweepLatencyAxis), Text(kStrSweepBandwidthAxis) }, buttonRow);
    // The chart keeps its room when the row of the sizes and threads shows too.
    minimum.rheight() += m_pShapeRow->sizeHint().height() + std::max(0, layout->spacing());
    setMinimumSize(minimum);
    resize(std::max(kInitialWidth, minimum.width()), std::max(kInitialHeight, minimum.height()));
}

// Drops the sweep first, while m_notify, which its worker posts to, still exists.
CMemoryChartWnd::~CMemoryChartWnd()
{
    // The worker only posts, so waiting for it here cannot block it.
    m_pSweep.reset();
}

// The factory is only stored here and called on each press of "Measure again". An empty one is
// accepted and hides the button and its row.
void CMemoryChartWnd::SetSweepFactory(SweepFactory factory)
{
    m_makeSweep = std::move(factory);
    m_pMeasureAgain->setVisible(static_cast<bool>(m_makeSweep));
    m_pShapeRow->setVisible(static_cast<bool>(m_makeSweep));
    UpdateMeasureAgain();
}

// Takes the sweep over. If it is null, another one runs or measuring is barred, the new sweep is
// dropped unstarted and the chart stays as it was.
void CMemoryChartWnd::StartSweep(std::unique_ptr<CMemorySweep> sweep)
{
    if (m_bRunning || !sweep || !m_bMeasuringAllowed)
        return;
    // The previous sweep's worker has ended; its notices carry no point of the new one.
    m_pSweep.reset();
    m_pSweep = std::move(sweep);
    m_points.clear();
    m_pLatency->clear();
    m_pBandwidth->clear();
    std::uint64_t largest = kSweepFirstSize;
    // The last size is taken as the largest, so the sweep's sizes must be in rising order.
    if (!m_pSweep->Sizes().empty())
        largest = m_pSweep->Sizes().back();
    for (const auto& marker : MarkersOf(m_caches))
        largest = std::max(largest, marker.first);
    SetSizeRange(largest);
    m_measuredOn = QDate::currentDate();
    m_bRunning = true;
    m_pStop->setEnabled(true);
    m_pStop->setText(Text(kStrStop));
    UpdateMeasureAgain();
    m_pSweep->Start(m_notify);
    // Sent last, when the window's own state is already that of a running sweep.
    emit SweepRunningChanged(true);
}

// Asks the factory for a sweep and starts it as it is, or, when a range or more threads are
// entered, uses it only as the source of probes and setup for another one. Each refusal writes its
// reason into m_pProgress and returns before StartSweep, so the points on show survive.
void CMemoryChartWnd::OnMeasureAgain()
{
    if (m_bRunning || !m_bMeasuringAllowed || !m_makeSweep)
        return;
    std::unique_ptr<CMemorySweep> sweep = m_makeSweep();
    const std::string rangeText = m_pRange->text().trimmed().toStdString();
    const int threads = m_pThreads->value();
    // A null sweep goes this way too, as StartSweep ignores it.
    if (!sweep || (rangeText.empty() && threads == 1)) {
        StartSweep(std::move(sweep));
        return;
    }
    // The new sweep keeps using these probes after the factory's sweep is destroyed on return, so
    // they must not belong to that sweep. The setup is a copy and can be changed freely.
    ISystemCheckProbes& probes = sweep->Probes();
    MemorySweepSetup setup = sweep->Setup();
    if (!rangeText.empty()) {
        const std::optional<MemorySweepRange> range = ParseMemorySweepRange(rangeText);
        if (!range) {
            m_pProgress->setText(QString::fromStdString(FormatString(kStrChartRangeBad, rangeText.c_str())));
            return;
        }
        const std::uint64_t memory = probes.PhysicalMemoryBytes();
        const std::optional<std::uint64_t> cap = MemorySweepRangeCapBytes(*range, memory);
        if (!cap) {
            // The text names a quarter of the physical memory as the bound, 4 GB on a machine with
            // 16 GB.
            m_pProgress->setText(QString::fromStdString(FormatString(
                kStrChartRangeTooLarge, SweepSizeText(range->qwMaxBytes).c_str(), SweepSizeText(memory / 4).c_str())));
            return;
        }
        // Range and cap are replaced together, because the factory's cap was not worked out for
        // this range.
        setup.range = range;
        setup.qwCapBytes = *cap;
    }
    // One thread leaves bandwidthProcessors as the factory set it. More threads need a list of
    // processors chosen from the allowed ones; when none comes back, the message names the wanted
    // and the allowed number.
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
    StartSweep(std::make_unique<CMemorySweep>(probes, setup));
}

// Bars new sweeps only; one that already runs goes on.
void CMemoryChartWnd::SetMeasuringAllowed(bool bAllowed)
{
    m_bMeasuringAllowed = bAllowed;
    UpdateMeasureAgain();
}

// Must be called after each change of m_bRunning, m_bMeasuringAllowed or m_makeSweep, since the
// button depends on all three. The tool tip explains the wait for a test, not a running sweep.
void CMemoryChartWnd::UpdateMeasureAgain()
{
    m_pMeasureAgain->setEnabled(!m_bRunning && m_bMeasuringAllowed && m_makeSweep);
    m_pMeasureAgain->setToolTip(m_bMeasuringAllowed ? QString() : Text(kStrSweepWaitForTest));
}

// Replaces what is shown by stored points and their date. Ignored during a sweep, whose next
// points would otherwise be appended to the stored ones.
void CMemoryChartWnd::ShowRecorded(const std::vector<MemorySweepPoint>& points, QDate measuredOn)
{
    if (m_bRunning)
        return;
    m_measuredOn = measuredOn;
    m_points.clear();
    m_pLatency->clear();
    m_pBandwidth->clear();
    // Searched over all points, so the stored ones may come in any order.
    std::uint64_t largest = kSweepFirstSize;
    for (const MemorySweepPoint& point : points)
        largest = std::max<std::uint64_t>(largest, point.dwSize);
    for (const auto& marker : MarkersOf(m_caches))
        largest = std::max(largest, marker.first);
    SetSizeRange(largest);
    for (const MemorySweepPoint& point : points)
        AddPoint(point);
    // The same number twice: recorded points count as a complete sweep.
    m_pProgress->setText(QString::fromStdString(SweepEndText(points.size(), points.size())));
}

// Only asks for the stop. m_bRunning stays true until the finish notice, which also restores the
// button's text; a second call in between does nothing. While m_bRunning is true, m_pSweep is not
// null.
void CMemoryChartWnd::OnStop()
{
    if (!m_bRunning || m_pSweep->IsStopRequested())
        return;
    m_pSweep->RequestStop();
    m_pStop->setEnabled(false);
    m_pStop->setText(Text(kStrWait));
}

// Stores the point even when a probe failed, because event uses the length of m_points as the
// index of the next point to fetch. Skipping one would make it fetch the wrong ones.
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

// Gives both horizontal axes the same limits, from the first size to the given one with a margin
// on each side. At least one octave is kept, so a range of a single size still has a width.
void CMemoryChartWnd::SetSizeRange(std::uint64_t largestBytes)
{
    const double first = Log2(kSweepFirstSize);
    const double last = std::max(first + 1.0, Log2(largestBytes));
    const double min = first - kSizeMargin;
    const double max = last + kSizeMargin;

    // Counts the labels with both ends: 4 KB to 256 MB is 28 - 12 = 16 octaves, so 17 labels. For
    // 480 MB, 28.9 - 12 is rounded down to 16, which gives 17 again.
    m_nOctaves = static_cast<int>(std::floor(last - first)) + 1;
    // SizeLabelStep never gives 0, so this forces LabelSizeAxis to write new labels even if the
    // step comes out as before. The range is set ahead of that call, which reads the axis limits.
    m_nSizeLabelStep = 0;
    m_pSizeAxis->setRange(min, max);
    LabelSizeAxis();

    ClearCategories(m_pCacheAxis);
    // Each category must end past the one before it, which the sorted, distinct sizes of MarkersOf
    // ensure.
    m_pCacheAxis->setStartValue(min - 1.0);
    for (const auto& [bytes, label] : MarkersOf(m_caches))
        m_pCacheAxis->append(label, Log2(bytes));
    m_pCacheAxis->setRange(min, max);
}

// The octaves from one label to the next, at least 1: the larger of what the number of labels and
// the plot's width ask for.
int CMemoryChartWnd::SizeLabelStep() const
{
    int step = m_nOctaves > kMaxSizeLabels ? 2 : 1;
    // A label that does not fit between its neighbours is cut to "...": fewer of them then.
    const double plotWidth = m_pChart->plotArea().width();
    const double span = m_pSizeAxis->max() - m_pSizeAxis->min();
    // Before the plot has a width the number of labels decides alone; the signal for a changed
    // plot area brings another call later.
    if (plotWidth > 0.0 && span > 0.0) {
        const QFontMetrics metrics(m_pSizeAxis->labelsFont());
        const double needed = WidestSizeLabel(metrics, m_nOctaves) + metrics.height() / 2.0;
        // The divisor is the width of one octave. A plot of 650 pixels over 16.25 octaves has 40
        // pixels for each, so a label that needs 58 gives 1.45, rounded up to a step of 2.
        step = std::max(step, static_cast<int>(std::ceil(needed / (plotWidth / span))));
    }
    return step;
}

void CMemoryChartWnd::LabelSizeAxis()
{
    const int step = SizeLabelStep();
    // The labels already stand at this step, which is the usual case while the window is being
    // resized.
    if (step == m_nSizeLabelStep)
        return;
    m_nSizeLabelStep = step;
    const double first = Log2(kSweepFirstSize);
    // The first category starts outside the range, so no grid line falls on the frame.
    ClearCategories(m_pSizeAxis);
    m_pSizeAxis->setStartValue(m_pSizeAxis->min() - 1.0);
    // A step of 2 puts 4, 16 and 64 KB at 12, 14 and 16.
    for (int octave = 0; octave < m_nOctaves; octave += step)
        m_pSizeAxis->append(
            QString::fromStdString(SweepSizeText(std::uint64_t { kSweepFirstSize } << octave)), first + octave);
}

// Derives both vertical ranges from all points on the curves, then stretches the cache lines to
// the new latency range, so they always cross the whole plot.
void CMemoryChartWnd::FitValueAxes()
{
    // Here 0 means that no point was seen yet, which works because AddPoint puts only figures
    // above 0 on the curve.
    double lowest = 0.0;
    double highest = 0.0;
    for (const QPointF& point : m_pLatency->points()) {
        lowest = lowest == 0.0 ? point.y() : std::min(lowest, point.y());
        highest = std::max(highest, point.y());
    }
    // Whole decades around the latencies; 1 to 1000 ns before the first point.
    const double low = lowest > 0.0 ? std::pow(10.0, std::floor(std::log10(lowest))) : 1.0;
    // Latencies from 1.2 to 95 ns give an axis from 1 to 100.
    double high = highest > 0.0 ? std::pow(10.0, std::ceil(std::log10(highest))) : 1000.0;
    // A lone latency of exactly 10 puts both ends at 10; the axis then runs up to 100.
    if (high <= low)
        high = low * 10.0;
    // Just past the decades, so that rounding cannot drop their ticks.
    m_pLatencyAxis->setRange(low * 0.999, high * 1.001);
    const auto markers = MarkersOf(m_caches);
    // m_markers was filled from the same list in the same order, so an index means the same cache
    // size in both.
    for (std::size_t i = 0; i < m_markers.size(); ++i) {
        const double x = Log2(markers[i].first);
        m_markers[i]->replace(QList<QPointF> { { x, low * 0.999 }, { x, high * 1.001 } });
    }

    double bandwidth = 0.0;
    for (const QPointF& point : m_pBandwidth->points())
        bandwidth = std::max(bandwidth, point.y());
    // A tenth of headroom: a peak of 20000 gives about 22000, which applyNiceNumbers then adjusts
    // to even ticks.
    m_pBandwidthAxis->setRange(0.0, bandwidth > 0.0 ? bandwidth * 1.1 : 1000.0);
    m_pBandwidthAxis->applyNiceNumbers();
}

QString CMemoryChartWnd::TitleLine() const
{
    // The temporary strings live until the whole expression ends, so the pointers into them hold
    // during the call.
    return QString::fromStdString(FormatString(kStrSweepTitleLine, m_strProcessor.toStdString().c_str(),
        static_cast<double>(m_fClockMHz), m_measuredOn.toString(Qt::ISODate).toStdString().c_str()));
}

// Grabs the view at its present size on the screen and puts the title line in a band above it. A
// null image means that the grab failed, which SaveChartPng reports as a failed save.
QImage CMemoryChartWnd::ChartImage() const
{
    const QImage chart = m_pView->grab().toImage();
    if (chart.isNull())
        return QImage();
    // The grabbed size is in device pixels, the layout in logical ones. At a ratio of 2, a grab of
    // 1920 by 1000 is 960 by 500; with a title band of 40 the image becomes 960 by 540, or 1920 by
    // 1080 device pixels.
    const qreal ratio = chart.devicePixelRatio();
    QFont titleFont = font();
    titleFont.setBold(true);
    const int titleHeight = QFontMetrics(titleFont).height() * 2;
    const QSize logical = chart.size() / ratio;
    QImage image(QSize(logical.width(), logical.height() + titleHeight) * ratio, QImage::Format_ARGB32);
    // Set before the painter starts, so that it draws in logical units.
    image.setDevicePixelRatio(ratio);
    // The view's own margin colour around the chart, so that the title line belongs to it.
    image.fill(chart.pixelColor(0, 0));
    QPainter painter(&image);
    painter.setFont(titleFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, 0, logical.width(), titleHeight), Qt::AlignCenter, TitleLine());
    painter.drawImage(QPoint(0, titleHeight), chart);
    return image;
}

// Both files are written beside themselves and renamed into place, so that a failed save leaves
// an earlier file as it was.
bool CMemoryChartWnd::SaveChartPng(const QString& path) const
{
    const QImage picture = ChartImage();
    if (picture.isNull())
        return false;
    // Encoded in memory first, so a failed encoding never reaches the file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return false;
    // ReplaceFile's result is true on failure, hence the negation. The length is passed on because
    // PNG data contains zero bytes.
    return !ReplaceFile(
        QFile::encodeName(path).toStdString(), std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Writes m_points, including those with a failed figure; during a sweep, these are the points
// taken so far.
bool CMemoryChartWnd::SaveCsv(const QString& path) const
{
    return !ReplaceFile(QFile::encodeName(path).toStdString(), MemorySweepCsv({ m_caches, m_fClockMHz, m_points }));
}

// Prefers the folder chosen last, as long as it still exists, then the usual folder for the kind
// of file, then documents and home.
QString CMemoryChartWnd::SaveFolder(SaveKind kind) const
{
    if (!m_strLastFolder.isEmpty() && QFileInfo(m_strLastFolder).isDir())
        return m_strLastFolder;
    // The XDG user folders, as the desktop names them.
    const QStandardPaths::StandardLocation first
        = kind == SaveKind::Png ? QStandardPaths::PicturesLocation : QStandardPaths::DocumentsLocation;
    for (const QStandardPaths::StandardLocation location :
        { first, QStandardPaths::DocumentsLocation, QStandardPaths::HomeLocation }) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

QString CMemoryChartWnd::AskSaveFile(SaveKind kind, int titleId, const QString& fileName, const QString& filter)
{
    const QString proposed = QDir(SaveFolder(kind)).filePath(fileName);
    const QString path = m_askSaveFile(Text(titleId).remove(QStringLiteral("...")), proposed, filter);
    // An empty path means that the user cancelled; the remembered folder then stays.
    if (!path.isEmpty())
        m_strLastFolder = QFileInfo(path).absolutePath();
    return path;
}

// Cancelling passes without a message; only a failed write shows one.
void CMemoryChartWnd::OnSavePng()
{
    const QString path = AskSaveFile(
        SaveKind::Png, kStrSweepSavePng, QStringLiteral("memory_chart.png"), QStringLiteral("PNG (*.png)"));
    if (!path.isEmpty() && !SaveChartPng(path))
        ShowSaveFailed(path);
}

void CMemoryChartWnd::OnSaveCsv()
{
    const QString path = AskSaveFile(
        SaveKind::Csv, kStrSweepSaveCsv, QStringLiteral("memory_sweep.csv"), QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty() && !SaveCsv(path))
        ShowSaveFailed(path);
}

void CMemoryChartWnd::ShowSaveFailed(const QString& path)
{
    QMessageBox::warning(this, Text(kStrMemoryChartTitle),
        QString::fromStdString(FormatString(kStrSweepSaveFailed, path.toStdString().c_str())));
}

// Handles the sweep's notices and leaves other events to QDialog. A notice is consumed even when
// there is nothing to do for it.
bool CMemoryChartWnd::event(QEvent* event)
{
    CBenchNotifyEvent* notice = CBenchNotifyEvent::From(event);
    if (!notice)
        return QDialog::event(event);
    if (!m_pSweep)
        return true;
    const std::size_t count = m_pSweep->Sizes().size();
    // A negative value turns into a huge index; each case below bounds it by the length of the
    // list it reads.
    const std::size_t index = static_cast<std::size_t>(notice->Value());
    switch (notice->Code()) {
    case kSweepSizeStarted:
        if (index < count)
            m_pProgress->setText(QString::fromStdString(SweepMeasuringText(index, count, m_pSweep->Sizes()[index])));
        break;
    case kSweepPointMeasured: {
        // A copy, so points that the worker adds meanwhile do not disturb the loop.
        const std::vector<MemorySweepPoint> measured = m_pSweep->Points();
        // Points arrive in order; a notice handled late finds its point and any before it.
        for (std::size_t i = m_points.size(); i < measured.size() && i <= index; ++i)
            AddPoint(measured[i]);
        break;
    }
    case kSweepFinished: {
        // After this wait the list of points is final, and the loop below adds those that no
        // earlier notice brought.
        m_pSweep->Wait();
        const std::vector<MemorySweepPoint> measured = m_pSweep->Points();
        for (std::size_t i = m_points.size(); i < measured.size(); ++i)
            AddPoint(measured[i]);
        m_bRunning = false;
        m_pStop->setEnabled(false);
        m_pStop->setText(Text(kStrStop));
        UpdateMeasureAgain();
        // After a stop the first number is smaller than the second.
        m_pProgress->setText(QString::fromStdString(SweepEndText(measured.size(), count)));
        emit SweepRunningChanged(false);
        // A close asked for during the sweep is carried out now. m_bRunning is already false, so
        // this time reject lets it through.
        if (m_bClosePending) {
            m_bClosePending = false;
            close();
        }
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
        // Set even when a stop was requested before, as OnStop then does nothing and the finish
        // notice still has to close the window.
        m_bClosePending = true;
        OnStop();
        return;
    }
    QDialog::reject();
}

// The window belongs to its owner. Its factory holds check and probes by reference, so both must
// outlive it.
CMemoryChartWnd* CreateMemoryChart(const SystemCheckRecord& check, ISystemCheckProbes& probes, QWidget* owner)
{
    auto* window = new CMemoryChartWnd(
        SweepCachesOf(check.sysInfo), check.figures.fClockMHz, ProcessorLineName(check.sysInfo), owner);
    window->SetSweepFactory([&check, &probes] {
        // Built anew for each sweep, so it uses the check's values at that moment, while the
        // window's caches, clock and processor name stay those of its creation.
        const MemorySweepSetup setup { check.sysInfo, check.figures.fClockMHz, MemorySweepCapBytes(probes) };
        return std::make_unique<CMemorySweep>(probes, setup);
    });
    return window;
}

} // namespace ravelin
