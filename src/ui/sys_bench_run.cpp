#include "ui/sys_bench_run.h"

#include <QEventLoop>
#include <QPointer>
#include <thread>

#include "measure/system_check.h"
#include "measure/system_check_probes.h"
#include "platform/qt/qt_bench_notify.h"
#include "ui/sys_bench_dlg.h"

namespace ravelin {

void RunSystemCheckWithWindow(SystemCheckRecord& record)
{
    RunSystemCheckWithWindow(record, SystemCheckProbes());
}

void RunSystemCheckWithWindow(SystemCheckRecord& record, ISystemCheckProbes& probes)
{
    QPointer<CSysBenchDlg> window = new CSysBenchDlg(nullptr);
    CQtBenchNotify notify(window);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);

    // The window lives until it handles the close code, which the sequence posts after its last
    // read of the stop flag.
    CSysBenchDlg* flagSource = window;
    std::thread worker(
        [&] { RunSystemCheck(record, probes, notify, [flagSource] { return flagSource->IsStopRequested(); }); });
    if (window)
        loop.exec();
    worker.join();
}

} // namespace ravelin
