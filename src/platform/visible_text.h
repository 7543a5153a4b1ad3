#pragma once
#include <string>
#include <string_view>

namespace ravelin {

// Text from outside the program (a library's version text, a CPUID brand, a document's member, a
// file name) as it may be shown: every control character (C0 but tab, DEL, and C1 written as
// UTF-8) becomes U+FFFD, so that nothing it holds can move the cursor, retitle a terminal, colour
// the output or start a fake line. Everything else, Japanese included, stays as it is.
std::string VisibleText(std::string_view text);

} // namespace ravelin
