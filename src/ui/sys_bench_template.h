/*
 * Declares the control ids of the system-check window and the function that returns its layout for
 * a language.
 */
#pragma once
#include "platform/qt/dialog_template.h"
#include "text/strings.h"

namespace ravelin {

// Template 133, the system-check window.
enum : int {
    IDD_SYS_BENCH = 133,
    IDC_SYS_BENCH_STOP = 1033,
    IDC_SYS_BENCH_PROGRESS = 1034,
    IDC_SYS_BENCH_STEP = 1037,
};

const DialogTemplate& SysBenchTemplate(Language language);

} // namespace ravelin
