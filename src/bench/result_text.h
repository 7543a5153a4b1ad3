#pragma once
#include <string>

#include "bench/test_condition.h"

namespace ravelin {

// The speed of a condition as a multiple of real time, e.g. " 2.50x " (English texts).
std::string SpeedText(double realTimeMultiple);

// The start of every result line: a line break and the filled "[RESULT] " head.
std::string ResultLineHead();

// What follows the head for a measured condition: the speed text, the psycho-acoustics part,
// the units and, above one processor, the processor count, e.g.
// " 12.34x  / PSY Yes / UNIT MMX SSE SSE2 CPU[2]" (English texts).
std::string ConditionResultText(const TestCondition& condition, double realTimeMultiple);

enum : int { kWholeSeconds = 0, kFractionalSeconds = 1 };
enum : int { kWithoutSpaces = 0, kWithSpaces = 1 };

// A duration as days, hours, minutes and seconds in the start-up language.
std::string FormatDuration(double seconds, int bFraction, int bSpaces);

} // namespace ravelin
