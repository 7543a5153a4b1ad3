#pragma once
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QPoint>
#include <QRect>
#include <functional>

#include "platform/qt/dialog_template.h"

class QDialog;
class QWidget;

namespace ravelin {

// Dialog units to pixels from the template's font, as the Windows dialog manager computes them:
// x * averageCharWidth / 4, y * lineHeight / 8.
struct DialogUnits {
    int averageCharWidth = 0;
    int lineHeight = 0;
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;
};

// The installed font that stands for a template font ("Arial" -> Liberation Sans, the Japanese
// "ＭＳ Ｐゴシック" -> IPAPGothic).
QFont TemplateFont(const DialogTemplate& dialogTemplate);
// The program's icon (icon 128), from the resources linked into the program. It is a PNG drawn
// from resources/ravelin.svg: Qt reads SVG only with a plugin the program does not need.
QIcon ProgramIcon();
DialogUnits UnitsForFont(const QFont& font);

// Creates the template's controls as children of a dialog of the template's fixed size and finds
// them by id.
class CBuiltDialog {
public:
    // Makes a widget for a control kind the builder does not make itself (the caption
    // progress bar); returning nullptr lets the builder make its default.
    using Factory = std::function<QWidget*(const ControlTemplate&, QWidget* parent)>;

    void Build(QDialog& dialog, const DialogTemplate& dialogTemplate, const Factory& factory = {});
    QWidget* Control(int id) const { return m_controls.value(id, nullptr); }
    template <typename T> T* ControlAs(int id) const { return qobject_cast<T*>(Control(id)); }
    // Widens a fixed-size dialog whose title would not fit beside the window manager's icon and
    // buttons, keeping its controls centred.
    void WidenToFitTitle(QDialog& dialog) const;
    const DialogUnits& Units() const { return m_units; }
    // Every widget in template order, those without an id included.
    const QList<QWidget*>& Widgets() const { return m_widgets; }

private:
    QHash<int, QWidget*> m_controls;
    QList<QWidget*> m_widgets;
    DialogUnits m_units;
};

} // namespace ravelin
