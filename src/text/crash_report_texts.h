#pragma once
#include "platform/crash_report.h"

namespace ravelin {

// The crash lines' words in the process language.
CrashReportTexts CrashReportTextsInProcessLanguage();

} // namespace ravelin
