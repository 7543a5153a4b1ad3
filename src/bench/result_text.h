#pragma once
#include <string>

namespace ravelin {

// The speed of a condition as a multiple of real time, e.g. " 2.50x " (English texts).
std::string SpeedText(double realTimeMultiple);

enum : int { kWholeSeconds = 0, kFractionalSeconds = 1 };
enum : int { kWithoutSpaces = 0, kWithSpaces = 1 };

// A duration as days, hours, minutes and seconds in the start-up language.
std::string FormatDuration(double seconds, int bFraction, int bSpaces);

} // namespace ravelin
