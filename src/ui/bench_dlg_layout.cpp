#include "ui/bench_dlg_layout.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <algorithm>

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
    // A result line broken in two reads as two lines; the log scrolls sideways instead.
    if (auto* log = built.ControlAs<QPlainTextEdit>(IDC_LOG)) {
        log->setLineWrapMode(QPlainTextEdit::NoWrap);
        log->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

void CBenchDlgLayout::Capture(const CBuiltDialog& built, QSize templateSize)
{
    m_items.clear();
    m_templateSize = templateSize;
    m_nRowCount = 0;

    const int fields[] = { IDC_OS, IDC_CPU, IDC_CLOCK, IDC_UNITS, IDC_DLL_VERSION };
    const int buttons[] = { IDC_TEST_ALL, IDC_TEST, IDC_COPY, IDC_CLEAR, IDC_CLOSE };
    const auto isOneOf = [&built](QWidget* widget, const auto& ids) {
        return std::any_of(std::begin(ids), std::end(ids), [&](int id) { return built.Control(id) == widget; });
    };
    // The group that frames the system fields; what starts right of it is the other column.
    QRect systemGroup;
    if (QWidget* os = built.Control(IDC_OS)) {
        for (QWidget* widget : built.Widgets()) {
            if (qobject_cast<QGroupBox*>(widget) && widget->geometry().contains(os->geometry())) {
                systemGroup = widget->geometry();
                break;
            }
        }
    }

    for (QWidget* widget : built.Widgets()) {
        Item item;
        item.widget = widget;
        item.base = widget->geometry();
        if (widget == built.Control(IDC_LOG))
            item.rule = Rule::Grow;
        else if (isOneOf(widget, buttons))
            item.rule = Rule::ButtonRow;
        else if (isOneOf(widget, fields) || item.base == systemGroup)
            item.rule = Rule::Widen;
        else if (widget == built.Control(IDC_CHANGE)
            || (systemGroup.isValid() && item.base.left() > systemGroup.right()))
            item.rule = Rule::MoveRight;
        else if (widget == built.Control(IDC_PROGRESS))
            item.rule = Rule::Widen;
        m_items.push_back(item);
    }

    // The buttons share out the extra width in their order from left to right.
    std::vector<Item*> row;
    for (Item& item : m_items)
        if (item.rule == Rule::ButtonRow)
            row.push_back(&item);
    std::sort(row.begin(), row.end(), [](const Item* a, const Item* b) { return a->base.left() < b->base.left(); });
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i]->nRowIndex = static_cast<int>(i);
    m_nRowCount = static_cast<int>(row.size());
}

void CBenchDlgLayout::Apply(QSize size) const
{
    const int dw = std::max(0, size.width() - m_templateSize.width());
    const int dh = std::max(0, size.height() - m_templateSize.height());
    for (const Item& item : m_items) {
        QRect place = item.base;
        switch (item.rule) {
        case Rule::Stay:
            break;
        case Rule::Widen:
            place.setWidth(place.width() + dw);
            break;
        case Rule::MoveRight:
            place.translate(dw, 0);
            break;
        case Rule::Grow:
            place.setSize(place.size() + QSize(dw, dh));
            break;
        case Rule::ButtonRow: {
            const int before = dw * item.nRowIndex / m_nRowCount;
            const int through = dw * (item.nRowIndex + 1) / m_nRowCount;
            place.translate(before, dh);
            place.setWidth(place.width() + through - before);
            break;
        }
        }
        item.widget->setGeometry(place);
    }
}

} // namespace ravelin
