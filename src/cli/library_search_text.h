#pragma once
#include <string>
#include <vector>

#include "app/bench_app.h"

namespace ravelin {

// Why the library at path did not bind, e.g. "no such file" or "a required function is
// missing: MPGE_getUnitStates".
std::string BindFailureText(const std::string& path, const EncoderBindFailure& failure);

// What follows the start-up warning on the console: every library file the search tried, in
// order, with why it did not bind, and how to name one instead. settingsFile is where INSTPATH
// is read.
std::string LibrarySearchText(const std::vector<EncoderSearchStep>& steps, const std::string& settingsFile);

} // namespace ravelin
