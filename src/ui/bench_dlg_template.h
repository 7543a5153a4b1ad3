/*
 * Gives the main dialog's template and controls their numbers, so that the layout tables and the
 * code that fetches controls agree on them.
 */
#pragma once
#include "platform/qt/dialog_template.h"
#include "text/strings.h"

namespace ravelin {

// Template 102, the main dialog, and its control ids.
enum : int {
    IDD_BENCH = 102,
    IDC_DLL_VERSION = 1000,
    IDC_CLOCK = 1001,
    IDC_MMX = 1002,
    IDC_SSE = 1003,
    IDC_3DNOW = 1004,
    IDC_E3DNOW = 1005,
    IDC_OS = 1006,
    IDC_UNITS = 1007,
    IDC_USE_CPU = 1008,
    IDC_USE_PSY = 1009,
    IDC_TEST = 1010,
    IDC_CPU = 1011,
    IDC_CLEAR = 1012,
    IDC_LOG = 1013,
    IDC_SSE2 = 1014,
    IDC_TEST_ALL = 1015,
    IDC_LOOP_MODE = 1016,
    IDC_CHANGE = 1017,
    IDC_COPY = 1018,
    IDC_CLOSE = 1019,
    IDC_PROGRESS = 1025,
    // The arrows paired with IDC_USE_CPU; the layout step looks up both ids.
    IDC_USE_CPU_SPIN = 1028,
};

const DialogTemplate& BenchDlgTemplate(Language language);

} // namespace ravelin
