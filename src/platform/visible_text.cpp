/*
 * Copies text byte by byte, putting U+FFFD in place of control characters.
 */
#include "platform/visible_text.h"

namespace ravelin {

std::string VisibleText(std::string_view text)
{
    constexpr std::string_view kStandIn = "\xEF\xBF\xBD";
    std::string visible;
    visible.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
            // Line feeds and carriage returns are replaced too.
            visible += kStandIn;
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80
            && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            visible += kStandIn;
            // Skips the second byte, as the pair is one character. C2 85 is replaced, while C2 A9
            // is kept.
            ++i;
        } else {
            visible += text[i];
        }
    }
    return visible;
}

} // namespace ravelin
