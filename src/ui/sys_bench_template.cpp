/*
 * Holds the layout of the system-check window as constant data in two languages. Both layouts give
 * the same control ids, positions and sizes, so code that finds a control by id works with either.
 */
#include "ui/sys_bench_template.h"

namespace ravelin {

const DialogTemplate& SysBenchTemplate(Language language)
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const DialogTemplate english {
        IDD_SYS_BENCH,
        "System Check",
        "Arial",
        9,
        134,
        63,
        {
            { IDC_SYS_BENCH_STEP, ControlKind::CentredLabel, "--sysbench--", 7, 7, 119, 8 },
            { IDC_SYS_BENCH_PROGRESS, ControlKind::ProgressBar, "", 7, 21, 119, 14 },
            { IDC_SYS_BENCH_STOP, ControlKind::PushButton, "Stop", 42, 42, 50, 14 },
        },
    };
    static const DialogTemplate japanese {
        IDD_SYS_BENCH,
        "ｼｽﾃﾑﾍﾞﾝﾁﾏｰｸ",
        "ＭＳ Ｐゴシック",
        9,
        134,
        63,
        {
            { IDC_SYS_BENCH_STEP, ControlKind::CentredLabel, "--sysbench--", 7, 7, 119, 8 },
            { IDC_SYS_BENCH_PROGRESS, ControlKind::ProgressBar, "", 7, 21, 119, 14 },
            { IDC_SYS_BENCH_STOP, ControlKind::PushButton, "中止", 42, 42, 50, 14 },
        },
    };
    // Languages other than Japanese get the English layout.
    return language == Language::Japanese ? japanese : english;
}

} // namespace ravelin
