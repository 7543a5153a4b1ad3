#pragma once
#include "platform/qt/dialog_builder.h"

class QWidget;

namespace ravelin {

// The main dialog's own control kinds: the caption progress bar and the multi-line help text;
// nullptr for the builder's defaults.
QWidget* MakeBenchDlgControl(const ControlTemplate& control, QWidget* parent);

// What the Windows controls of template 102 do by themselves: the up-down control sits inside
// its buddy's right edge and one-line texts keep their end.
void ArrangeBenchDlgControls(const CBuiltDialog& built);

} // namespace ravelin
