#pragma once
#include <cstddef>
#include <string>

namespace ravelin {

// How many terminal columns a UTF-8 text takes: two for East Asian wide and full-width
// characters (kanji, kana, full-width forms), one for everything else (half-width katakana
// included), so that Japanese tables line up.
std::size_t TerminalWidth(const std::string& text);

// The text padded with spaces to width columns, on the right (PadRight) or the left (PadLeft);
// a wider text stays as it is.
std::string PadRight(const std::string& text, std::size_t width);
std::string PadLeft(const std::string& text, std::size_t width);

} // namespace ravelin
