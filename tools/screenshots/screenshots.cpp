// Draws the real main dialog after a short run with the fast test library, once per language,
// and writes the pictures for the README: ravelin-screenshots DIR
#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>

#include <cstdio>
#include <string>

#include "app/bench_app.h"
#include "text/strings.h"
#include "cpu/clock_measure.h"
#include "cpu/processor_identification.h"
#include "platform/qt/qt_user_interaction.h"
#include "ui/bench_dlg.h"
#include "ui/bench_dlg_template.h"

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

// Two "Test" runs, psycho-acoustics off and on, then the picture.
bool DrawAfterRun(Language language, float clockMHz, const CSystemInfo& sysInfo, const QString& path)
{
    SetProcessLanguageForTesting(language);
    CQtUserInteraction user;
    CBenchApp app(BenchAppServices { user });
    if (app.m_encoderLib.Load(RAVELIN_SCREENSHOT_LIBRARY) != 0) {
        std::fprintf(stderr, "ravelin-screenshots: cannot bind %s\n", RAVELIN_SCREENSHOT_LIBRARY);
        return false;
    }
    app.m_sysInfo = sysInfo;
    app.m_fClockMHz = clockMHz;

    bool bDrawn = false;
    {
        CBenchDlg dialog(app, nullptr);
        app.BuildSystemReport(dialog);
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
        bDrawn = dialog.grab().save(path);
        user.SetOwner(nullptr);
    }
    app.m_encoderLib.Free();
    if (!bDrawn)
        std::fprintf(stderr, "ravelin-screenshots: cannot write %s\n", qPrintable(path));
    return bDrawn;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ravelin-screenshots DIR\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "ravelin-screenshots: cannot create %s\n", argv[1]);
        return 1;
    }
    // The processor and its clock as start-up finds them; the cache probes are left out.
    const CSystemInfo sysInfo = IdentifyThisProcessor();
    const float clockMHz = MeasureClock(1);
    const bool bEnglish = DrawAfterRun(Language::English, clockMHz, sysInfo, folder.filePath("main_dialog_en.png"));
    const bool bJapanese = DrawAfterRun(Language::Japanese, clockMHz, sysInfo, folder.filePath("main_dialog_ja.png"));
    return bEnglish && bJapanese ? 0 : 1;
}
