#pragma once
#include <cstddef>
#include <string>

namespace ravelin {

// Appends text broken into lines of at most width columns, each line after the first after
// indent spaces. Lines break at spaces, and between two characters of which one is wide (Japanese
// has no spaces), but never before closing punctuation.
void AppendWrapped(std::string& out, const std::string& text, std::size_t indent, std::size_t width);

} // namespace ravelin
