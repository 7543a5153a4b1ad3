#pragma once
#include <optional>
#include <string>
#include <vector>

namespace ravelin {

// The processor counts of --cpus: one count ("4"), a list ("1,2,4,8"), a range ("1-16") or a
// list of both ("1-4,8"), in the order given. Nothing for anything else: a count below 1, an
// empty item, a range that runs backwards or spans more than 65536 counts, a count named twice.
std::optional<std::vector<int>> ParseProcessorList(const std::string& text);

} // namespace ravelin
