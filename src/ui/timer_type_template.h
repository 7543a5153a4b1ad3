#pragma once
#include "platform/qt/dialog_template.h"
#include "text/strings.h"

namespace ravelin {

// Template 132, the timer-method choice: radio buttons 1029 to 1032 stand for methods 0 to 3.
enum : int {
    IDD_TIMER_TYPE = 132,
    IDC_TIMER_METHOD_FIRST = 1029,
};

const DialogTemplate& TimerTypeTemplate(Language language);

} // namespace ravelin
