#pragma once
#include "platform/qt/dialog_template.h"
#include "text/strings.h"

namespace ravelin {

// Template 100, the about box: version line 1023, author line 1024, OK button 1.
enum : int {
    IDD_ABOUT = 100,
    IDC_ABOUT_VERSION = 1023,
    IDC_ABOUT_AUTHOR = 1024,
};

const DialogTemplate& AboutDlgTemplate(Language language);

} // namespace ravelin
