#pragma once
#include <QRect>
#include <QSize>

#include <vector>

#include "platform/qt/dialog_builder.h"

class QWidget;

namespace ravelin {

// The main dialog's own control kinds: the caption progress bar and the multi-line help text;
// nullptr for the builder's defaults.
QWidget* MakeBenchDlgControl(const ControlTemplate& control, QWidget* parent);

// What the Windows controls of template 102 do by themselves: the up-down control sits inside
// its buddy's right edge and one-line texts keep their end. The log keeps its lines whole and
// scrolls sideways.
void ArrangeBenchDlgControls(const CBuiltDialog& built);

// Where the controls of template 102 go when the dialog is made larger than its template: the
// log takes the extra width and height, the system fields and their group the extra width,
// what stands right of that group moves along, and the row of buttons stays at the bottom,
// sharing the width.
class CBenchDlgLayout {
public:
    // Takes the arranged controls' places as those of a dialog of the template's size.
    void Capture(const CBuiltDialog& built, QSize templateSize);
    // Places the controls for a dialog of this size; smaller than the template counts as the
    // template's size.
    void Apply(QSize size) const;

private:
    enum class Rule { Stay, Widen, MoveRight, Grow, ButtonRow };
    struct Item {
        QWidget* widget = nullptr;
        QRect base;
        Rule rule = Rule::Stay;
        int nRowIndex = 0;
    };
    std::vector<Item> m_items;
    QSize m_templateSize;
    int m_nRowCount = 0;
};

} // namespace ravelin
