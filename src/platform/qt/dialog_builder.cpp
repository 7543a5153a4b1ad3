/*
 * Turns a dialog described as data into live Qt widgets. Build settles the font first, because its
 * metrics define the dialog units that every later position and size is converted with. Each
 * control then comes from the caller's factory or from MakeDefault, is placed, and is linked to
 * its neighbours where its kind asks for that. WidenToFitTitle works on the widgets and fixed size
 * that Build leaves behind, so it has to be called afterwards.
 */
#include "platform/qt/dialog_builder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "platform/qt/up_down_control.h"

namespace ravelin {

// Adding half the divisor rounds to the nearest pixel: with an average width of 7, 5 units give
// (35 + 2) / 4 = 9, for 8.75.
int DialogUnits::X(int units) const
{
    return (units * averageCharWidth + 2) / 4;
}

int DialogUnits::Y(int units) const
{
    return (units * lineHeight + 4) / 8;
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const
{
    // Both edges are converted and then subtracted, so controls that touch in dialog units also
    // touch in pixels. With an average width of 6, x = 1 and width = 1 give 3 - 2 = 1 pixel; X(1)
    // alone would give 2 and overlap the next control.
    const int left = X(x);
    const int top = Y(y);
    return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

QFont TemplateFont(const DialogTemplate& dialogTemplate)
{
    QString family = QString::fromStdString(dialogTemplate.fontName);
    if (family == QStringLiteral("Arial"))
        family = QStringLiteral("Liberation Sans");
    else if (family == QStringLiteral("ＭＳ Ｐゴシック"))
        family = QStringLiteral("IPAPGothic");
    QFont font(family);
    font.setPointSize(dialogTemplate.fontPointSize);
    return font;
}

QIcon ProgramIcon()
{
    return QIcon(QStringLiteral(":/ravelin/ravelin.png"));
}

DialogUnits UnitsForFont(const QFont& font)
{
    // The dialog manager's average width: the 52 Latin letters, halved and rounded.
    const QFontMetrics metrics(font);
    const int letters
        = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits units;
    // letters / 26 is twice the average width, so adding 1 before halving rounds it: 390 pixels
    // give 15, then 8.
    units.averageCharWidth = (letters / 26 + 1) / 2;
    units.lineHeight = metrics.height();
    return units;
}

namespace {

QWidget* MakeDefault(const ControlTemplate& control, QWidget* parent)
{
    const QString text = QString::fromStdString(control.text);
    switch (control.kind) {
    case ControlKind::Label:
        return new QLabel(text, parent);
    case ControlKind::CentredLabel: {
        auto* label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        return label;
    }
    case ControlKind::Icon: {
        auto* label = new QLabel(parent);
        label->setPixmap(ProgramIcon().pixmap(32, 32));
        return label;
    }
    case ControlKind::ReadOnlyEdit: {
        auto* edit = new QLineEdit(text, parent);
        edit->setReadOnly(true);
        return edit;
    }
    // The pattern also accepts an empty edit and any number of digits, so whoever reads it must
    // expect no number or one too large for an int.
    case ControlKind::NumberEdit: {
        auto* edit = new QLineEdit(text, parent);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Typing and pasting take digits only; the range is checked when the number is read.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        return edit;
    }
    case ControlKind::LogEdit: {
        auto* edit = new QPlainTextEdit(text, parent);
        edit->setReadOnly(true);
        // With the bar always shown, the wrapping width does not change when the text outgrows the
        // edit.
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        return edit;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(text, parent);
    case ControlKind::RadioButton:
        return new QRadioButton(text, parent);
    case ControlKind::PushButton:
    case ControlKind::DefaultButton: {
        auto* button = new QPushButton(text, parent);
        // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would
        // then take the Enter key from the template's default button.
        button->setAutoDefault(false);
        button->setDefault(control.kind == ControlKind::DefaultButton);
        return button;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(text, parent);
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        return bar;
    }
    case ControlKind::UpDown:
        return new CUpDownControl(parent);
    }
    // Reached only by a value outside the enumerators; a plain widget spares Build a null pointer.
    return new QWidget(parent);
}

} // namespace

// The dialog owns the widgets as their parent; the members only point to them. They are added to
// without being cleared, so one object serves one dialog.
void CBuiltDialog::Build(QDialog& dialog, const DialogTemplate& dialogTemplate, const Factory& factory)
{
    const QFont font = TemplateFont(dialogTemplate);
    dialog.setFont(font);
    dialog.setWindowTitle(QString::fromStdString(dialogTemplate.caption));
    m_units = UnitsForFont(font);

    QButtonGroup* radioGroup = nullptr;
    QWidget* previous = nullptr;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = factory ? factory(control, &dialog) : nullptr;
        if (!widget)
            widget = MakeDefault(control, &dialog);
        widget->setGeometry(m_units.Rect(control.x, control.y, control.width, control.height));
        if (control.id != kNoControlId) {
            widget->setObjectName(QStringLiteral("control%1").arg(control.id));
            // With a repeated id, the later widget is the one Control finds.
            m_controls.insert(control.id, widget);
        }
        // A run of radio buttons shares one group, and any other kind ends it: radio, radio,
        // label, radio makes groups of two and one. Ids count from 0 within each group. The cast
        // is unchecked, so a factory answering for this kind has to return a QRadioButton.
        if (control.kind == ControlKind::RadioButton) {
            if (!radioGroup) {
                radioGroup = new QButtonGroup(&dialog);
                radioGroup->setExclusive(true);
            }
            radioGroup->addButton(static_cast<QRadioButton*>(widget), static_cast<int>(radioGroup->buttons().size()));
        } else {
            radioGroup = nullptr;
        }
        if (control.kind == ControlKind::UpDown) {
            // The buddy must be the control directly before this one; if that is no QLineEdit, the
            // cast gives null and there is no buddy.
            if (auto* upDown = qobject_cast<CUpDownControl*>(widget))
                upDown->SetBuddy(qobject_cast<QLineEdit*>(previous));
        }
        // Later siblings lie on top, so a group box listed after its contents would cover them and
        // take their clicks.
        if (control.kind == ControlKind::GroupBox)
            widget->lower();
        m_widgets.append(widget);
        previous = widget;
    }
    dialog.setFixedSize(m_units.X(dialogTemplate.width), m_units.Y(dialogTemplate.height));
}

void CBuiltDialog::WidenToFitTitle(QDialog& dialog) const
{
    // Window managers draw the title in a bold face, often a little larger than the dialog's,
    // next to an icon and up to three buttons, each somewhat wider than a line of text is high.
    QFont titleFont = dialog.font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    // A title 200 pixels wide in a 20 pixel high font needs 250 + 160 = 410; a dialog 350 wide
    // grows by 60 and its controls move right by 30.
    const int needed = metrics.horizontalAdvance(dialog.windowTitle()) * 5 / 4 + 8 * metrics.height();
    const int added = needed - dialog.width();
    if (added <= 0)
        return;
    for (QWidget* widget : m_widgets)
        widget->move(widget->x() + added / 2, widget->y());
    dialog.setFixedSize(needed, dialog.height());
}

} // namespace ravelin
