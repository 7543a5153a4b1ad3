/*
 * Holds the layout of the timer-method dialog as constant data in two languages, which differ in
 * texts and font but share ids and geometry. The dialog finds its controls by these ids, so both
 * layouts must keep them alike.
 */
#include "ui/timer_type_template.h"

namespace ravelin {

const DialogTemplate& TimerTypeTemplate(Language language)
{
    // The radio ids start at IDC_TIMER_METHOD_FIRST, through which the dialog reaches the whole
    // button group; ids 1 and 2 are the buttons it connects to accept and reject. Widths add up to
    // 91: 7 + 35 + 7 + 35 + 7.
    static const DialogTemplate english {
        IDD_TIMER_TYPE,
        "SelectTimerType",
        "Arial",
        9,
        91,
        91,
        {
            { 1029, ControlKind::RadioButton, "1(High Quality)", 14, 7, 58, 10 },
            { 1030, ControlKind::RadioButton, "2", 14, 21, 58, 10 },
            { 1031, ControlKind::RadioButton, "3", 14, 35, 58, 10 },
            { 1032, ControlKind::RadioButton, "4(Low Quality)", 14, 49, 58, 10 },
            { 1, ControlKind::DefaultButton, "OK", 7, 70, 35, 14 },
            { 2, ControlKind::PushButton, "CANCEL", 49, 70, 35, 14 },
        },
    };
    static const DialogTemplate japanese {
        IDD_TIMER_TYPE,
        "計測方法の選択",
        "ＭＳ Ｐゴシック",
        9,
        91,
        91,
        {
            { 1029, ControlKind::RadioButton, "方法1(高精度)", 14, 7, 58, 10 },
            { 1030, ControlKind::RadioButton, "方法2", 14, 21, 58, 10 },
            { 1031, ControlKind::RadioButton, "方法3", 14, 35, 58, 10 },
            { 1032, ControlKind::RadioButton, "方法4(低精度)", 14, 49, 58, 10 },
            { 1, ControlKind::DefaultButton, "OK", 7, 70, 35, 14 },
            { 2, ControlKind::PushButton, "ｷｬﾝｾﾙ", 49, 70, 35, 14 },
        },
    };
    return language == Language::Japanese ? japanese : english;
}

} // namespace ravelin
