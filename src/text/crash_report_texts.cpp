/*
 * Looks up the crash texts with LoadString in the calling thread's language, leaving the %s and %d
 * in the last two unfilled.
 */
#include "text/crash_report_texts.h"

#include "text/strings.h"

namespace ravelin {

CrashReportTexts CrashReportTextsInProcessLanguage()
{
    CrashReportTexts texts;
    texts.segv = LoadString(kStrCrashSegv);
    texts.bus = LoadString(kStrCrashBus);
    texts.ill = LoadString(kStrCrashIll);
    texts.fpe = LoadString(kStrCrashFpe);
    texts.abrt = LoadString(kStrCrashAbrt);
    texts.whileUsing = LoadString(kStrCrashWhileUsing);
    texts.exitInCall = LoadString(kStrCrashExitInCall);
    return texts;
}

} // namespace ravelin
