/*
 * Composes the localised wording of result lines and durations from loaded strings and formatted
 * numbers. A full result line is ResultLineHead followed by ConditionResultText, which itself
 * opens with SpeedText.
 */
#include "bench/result_text.h"

#include <algorithm>

#include "bench/units.h"
#include "text/format_text.h"
#include "text/strings.h"

namespace ravelin {

std::string SpeedText(double realTimeMultiple)
{
    const std::string before = LoadString(kStrSpeedPrefix);
    const std::string unit = LoadString(kStrSpeedUnit);
    // At 1 or below, %g keeps significant digits, so that 0.00123 does not shrink to 0.00.
    if (realTimeMultiple > 1.0)
        return FormatText("%s%.2f%s ", before.c_str(), realTimeMultiple, unit.c_str());
    return FormatText("%s%g%s ", before.c_str(), realTimeMultiple, unit.c_str());
}

std::string ResultLineHead()
{
    return "\r\n" + FormatText("[%s] ", LoadString(kStrResult).c_str());
}

std::string ConditionResultText(const TestCondition& condition, double realTimeMultiple)
{
    std::string text = SpeedText(realTimeMultiple);
    text += " / ";
    text += FormatText("%s%s", LoadString(kStrPsy).c_str(), LoadString(condition.bUsePsy ? kStrYes : kStrNo).c_str());
    text += " / ";
    text += LoadString(kStrUnit);
    // pCondition points to a member of TestCondition, so the kUnits table decides both which flags
    // are read and the order of the names.
    for (const UnitInfo& unit : kUnits)
        if (condition.*unit.pCondition)
            text.append(" ").append(UnitName(unit));
    if (condition.nCpuCount > 1)
        text += FormatText(" CPU[%d]", static_cast<int>(condition.nCpuCount));
    return text;
}

std::string FormatDuration(double seconds, int bFraction, int bSpaces)
{
    // A negative duration is shown as zero.
    double x = seconds < 0.0 ? 0.0 : seconds;
    // The factor is 1 / 86400, and each cast drops the fraction, leaving the rest for the next
    // smaller unit. 93785 seconds become 1 day, then 7385 left give 2 hours, 185 left give 3
    // minutes, and 5 seconds remain.
    const int days = static_cast<int>(x * 1.1574074074074073e-05);
    x -= 86400.0 * days;
    const int hours = static_cast<int>(x * 0.0002777777777777778);
    x -= 3600.0 * hours;
    const int minutes = static_cast<int>(x * 0.016666666666666666);
    double s = x - 60.0 * minutes;
    // Held below 60 so that a rounded "%02.f" never shows 60.
    if (s > 59.0)
        s = 59.0;

    const std::string day = LoadString(kStrDay);
    const std::string hour = LoadString(kStrHour);
    const std::string min = LoadString(kStrMinute);
    const std::string sec = LoadString(kStrSeconds);
    std::string text;
    // The largest unit that is not zero leads without padding, and the smaller ones follow in two
    // digits even when zero: 3605 seconds read 1, 00, 05. bFraction matters only below one minute.
    if (days != 0)
        text = FormatText("%d %s%02d %s%02d %s%02.f %s", days, day.c_str(), hours, hour.c_str(), minutes, min.c_str(),
            s, sec.c_str());
    else if (hours != 0)
        text = FormatText("%d %s%02d %s%02.f %s", hours, hour.c_str(), minutes, min.c_str(), s, sec.c_str());
    else if (minutes != 0)
        text = FormatText("%d %s%02.f %s", minutes, min.c_str(), s, sec.c_str());
    else if (bFraction)
        text = s > 1.0 ? FormatText("%.2f %s", s, sec.c_str()) : FormatText("%g %s", s, sec.c_str());
    else
        text = FormatText("%.f %s", s, sec.c_str());

    // Removes spaces inside the loaded unit words as well as those of the formats.
    if (!bSpaces)
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

} // namespace ravelin
