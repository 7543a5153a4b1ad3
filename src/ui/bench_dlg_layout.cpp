#include "ui/bench_dlg_layout.h"

#include <QCheckBox>
#include <QLabel>

#include "platform/qt/up_down_control.h"
#include "ui/bench_dlg_template.h"
#include "ui/caption_progress_ctrl.h"

namespace ravelin {
namespace {

// A right-aligned up-down control takes the right end of its buddy's rectangle, which gives up
// that much of its width.
void AlignUpDownToBuddy(const CBuiltDialog& built)
{
    auto* upDown = built.ControlAs<CUpDownControl>(IDC_USE_CPU_SPIN);
    QWidget* buddy = built.Control(IDC_USE_CPU);
    if (!upDown || !buddy)
        return;
    const QRect edit = buddy->geometry();
    const int width = upDown->width();
    buddy->setGeometry(edit.x(), edit.y(), edit.width() - width, edit.height());
    upDown->setGeometry(edit.x() + edit.width() - width, edit.y(), width, edit.height());
}

// The installed fonts run a little wider than the ones the templates were drawn with; a
// one-line text gets the width it needs rather than losing its end.
void WidenToFitText(const CBuiltDialog& built)
{
    for (QWidget* widget : built.Widgets()) {
        auto* label = qobject_cast<QLabel*>(widget);
        const bool bOneLine = label && !label->wordWrap();
        if (!bOneLine && !qobject_cast<QCheckBox*>(widget))
            continue;
        const int needed = widget->sizeHint().width();
        if (needed > widget->width())
            widget->resize(needed, widget->height());
    }
}

} // namespace

QWidget* MakeBenchDlgControl(const ControlTemplate& control, QWidget* parent)
{
    if (control.kind == ControlKind::ProgressBar)
        return new CCaptionProgressCtrl(parent);
    if (control.kind == ControlKind::Label && control.text.find('\n') != std::string::npos) {
        auto* help = new QLabel(QString::fromStdString(control.text), parent);
        help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        help->setWordWrap(true);
        return help;
    }
    return nullptr;
}

void ArrangeBenchDlgControls(const CBuiltDialog& built)
{
    AlignUpDownToBuddy(built);
    WidenToFitText(built);
}

} // namespace ravelin
