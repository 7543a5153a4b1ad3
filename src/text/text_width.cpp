/*
 * Measures UTF-8 text in terminal columns and pads it to a wanted number of them. TerminalWidth
 * decodes one code point at a time from its lead byte; both padding functions work from that
 * measure, not from the byte count.
 */
#include "text/text_width.h"

namespace ravelin {
namespace {

bool IsWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

std::size_t TerminalWidth(const std::string& text)
{
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t c = lead;
        if (lead >= 0xF0) {
            length = 4;
            c = lead & 0x07;
        } else if (lead >= 0xE0) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xC0) {
            length = 2;
            c = lead & 0x1F;
        }
        // Each following byte adds six bits: E3 81 8B gives 0x3, 0xC1, then 0x304B, which is wide.
        // The size test stops a sequence cut off by the end of the text.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        width += IsWide(c) ? 2u : 1u;
        i += length;
    }
    return width;
}

std::string PadRight(const std::string& text, std::size_t width)
{
    const std::size_t used = TerminalWidth(text);
    // Compared first because the unsigned width - used would wrap for a wider text.
    return used >= width ? text : text + std::string(width - used, ' ');
}

std::string PadLeft(const std::string& text, std::size_t width)
{
    const std::size_t used = TerminalWidth(text);
    return used >= width ? text : std::string(width - used, ' ') + text;
}

} // namespace ravelin
