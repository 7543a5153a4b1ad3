/*
 * Drives the memory chart window with recorded points, with live sweeps over fake probes, and from
 * the main dialog's context menu. ShowRecorded draws all its points at once, while a live sweep
 * delivers them size by size, so those tests run the event loop with qWaitFor until the expected
 * state shows. Two semaphores hold a sweep at one size, which lets stopping and closing be tested
 * in the middle of it. The language is process-wide: tests set it before they build a window, and
 * the fixture sets it back.
 */
#include "ui/memory_chart_wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/bench_app.h"
#include "platform/semaphore.h"
#include "results/sweep_csv.h"
#include "support/fake_system_check_probes.h"
#include "support/fake_user_interaction.h"
#include "support/scratch_folder.h"
#include "text/strings.h"
#include "ui/bench_dlg.h"
#include "ui/bench_dlg_template.h"

namespace ravelin {
namespace {

// How long a wait for the window may take before the test fails instead of hanging.
constexpr int kWaitMs = 20000;

using testing::FakeSystemCheckProbes;

constexpr std::uint32_t KB = 1024;

// The points a series must hold: x is the base-2 logarithm of the size in bytes, so that each
// doubling is one unit wide, and y is the plain figure. 4 KB gives 12, 32 KB gives 15 and 1 MB
// gives 20.
QList<QPointF> Expected(const std::vector<MemorySweepPoint>& points, bool bLatency)
{
    QList<QPointF> expected;
    for (const MemorySweepPoint& point : points)
        expected.append({ std::log2(static_cast<double>(point.dwSize)),
            static_cast<double>(bLatency ? point.fLatencyNs : point.fBandwidth) });
    return expected;
}

// A sweep of a processor with 32 KB L1, 1 MB L2 and 8 MB L3, as a file would hold it.
const std::vector<MemorySweepPoint> kRecorded = {
    { 4 * KB, 4.0f, 1.6f, 150000.0f },
    { 16 * KB, 4.1f, 1.7f, 148000.0f },
    { 256 * KB, 14.0f, 5.5f, 70000.0f },
    { 4096 * KB, 90.0f, 35.0f, 30000.0f },
    { 16384 * KB, 400.0f, 160.0f, 12000.0f },
};

// One language with the texts the window must show in it. The buttons are compared by index, so
// their order here has to match the array of buttons in the test. The done text and the title line
// are already filled in for kRecorded's five points, 2500 MHz and kRecordedOn, and have to change
// together with these.
struct LanguageCase {
    Language language;
    const char* title;
    const char* sizeAxis;
    const char* latencyAxis;
    const char* bandwidthAxis;
    const char* latencySeries;
    const char* bandwidthSeries;
    std::vector<const char*> buttons;
    const char* done;
    const char* menu;
    const char* titleLine;
    const char* measureAgain;
};

// A fixed day, because the expected title lines contain it.
const QDate kRecordedOn(2026, 3, 2);

const LanguageCase kLanguages[] = {
    { Language::English, "Memory chart", "Buffer size", "Latency (ns)", "Read bandwidth (MiB/s)", "Latency",
        "Read bandwidth", { "Stop", "Save PNG...", "Save CSV...", "Close" }, "Done: 5 sizes measured", "Memory chart…",
        "Intel Xeon at 2500.0 MHz, 2026-03-02", "Measure again" },
    { Language::Japanese, "メモリグラフ", "バッファサイズ", "レイテンシ (ns)", "読み出し帯域幅 (MiB/s)", "レイテンシ",
        "読み出し帯域幅", { "中止", "PNG保存...", "CSV保存...", "閉じる" }, "完了: 5 サイズを計測しました",
        "メモリグラフ…", "Intel Xeon (2500.0 MHz)、2026-03-02", "再計測" },
};

// TearDown runs even when a failed ASSERT leaves a test body early. Without it, a failure in the
// Japanese case would carry that language into the tests that follow and make their English texts
// fail too.
class MemoryChartWndTest : public ::testing::Test {
protected:
    void TearDown() override { SetProcessLanguageForTesting(Language::English); }
    const testing::ScratchFolder m_folder { "ravelin_memory_chart_" };
};

TEST_F(MemoryChartWndTest, RecordedPointsFillTheSeriesAndTheMarkersSitAtTheCaches)
{
    for (const LanguageCase& c : kLanguages) {
        SCOPED_TRACE(c.title);
        SetProcessLanguageForTesting(c.language);
        CMemoryChartWnd window({ 32, 1024, 8192 }, 2500.0f, "Intel Xeon", nullptr);
        window.ShowRecorded(kRecorded, kRecordedOn);
        window.show();
        QCoreApplication::processEvents();

        EXPECT_EQ(window.LatencySeries()->points(), Expected(kRecorded, true));
        EXPECT_EQ(window.BandwidthSeries()->points(), Expected(kRecorded, false));

        // The marker positions are powers of two in bytes: 32 KB is 2^15, 1 MB is 2^20 and 8 MB is
        // 2^23.
        const std::pair<const char*, double> markers[]
            = { { "L1D 32 KB", 15.0 }, { "L2 1 MB", 20.0 }, { "L3 8 MB", 23.0 } };
        ASSERT_EQ(window.CacheMarkers().size(), 3u);
        ASSERT_EQ(window.CacheAxis()->categoriesLabels().size(), 3);
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& [label, x] = markers[i];
            // A marker is a vertical line of two points, the lower end first. The recorded
            // latencies run from 1.6 to 160 ns, and both ends must lie beyond them.
            const QList<QPointF> line = window.CacheMarkers()[i]->points();
            ASSERT_EQ(line.size(), 2) << label;
            EXPECT_DOUBLE_EQ(line[0].x(), x) << label;
            EXPECT_DOUBLE_EQ(line[1].x(), x) << label;
            EXPECT_LT(line[0].y(), 1.6) << "the marker spans every latency";
            EXPECT_GT(line[1].y(), 160.0);
            EXPECT_EQ(window.CacheAxis()->categoriesLabels()[static_cast<int>(i)], QString::fromUtf8(label));
            EXPECT_DOUBLE_EQ(window.CacheAxis()->endValue(QString::fromUtf8(label)), x) << label;
        }
        // Thirteen labels, one for each power of two from 2^12 to 2^24 bytes. Only five of these
        // sizes were recorded, so the labels follow the octaves and not the points.
        EXPECT_EQ(window.SizeAxis()->categoriesLabels(),
            QStringList({ "4 KB", "8 KB", "16 KB", "32 KB", "64 KB", "128 KB", "256 KB", "512 KB", "1 MB", "2 MB",
                "4 MB", "8 MB", "16 MB" }));
        EXPECT_DOUBLE_EQ(window.SizeAxis()->endValue(QStringLiteral("1 MB")), 20.0);

        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(window.SizeAxis()->titleText(), QString::fromUtf8(c.sizeAxis));
        EXPECT_EQ(window.LatencySeries()->name(), QString::fromUtf8(c.latencySeries));
        EXPECT_EQ(window.BandwidthSeries()->name(), QString::fromUtf8(c.bandwidthSeries));
        QStringList valueAxes;
        for (QAbstractAxis* axis : window.Chart()->axes(Qt::Vertical))
            valueAxes << axis->titleText();
        EXPECT_EQ(valueAxes, QStringList({ QString::fromUtf8(c.latencyAxis), QString::fromUtf8(c.bandwidthAxis) }));
        const QPushButton* buttons[]
            = { window.StopButton(), window.SavePngButton(), window.SaveCsvButton(), window.CloseButton() };
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(buttons[i]->text(), QString::fromUtf8(c.buttons[i]));
        // Recorded points start no sweep, so there is nothing to stop, yet the progress label
        // reads as it does after a finished one.
        EXPECT_FALSE(window.StopButton()->isEnabled());
        EXPECT_TRUE(window.MeasureAgainButton()->isHidden()) << "a recorded sweep has nothing to measure";
        EXPECT_EQ(window.ProgressLabel()->text(), QString::fromUtf8(c.done));
        EXPECT_EQ(window.TitleLine(), QString::fromUtf8(c.titleLine));
    }
}

TEST_F(MemoryChartWndTest, SavesTheChartAloneUnderItsTitleLineAndThePointsAsCsv)
{
    SetProcessLanguageForTesting(Language::English);
    CMemoryChartWnd window({ 32, 1024, 8192 }, 2500.0f, "Intel Xeon", nullptr);
    window.ShowRecorded(kRecorded, kRecordedOn);
    window.show();
    QCoreApplication::processEvents();

    const QString png = QString::fromStdString((m_folder.Path() / "chart.png").string());
    ASSERT_TRUE(window.SaveChartPng(png));
    // The saved file and the grab below are brought to one pixel format, because QImage compares
    // as unequal when the formats differ, even if the colours match.
    const QImage image = QImage(png).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    // The chart's width, and its height with the title line above it: none of the window's buttons.
    const QImage chart = window.ChartView()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.width(), chart.width());
    // Whatever the file has beyond the chart's height is the title strip on top. The part below
    // the strip must equal the grabbed chart view pixel for pixel, which also rules out any
    // scaling.
    const int titleHeight = image.height() - chart.height();
    EXPECT_GT(titleHeight, 0);
    EXPECT_LT(titleHeight, chart.height() / 4);
    EXPECT_LT(image.height(), window.height());
    EXPECT_EQ(image.copy(0, titleHeight, chart.width(), chart.height()), chart);
    // Two blank images would pass the comparison above, so the distinct colours are counted too,
    // on every fourth pixel in both directions to keep it quick.
    std::set<QRgb> chartColours;
    for (int y = 0; y < chart.height(); y += 4)
        for (int x = 0; x < chart.width(); x += 4)
            chartColours.insert(chart.pixel(x, y));
    EXPECT_GT(chartColours.size(), 20u) << "a drawn chart, not a blank one";
    // Pixels darker than mid grey count as the title's ink, so a strip left empty on a light
    // ground would give 0.
    int titleInk = 0;
    for (int y = 0; y < titleHeight; ++y)
        for (int x = 0; x < image.width(); ++x)
            titleInk += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(titleInk, 50) << "the title line is drawn";
    EXPECT_EQ(window.TitleLine(), QStringLiteral("Intel Xeon at 2500.0 MHz, 2026-03-02"));

    const std::string csv = (m_folder.Path() / "points.csv").string();
    ASSERT_TRUE(window.SaveCsv(QString::fromStdString(csv)));
    std::ifstream file(csv);
    std::ostringstream text;
    text << file.rdbuf();
    // The expected text comes from MemorySweepCsv with the same caches, clock and points, so a
    // change of the CSV format needs no change here.
    EXPECT_EQ(text.str(), MemorySweepCsv({ { 32, 1024, 8192 }, 2500.0f, kRecorded }));

    // The folder "none" is never created, so neither file can be opened, and both methods have to
    // report that by returning false.
    EXPECT_FALSE(window.SaveChartPng(QString::fromStdString((m_folder.Path() / "none" / "chart.png").string())));
    EXPECT_FALSE(window.SaveCsv(QString::fromStdString((m_folder.Path() / "none" / "points.csv").string())));
}

// The texts the chart draws in its scene: axis titles and labels, legend entries.
QStringList DrawnTexts(const CMemoryChartWnd& window)
{
    QStringList texts;
    // Items of a scene are not QObjects, hence dynamic_cast. The two text classes are unrelated to
    // each other, so each needs its own branch and its own way to read the text.
    for (QGraphicsItem* item : window.ChartView()->scene()->items()) {
        // A hidden label would otherwise count as drawn, and the test below could not tell that it
        // is missing from the picture.
        if (!item->isVisible())
            continue;
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
            texts << text->toPlainText();
        else if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            texts << simple->text();
    }
    return texts;
}

TEST_F(MemoryChartWndTest, AtItsMinimumSizeEveryAxisTitleAndLabelShowsWhole)
{
    // The longest size axis (4 KB to a 480 MB L3) and one of fourteen octaves, each labelled
    // at the window's first size.
    const std::pair<MemorySweepCaches, int> sweeps[] = { { { 48, 2048, 491520 }, 17 }, { { 48, 2048, 16384 }, 14 } };
    for (const LanguageCase& c : kLanguages) {
        for (const auto& [caches, octaves] : sweeps) {
            SCOPED_TRACE(::testing::Message() << c.title << ", " << octaves << " octaves");
            SetProcessLanguageForTesting(c.language);
            CMemoryChartWnd window(caches, 2500.0f, "Intel Xeon", nullptr);
            std::vector<MemorySweepPoint> points;
            // Doubles from 4 KB to twice the L3, but not past 256 MB. With the 480 MB L3 the cap
            // decides: 2^12 to 2^28 are 17 sizes. With the 16 MB L3 the end is 32 MB: 2^12 to 2^25
            // are 14 sizes.
            for (std::uint64_t size = 4 * KB; size <= 2ull * caches.nL3KB * KB && size <= 256ull * 1024 * KB; size *= 2)
                points.push_back({ static_cast<std::uint32_t>(size), 4.0f, 1.5f, 150000.0f });
            // One high value stretches the latency axis from a few nanoseconds to 900, so its
            // labels need more room than a flat curve would give them.
            points.back().fLatencyNs = 900.0f;
            window.ShowRecorded(points, kRecordedOn);
            window.show();
            // Far too small on purpose: Qt raises the request to the window's minimum size, which
            // the assertion below confirms before anything is judged at that size.
            window.resize(1, 1);
            QCoreApplication::processEvents();
            ASSERT_EQ(window.size(), window.minimumSize());

            const QStringList drawn = DrawnTexts(window);
            QStringList expected { QString::fromUtf8(c.sizeAxis), QString::fromUtf8(c.latencyAxis),
                QString::fromUtf8(c.bandwidthAxis) };
            // An axis keeps its category labels even when the chart has no room to draw them.
            // Comparing them with the texts found in the scene shows whether each one really
            // appears.
            expected << window.SizeAxis()->categoriesLabels() << window.CacheAxis()->categoriesLabels();
            for (const QString& text : expected)
                EXPECT_TRUE(drawn.contains(text)) << text.toStdString() << " in " << drawn.join(" | ").toStdString();
            // Qt Charts cuts a text that does not fit to "...".
            for (const QString& text : drawn)
                EXPECT_FALSE(text.endsWith(QStringLiteral("...")) || text.contains(QChar(0x2026)))
                    << text.toStdString();
            EXPECT_GE(window.SizeAxis()->categoriesLabels().size(), octaves / 2) << "at least every second octave";
            // The row of buttons whole as well.
            for (QPushButton* button : window.findChildren<QPushButton*>())
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();

            // Larger again, every octave has its label once there is room.
            window.resize(1400, 700);
            QCoreApplication::processEvents();
            // At this width the 14 octaves get 14 labels, while the 17 octaves still show every
            // second one: (17 + 1) / 2 = 9, from 4 KB to 256 MB.
            EXPECT_EQ(window.SizeAxis()->categoriesLabels().size(), octaves > 14 ? (octaves + 1) / 2 : octaves);
        }
    }
}

TEST_F(MemoryChartWndTest, SaveDialogsOpenInThePicturesOrDocumentsFolderThenInTheLastOne)
{
    SetProcessLanguageForTesting(Language::English);
    const std::filesystem::path pictures = m_folder.Path() / "Bilder";
    const std::filesystem::path documents = m_folder.Path() / "Dokumente";
    const std::filesystem::path elsewhere = m_folder.Path() / "elsewhere";
    for (const auto& folder : { pictures, documents, elsewhere, m_folder.Path() / "config" })
        std::filesystem::create_directories(folder);
    // Qt looks up the user's folders in user-dirs.dirs below XDG_CONFIG_HOME. The stream is a
    // temporary that closes at the end of the statement, so the file is complete before the window
    // asks for a folder.
    std::ofstream(m_folder.Path() / "config" / "user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\nXDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
    // Kept for the end of the test. A null array means the variable was not set at all, which
    // differs from set but empty and decides below between unsetting and restoring it.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((m_folder.Path() / "config").string()));

    CMemoryChartWnd window({ 32, 1024, 8192 }, 2500.0f, "Intel Xeon", nullptr);
    window.ShowRecorded(kRecorded, kRecordedOn);
    window.show();
    QCoreApplication::processEvents();
    const QString picturesFolder = QString::fromStdString(pictures.string());
    EXPECT_EQ(window.SaveFolder(CMemoryChartWnd::SaveKind::Png), picturesFolder);
    EXPECT_EQ(window.SaveFolder(CMemoryChartWnd::SaveKind::Csv), QString::fromStdString(documents.string()));

    QStringList proposed;
    QString answer = QString::fromStdString((elsewhere / "mine.png").string());
    // Stands in for the file dialog: it records the proposed path and returns the current answer.
    // The answer is captured by reference, so assigning to it between clicks changes what the next
    // dialog returns.
    window.SetSaveFileAsker([&](const QString&, const QString& path, const QString&) {
        proposed << path;
        return answer;
    });
    window.SavePngButton()->click();
    EXPECT_TRUE(QFileInfo::exists(answer));
    answer = QString::fromStdString((elsewhere / "mine.csv").string());
    window.SaveCsvButton()->click();
    EXPECT_TRUE(QFileInfo::exists(answer));
    answer.clear(); // cancelled: the last folder stays
    window.SavePngButton()->click();
    const QString elsewhereFolder = QString::fromStdString(elsewhere.string());
    // The last folder is shared by both kinds of file: saving the PNG elsewhere moves the next CSV
    // proposal there as well, although CSV files started in the documents folder.
    EXPECT_EQ(proposed,
        QStringList({ picturesFolder + "/memory_chart.png", elsewhereFolder + "/memory_sweep.csv",
            elsewhereFolder + "/memory_chart.png" }));

    // The checks above are EXPECTs, which let the test go on after a failure. An ASSERT there
    // would return early and leave the changed environment to later tests.
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST_F(MemoryChartWndTest, MarkersFollowWhatTheProcessorReports)
{
    SetProcessLanguageForTesting(Language::English);
    {
        // A size of 0 means the cache is not reported, so it gets neither a marker nor a label,
        // and the axis ends at the 16 MB of the last recorded point.
        CMemoryChartWnd none({ 0, 0, 0 }, 2500.0f, "Intel Xeon", nullptr);
        none.ShowRecorded(kRecorded, kRecordedOn);
        EXPECT_TRUE(none.CacheMarkers().empty());
        EXPECT_TRUE(none.CacheAxis()->categoriesLabels().isEmpty());
        EXPECT_EQ(none.SizeAxis()->categoriesLabels().back(), QStringLiteral("16 MB")) << "up to the last point";
    }
    {
        // L2 and L3 of equal size would put two markers and two labels on the same spot, so they
        // are merged into one with a joint name.
        CMemoryChartWnd shared({ 48, 1024, 1024 }, 2500.0f, "Intel Xeon", nullptr);
        shared.ShowRecorded(kRecorded, kRecordedOn);
        ASSERT_EQ(shared.CacheMarkers().size(), 2u);
        EXPECT_EQ(shared.CacheAxis()->categoriesLabels(), QStringList({ "L1D 48 KB", "L2/L3 1 MB" }));
        EXPECT_DOUBLE_EQ(shared.CacheMarkers()[1]->points()[0].x(), 20.0);
    }
    {
        // A cache beyond the last point still gets its marker: the size axis reaches it.
        CMemoryChartWnd large({ 48, 2048, 491520 }, 2500.0f, "Intel Xeon", nullptr);
        large.ShowRecorded(kRecorded, kRecordedOn);
        // 480 MB is no power of two: its logarithm is about 28.9, between the octaves of 256 MB
        // and 512 MB. The marker must sit exactly there and not on a rounded octave.
        EXPECT_DOUBLE_EQ(large.CacheMarkers()[2]->points()[0].x(), std::log2(491520.0 * 1024));
        EXPECT_GT(large.SizeAxis()->max(), std::log2(491520.0 * 1024));
        EXPECT_EQ(large.SizeAxis()->categoriesLabels(),
            QStringList({ "4 KB", "16 KB", "64 KB", "256 KB", "1 MB", "4 MB", "16 MB", "64 MB", "256 MB" }))
            << "every second octave named when there are more than would fit";
    }
}

// Live sweeps over a processor with a 16 KB L1 and no other cache. The sweep goes from 4 KB to
// twice the L1, 32 KB, with four sizes to an octave: three octaves and the end make the 13 sizes
// the tests expect.
class LiveSweepTest : public MemoryChartWndTest {
protected:
    void SetUp() override
    {
        SetProcessLanguageForTesting(Language::English);
        m_probes.m_nL1KB = 16;
        m_probes.m_nL2KB = 0;
        m_probes.m_nL3KB = 0;
        // The window takes its caches from this record through SweepCachesOf, so it has to agree
        // with the L1 size given to the probes above.
        m_setup.sysInfo.m_nL1DataKB = 16;
        m_setup.sysInfo.m_dwFeatures = kFeatureTsc | kFeatureMmx;
        m_setup.fClockMHz = 2000.0f;
        m_setup.qwCapBytes = 1ull << 30;
    }
    // The probe of 5 KB waits until the test lets it go on.
    void HoldAt5KB()
    {
        // Runs inside the sweep's latency probe. It first signals that 5 KB has been reached, then
        // blocks until the test releases it. The wait has a limit, so a test that fails before
        // releasing it delays the sweep but does not hang it for good.
        m_probes.m_onLatency = [this](std::uint64_t size) {
            if (size == 5 * KB) {
                m_entered.Release();
                m_release.Wait(20000);
            }
        };
    }

    // Fixture members are destroyed after the locals of a test body, so the windows and their
    // sweeps are gone before the probes, the setup and the semaphores.
    FakeSystemCheckProbes m_probes;
    MemorySweepSetup m_setup;
    CSemaphore m_entered { 0, 1 };
    CSemaphore m_release { 0, 1 };
};

TEST_F(LiveSweepTest, DrawsThePointsAsTheyArrive)
{
    // The hook has to be in place before StartSweep, or the sweep could pass 5 KB before the test
    // can hold it there.
    CMemoryChartWnd window(SweepCachesOf(m_setup.sysInfo), m_setup.fClockMHz, "Test CPU", nullptr);
    window.show();
    HoldAt5KB();
    window.StartSweep(std::make_unique<CMemorySweep>(m_probes, m_setup));
    EXPECT_TRUE(window.IsSweepRunning());
    EXPECT_TRUE(window.StopButton()->isEnabled());
    // Nothing has been waited for yet, so this label can only come from the planned sizes: the
    // axis does not grow with the points.
    EXPECT_DOUBLE_EQ(window.SizeAxis()->endValue(QStringLiteral("32 KB")), 15.0) << "the planned sizes from the start";

    ASSERT_TRUE(m_entered.Wait(20000));
    // The semaphore wait above blocks this thread without handling events. The progress text needs
    // the event loop, so it is awaited separately with qWaitFor.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.ProgressLabel()->text() == QStringLiteral("Measuring 5 KB (2 / 13)"); }, kWaitMs));
    EXPECT_EQ(window.LatencySeries()->points().size(), 1) << "4 KB is drawn while 5 KB is measured";
    m_release.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.IsSweepRunning(); }, kWaitMs));

    ASSERT_EQ(window.Points().size(), 13u);
    EXPECT_EQ(window.LatencySeries()->points(), Expected(window.Points(), true));
    EXPECT_EQ(window.BandwidthSeries()->points(), Expected(window.Points(), false));
    // Index 12 is the last size, 32 KB. At 2000 MHz a nanosecond has two clocks, so the probe's
    // clocks are halved.
    EXPECT_FLOAT_EQ(window.Points()[12].fLatencyNs, FakeSystemCheckProbes::Latency(32 * KB) / 2.0f);
    EXPECT_EQ(window.ProgressLabel()->text(), QStringLiteral("Done: 13 sizes measured"));
    EXPECT_FALSE(window.StopButton()->isEnabled());
}

// "Measure again" takes what --sweep-range and --threads do from two fields: sizes from MIN to
// MAX and bandwidth threads, and names a field that is not valid instead of sweeping.
TEST_F(LiveSweepTest, MeasureAgainWithTheSizesAndThreadsOfTheFields)
{
    CMemoryChartWnd window(SweepCachesOf(m_setup.sysInfo), m_setup.fClockMHz, "Test CPU", nullptr);
    // A quarter of 1 GB is 256 MB, the limit named in the message below, so the range 4K-1G is
    // refused for its upper end.
    m_probes.m_qwMemoryBytes = 1ull << 30;
    // Each accepted click gets a new sweep from here. The range and the threads typed into the
    // fields have to be applied to it by the window, as the factory gives the same setup each
    // time.
    window.SetSweepFactory([&] { return std::make_unique<CMemorySweep>(m_probes, m_setup); });
    window.show();
    QPushButton* again = window.MeasureAgainButton();

    window.RangeField()->setText(QStringLiteral("4K-1G"));
    again->click();
    EXPECT_FALSE(window.IsSweepRunning());
    EXPECT_EQ(window.ProgressLabel()->text(),
        QStringLiteral("Sizes: 1 GB is more than a quarter of this machine's memory (256 MB)"));
    window.RangeField()->setText(QStringLiteral("16K-4K"));
    again->click();
    EXPECT_FALSE(window.IsSweepRunning());
    EXPECT_EQ(
        window.ProgressLabel()->text(), QStringLiteral("Sizes: '16K-4K' is not MIN-MAX from 4K, such as 4K-256M"));
    // Both refusals have to come before any measuring, so the probes must not have been called
    // even once.
    EXPECT_TRUE(m_probes.Calls().empty());

    window.RangeField()->setText(QStringLiteral("16K-32K"));
    again->click();
    EXPECT_TRUE(window.IsSweepRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.IsSweepRunning(); }, kWaitMs));
    // One octave at four sizes, plus its end: 16, 20, 24, 28 and 32 KB.
    ASSERT_EQ(window.Points().size(), 5u);
    EXPECT_EQ(window.Points().front().dwSize, 16 * KB);
    EXPECT_EQ(window.Points().back().dwSize, 32 * KB);
    EXPECT_FLOAT_EQ(window.Points().front().fBandwidth, FakeSystemCheckProbes::Bandwidth(16 * KB, 128));

    // Two threads, when this process may run on two processors: the sum of two.
    if (AllowedProcessors().size() >= 2) {
        window.ThreadsField()->setValue(2);
        again->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.IsSweepRunning(); }, kWaitMs));
        ASSERT_EQ(window.Points().size(), 5u);
        EXPECT_FLOAT_EQ(window.Points().front().fBandwidth, 2.0f * FakeSystemCheckProbes::Bandwidth(16 * KB, 128));
    }
    // More threads than processors are available: the click must leave a message and start
    // nothing. Only the start of the text is compared, as the rest may depend on the machine.
    window.ThreadsField()->setValue(8192);
    again->click();
    EXPECT_FALSE(window.IsSweepRunning());
    EXPECT_TRUE(window.ProgressLabel()->text().startsWith(QStringLiteral("8192 threads need as many processors")))
        << window.ProgressLabel()->text().toStdString();

    // Empty fields and one thread: the sweep as the window first made it.
    window.RangeField()->clear();
    // Both fields have to be reset, since the 8192 threads from the step before would be refused
    // again.
    window.ThreadsField()->setValue(1);
    again->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.IsSweepRunning(); }, kWaitMs));
    EXPECT_EQ(window.Points().size(), 13u);
}

TEST_F(LiveSweepTest, StopEndsAfterTheSizeBeingMeasuredAndKeepsItsPoints)
{
    CMemoryChartWnd window(SweepCachesOf(m_setup.sysInfo), m_setup.fClockMHz, "Test CPU", nullptr);
    window.show();
    HoldAt5KB();
    window.StartSweep(std::make_unique<CMemorySweep>(m_probes, m_setup));
    ASSERT_TRUE(m_entered.Wait(20000));
    // The sweep is blocked inside 5 KB at this point, so the button must react to the click alone,
    // without waiting for the measurement. Disabling it keeps a second click from doing anything.
    window.StopButton()->click();
    EXPECT_EQ(window.StopButton()->text(), QStringLiteral("Wait"));
    EXPECT_FALSE(window.StopButton()->isEnabled());
    m_release.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.IsSweepRunning(); }, kWaitMs));

    // 4 KB was finished before the hold, and 5 KB completes after the release. Stopping takes
    // effect between sizes, so both points stay.
    ASSERT_EQ(window.Points().size(), 2u);
    EXPECT_EQ(window.LatencySeries()->points(), Expected(window.Points(), true));
    EXPECT_EQ(window.ProgressLabel()->text(), QStringLiteral("Stopped: 2 of 13 sizes measured"));
    EXPECT_EQ(window.StopButton()->text(), QStringLiteral("Stop"));
}

TEST_F(LiveSweepTest, ClosingDuringTheSweepClosesOnceTheSizeBeingMeasuredIsDone)
{
    CMemoryChartWnd window(SweepCachesOf(m_setup.sysInfo), m_setup.fClockMHz, "Test CPU", nullptr);
    window.show();
    HoldAt5KB();
    window.StartSweep(std::make_unique<CMemorySweep>(m_probes, m_setup));
    ASSERT_TRUE(m_entered.Wait(20000));
    // Closing also asks the sweep to stop, which the Stop button shows as "Wait". The window must
    // stay open until the size in hand is measured and then go by itself, without a second click.
    window.CloseButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible()) << "still measuring";
    EXPECT_EQ(window.StopButton()->text(), QStringLiteral("Wait"));
    m_release.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kWaitMs));
    EXPECT_EQ(window.Points().size(), 2u);
}

// Follows one window through a stopped sweep, a locked period and a full sweep. The factory's
// counter shows how many sweeps were really created, and the signal's record shows that each start
// is paired with one end.
TEST_F(LiveSweepTest, MeasureAgainSweepsAnewOnceTheLastSweepEndedAndOnlyWhileAllowed)
{
    CMemoryChartWnd window(SweepCachesOf(m_setup.sysInfo), m_setup.fClockMHz, "Test CPU", nullptr);
    int sweepsMade = 0;
    window.SetSweepFactory([&] {
        ++sweepsMade;
        return std::make_unique<CMemorySweep>(m_probes, m_setup);
    });
    std::vector<bool> running;
    // Records every change in order for the comparison at the end. It is connected before the
    // first click so that the first start is included.
    QObject::connect(
        &window, &CMemoryChartWnd::SweepRunningChanged, [&](bool bRunning) { running.push_back(bRunning); });
    window.show();
    QPushButton* again = window.MeasureAgainButton();
    EXPECT_FALSE(again->isHidden());
    EXPECT_EQ(again->text(), QStringLiteral("Measure again"));

    HoldAt5KB();
    again->click();
    EXPECT_EQ(sweepsMade, 1);
    ASSERT_TRUE(window.IsSweepRunning());
    EXPECT_FALSE(again->isEnabled()) << "not while a sweep runs";
    ASSERT_TRUE(m_entered.Wait(20000));
    window.StopButton()->click();
    // Released only after the click on Stop. The other way round, the sweep could run on past 5 KB
    // before the stop reaches it, and the count of two points would not be reliable.
    m_release.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.IsSweepRunning(); }, kWaitMs));
    EXPECT_EQ(window.Points().size(), 2u);
    EXPECT_TRUE(again->isEnabled()) << "after a stop";

    // While the main dialog's test runs the window does not measure.
    window.SetMeasuringAllowed(false);
    EXPECT_FALSE(again->isEnabled());
    EXPECT_EQ(again->toolTip(), QStringLiteral("A test is running; measure again once it has finished."));
    // A click on a disabled button does nothing in Qt, so the method is called directly to show
    // that it refuses by itself as well. The counter must stay at 1.
    window.OnMeasureAgain();
    EXPECT_FALSE(window.IsSweepRunning());
    EXPECT_EQ(sweepsMade, 1);
    window.SetMeasuringAllowed(true);
    EXPECT_EQ(again->toolTip(), QString());

    // The second sweep also passes 5 KB, and nobody would release it there, so the hook is removed
    // first.
    m_probes.m_onLatency = nullptr;
    again->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.IsSweepRunning(); }, kWaitMs));
    EXPECT_EQ(sweepsMade, 2);
    // Had the window kept the two points of the stopped sweep, there would be 15.
    EXPECT_EQ(window.Points().size(), 13u) << "the new sweep's points alone";
    EXPECT_EQ(window.LatencySeries()->points(), Expected(window.Points(), true));
    EXPECT_EQ(window.ProgressLabel()->text(), QStringLiteral("Done: 13 sizes measured"));
    EXPECT_EQ(running, (std::vector<bool> { true, false, true, false }));
}

// The main dialog's context menu: the chart beside About, a window of its own that measures the
// processor of the application record and leaves the main dialog usable.
TEST_F(MemoryChartWndTest, TheMainDialogsContextMenuOpensItBesideAboutWithoutLockingTheDialog)
{
    // Everything is built anew for each language, after the language is set, since the texts
    // belong to the dialog and window created under it.
    for (const LanguageCase& c : kLanguages) {
        SCOPED_TRACE(c.title);
        SetProcessLanguageForTesting(c.language);
        testing::FakeUserInteraction user;
        CBenchApp app { BenchAppServices { user } };
        // The sweep opened from the menu takes its figures from the application record: the L1
        // size sets its range, the clock goes to the probes and the brand starts the title line.
        app.m_systemCheck.sysInfo.m_nL1DataKB = 16;
        app.m_systemCheck.sysInfo.m_dwFeatures = kFeatureTsc;
        app.m_systemCheck.sysInfo.m_strBrand = "Test Processor";
        app.m_systemCheck.figures.fClockMHz = 2000.0f;
        FakeSystemCheckProbes probes;
        CBenchDlg dialog(app, nullptr);
        dialog.TakeReport(app.BuildSystemReport());
        // The fake probes have to be in place before the menu action is triggered, as that starts
        // a sweep at once.
        dialog.SetSweepProbes(probes);
        dialog.InitDialog();
        dialog.show();

        const std::unique_ptr<QMenu> menu = dialog.CreateContextMenu();
        // The second action, index 1, is the chart; both uses below rely on that position.
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[1]->text(), QString::fromUtf8(c.menu));
        EXPECT_TRUE(menu->actions()[1]->isEnabled());

        // A chart window that ran modally would only come back here once closed.
        QTimer guard;
        // A modal window runs its own event loop inside trigger(), so the timer still fires there
        // and closes it after ten seconds. The checks below then fail, where the test would
        // otherwise hang.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (auto* modal = qobject_cast<CMemoryChartWnd*>(QApplication::activeModalWidget()))
                modal->close();
        });
        guard.start(10000);
        menu->actions()[1]->trigger();
        guard.stop();
        // trigger() has returned with the window still open, which is already the sign that it is
        // not modal; the checks confirm it from Qt's side.
        CMemoryChartWnd* window = dialog.MemoryChart();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(window->MeasureAgainButton()->text(), QString::fromUtf8(c.measureAgain));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsSweepRunning(); }, kWaitMs));
        // No L2 or L3 is set, so the range again ends at 32 KB, with 13 sizes as in the live
        // sweeps above.
        EXPECT_EQ(window->Points().size(), 13u) << "4 KB to twice the 16 KB L1";
        EXPECT_EQ(probes.Calls().front(), "latency 4 1 2000");
        EXPECT_TRUE(window->TitleLine().startsWith(QStringLiteral("Test Processor")))
            << window->TitleLine().toStdString();

        // The main dialog takes a real click beside it: Copy puts the log on the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // A mouse event goes through the same blocking as a person's click, which calling click()
        // on the button would bypass. The text put on the clipboard before makes sure that an
        // older copy cannot pass for the new one.
        QTest::mouseClick(dialog.Built().Control(IDC_COPY), Qt::LeftButton);
        EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("--- Ravelin")));

        // Closed, it is hidden; the menu shows it again with a fresh sweep.
        window->close();
        EXPECT_FALSE(window->isVisible());
        // The number of points is 13 after either sweep, so only further probe calls prove that
        // reopening measured again.
        const std::size_t callsBefore = probes.Calls().size();
        // The temporary menu lives until the end of the statement, so its action still exists
        // while it is triggered. The same window object must come back, hidden by the close but
        // not destroyed.
        dialog.CreateContextMenu()->actions()[1]->trigger();
        EXPECT_EQ(dialog.MemoryChart(), window);
        EXPECT_TRUE(window->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsSweepRunning(); }, kWaitMs));
        EXPECT_GT(probes.Calls().size(), callsBefore);
        EXPECT_EQ(window->Points().size(), 13u);
    }
}

} // namespace
} // namespace ravelin
