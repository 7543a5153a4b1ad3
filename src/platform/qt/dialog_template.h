#pragma once
#include <string>
#include <vector>

namespace ravelin {

// A dialog described as data, in dialog units, as a resource template would hold it.
enum class ControlKind {
    Label, // static text, left-aligned
    CentredLabel, // static text, centred
    Icon, // the program icon
    ReadOnlyEdit, // one-line read-only edit
    NumberEdit, // one-line edit for a number, right-aligned, taking digits only
    LogEdit, // multi-line read-only edit with a vertical scroll bar and a border; its lines wrap
    CheckBox,
    RadioButton, // automatic radio button; consecutive ones form one exclusive group
    PushButton,
    DefaultButton,
    GroupBox,
    ProgressBar,
    UpDown, // arrow control stepping the control before it in the template (its buddy)
};

inline constexpr int kNoControlId = -1;

struct ControlTemplate {
    int id = kNoControlId;
    ControlKind kind = ControlKind::Label;
    std::string text;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    std::string fontName; // as the template names it; the builder maps it to an installed font
    int fontPointSize = 9;
    int width = 0;
    int height = 0;
    std::vector<ControlTemplate> controls;
};

} // namespace ravelin
