// Draws the real main dialog after a short run with the fast test library, once per language, and
// the caption of its progress bar over an empty, a half-full and a full bar; writes the pictures
// for the README:
//   ravelin-screenshots DIR [SWEEP.csv PROCESSOR YYYY-MM-DD]
// With a recorded sweep (ravelin-cli --sweep --csv FILE), the processor it ran on and when, it
// also draws the memory chart of it as "Save PNG..." saves it.
#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/bench_app.h"
#include "bench/result_text.h"
#include "cpu/clock_measure.h"
#include "cpu/processor_identification.h"
#include "platform/qt/qt_user_interaction.h"
#include "results/sweep_csv.h"
#include "text/strings.h"
#include "ui/bench_dlg.h"
#include "ui/bench_dlg_template.h"
#include "ui/caption_progress_ctrl.h"
#include "ui/memory_chart_wnd.h"

namespace {

using namespace ravelin;

bool WaitForRunEnd(const CBenchDlg& dialog)
{
    const QDeadlineTimer guard(120000);
    while (dialog.RunLock().Count() == 0) {
        if (guard.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

void Click(const CBenchDlg& dialog, int id)
{
    dialog.Built().ControlAs<QAbstractButton>(id)->click();
}

// The dialog's own bar at three positions, one above the other, as a run shows them.
QImage CaptionStrip(CBenchDlg& dialog)
{
    CCaptionProgressCtrl& bar = dialog.Progress();
    const struct {
        int position;
        QString caption;
    } states[] = {
        { 0, QStringLiteral("1 / 5") },
        { 500, QString::fromStdString(FormatDuration(3725, 0, 1)) },
        { 1000, QStringLiteral("5 / 5") },
    };
    const int gap = 6;
    QImage strip(
        bar.width() + 2 * gap, static_cast<int>(std::size(states)) * (bar.height() + gap) + gap, QImage::Format_ARGB32);
    strip.fill(dialog.palette().color(QPalette::Window));
    QPainter painter(&strip);
    int y = gap;
    for (const auto& state : states) {
        bar.setValue(state.position);
        bar.SetCaption(state.caption);
        painter.drawPixmap(gap, y, bar.grab());
        y += bar.height() + gap;
    }
    bar.SetCaption(QString());
    return strip;
}

struct Pictures {
    QImage dialog;
    QImage captions;
};

// Two "Test" runs, psycho-acoustics off and on, then the pictures.
bool DrawAfterRun(Language language, float clockMHz, const CSystemInfo& sysInfo, Pictures& pictures)
{
    SetProcessLanguageForTesting(language);
    CQtUserInteraction user;
    CBenchApp app(BenchAppServices { user });
    if (app.m_encoderLib.Load(RAVELIN_SCREENSHOT_LIBRARY) != 0) {
        std::fprintf(stderr, "ravelin-screenshots: cannot bind %s\n", RAVELIN_SCREENSHOT_LIBRARY);
        return false;
    }
    app.m_systemCheck.sysInfo = sysInfo;
    app.m_systemCheck.figures.fClockMHz = clockMHz;

    {
        CBenchDlg dialog(app, nullptr);
        dialog.TakeReport(app.BuildSystemReport());
        user.SetOwner(&dialog);
        dialog.m_bUsePsy = 0;
        dialog.m_bLoopMode = 0;
        dialog.InitDialog();
        dialog.show();
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1)
                Click(dialog, IDC_USE_PSY);
            Click(dialog, IDC_TEST);
            if (!WaitForRunEnd(dialog)) {
                std::fprintf(stderr, "ravelin-screenshots: the run did not end\n");
                return false;
            }
        }
        pictures.captions = CaptionStrip(dialog);
        QCoreApplication::processEvents();
        auto* log = dialog.Built().ControlAs<QPlainTextEdit>(IDC_LOG);
        log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
        pictures.dialog = dialog.grab().toImage();
        user.SetOwner(nullptr);
    }
    app.m_encoderLib.Free();
    return true;
}

bool Save(const QImage& image, const QString& path)
{
    if (image.save(path))
        return true;
    std::fprintf(stderr, "ravelin-screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

// The English and the Japanese strip side by side.
QImage SideBySide(const QImage& left, const QImage& right)
{
    QImage both(left.width() + right.width(), std::max(left.height(), right.height()), QImage::Format_ARGB32);
    both.fill(left.pixel(0, 0));
    QPainter painter(&both);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width(), 0, right);
    return both;
}

// The recorded sweep's machine and date, which its file does not hold.
struct SweepOrigin {
    std::string strProcessor;
    QDate measuredOn;
};

bool DrawMemoryChart(Language language, const RecordedSweep& sweep, const SweepOrigin& origin, const QString& path)
{
    SetProcessLanguageForTesting(language);
    CMemoryChartWnd window(sweep.caches, sweep.fClockMHz, origin.strProcessor, nullptr);
    window.ShowRecorded(sweep.points, origin.measuredOn);
    window.show();
    QCoreApplication::processEvents();
    if (window.SaveChartPng(path))
        return true;
    std::fprintf(stderr, "ravelin-screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

std::optional<RecordedSweep> ReadSweep(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::optional<RecordedSweep> sweep = ParseMemorySweepCsv(text.str());
    if (!file || !sweep)
        std::fprintf(stderr, "ravelin-screenshots: %s is no recorded sweep\n", path);
    return sweep;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: ravelin-screenshots DIR [SWEEP.csv PROCESSOR YYYY-MM-DD]\n");
        return 2;
    }
    std::optional<RecordedSweep> sweep;
    SweepOrigin origin;
    if (argc == 5) {
        if (!(sweep = ReadSweep(argv[2])))
            return 2;
        origin.strProcessor = argv[3];
        origin.measuredOn = QDate::fromString(QString::fromLocal8Bit(argv[4]), Qt::ISODate);
        if (!origin.measuredOn.isValid()) {
            std::fprintf(stderr, "ravelin-screenshots: %s is no date\n", argv[4]);
            return 2;
        }
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "ravelin-screenshots: cannot create %s\n", argv[1]);
        return 1;
    }
    // The processor and its clock as start-up finds them; the cache probes are left out.
    const CSystemInfo sysInfo = IdentifyThisProcessor();
    const float clockMHz = MeasureClock(1);
    Pictures english;
    Pictures japanese;
    if (!DrawAfterRun(Language::English, clockMHz, sysInfo, english)
        || !DrawAfterRun(Language::Japanese, clockMHz, sysInfo, japanese))
        return 1;
    bool bSaved = Save(english.dialog, folder.filePath("main_dialog_en.png"))
        && Save(japanese.dialog, folder.filePath("main_dialog_ja.png"))
        && Save(SideBySide(english.captions, japanese.captions), folder.filePath("progress_caption.png"));
    if (sweep) {
        bSaved = DrawMemoryChart(Language::English, *sweep, origin, folder.filePath("memory_chart_en.png")) && bSaved;
        bSaved = DrawMemoryChart(Language::Japanese, *sweep, origin, folder.filePath("memory_chart_ja.png")) && bSaved;
    }
    return bSaved ? 0 : 1;
}
