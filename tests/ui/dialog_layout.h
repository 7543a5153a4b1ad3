/*
 * Lists the visible layout faults of a built dialog as readable strings; an empty list means none
 * was found. A first pass takes each widget alone, for text too large for it and for a place
 * outside the dialog, and a second compares widgets in pairs. Geometries are compared as they are,
 * so the widgets must share the dialog as their parent.
 */
#pragma once
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include "platform/qt/dialog_builder.h"

namespace ravelin::testing {

// What a person would see as broken in a built dialog: a text cut off by its control, a
// control over another or outside the dialog. Group boxes frame others and may contain them.
inline QStringList LayoutFaults(const QDialog& dialog, const CBuiltDialog& built)
{
    QStringList faults;
    const QList<QWidget*>& widgets = built.Widgets();
    const QRect client(QPoint(0, 0), dialog.size());
    for (QWidget* widget : widgets) {
        const QRect box = widget->geometry();
        QString text;
        bool bClipped = false;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
            // A wrapping label is judged by the height its text needs at the given width, a
            // single-line one by its width alone.
            bClipped = label->wordWrap() ? label->heightForWidth(box.width()) > box.height()
                                         : label->sizeHint().width() > box.width();
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            text = check->text();
            bClipped = check->sizeHint().width() > box.width();
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            text = button->text();
            bClipped = button->fontMetrics().horizontalAdvance(text) + 4 > box.width()
                || button->fontMetrics().height() > box.height();
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            text = group->title();
            bClipped = group->fontMetrics().horizontalAdvance(text) + 16 > box.width();
        }
        if (bClipped)
            faults << QStringLiteral("clipped: '%1'").arg(text);
        if (!client.contains(box))
            faults << QStringLiteral("outside the dialog: %1").arg(widget->objectName() + text);
    }
    for (int i = 0; i < widgets.size(); ++i) {
        for (int j = i + 1; j < widgets.size(); ++j) {
            if (qobject_cast<QGroupBox*>(widgets[i]) || qobject_cast<QGroupBox*>(widgets[j]))
                continue;
            // Rectangles that only touch do not intersect: one covering pixels 50 to 69 is clear
            // of one starting at 70.
            if (widgets[i]->geometry().intersects(widgets[j]->geometry()))
                faults << QStringLiteral("overlap: #%1 and #%2 (%3, %4)")
                              .arg(i)
                              .arg(j)
                              .arg(widgets[i]->objectName(), widgets[j]->objectName());
        }
    }
    return faults;
}

} // namespace ravelin::testing
