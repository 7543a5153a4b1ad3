/*
 * Breaks UTF-8 text into lines, counting terminal columns instead of bytes. CodePoints decodes the
 * text, a first pass in AppendWrapped joins the characters into pieces that may not be split, and
 * a second pass fills lines with whole pieces. A line reaches the output only when endLine closes
 * it.
 */
#include "text/text_wrap.h"

#include <vector>

namespace ravelin {
namespace {

struct CodePoint {
    char32_t value;
    std::string bytes;
};

std::vector<CodePoint> CodePoints(const std::string& text)
{
    std::vector<CodePoint> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A sequence cut off by the end of the text is taken byte by byte, so its bytes are still
        // copied to the output.
        if (i + length > text.size())
            length = 1;
        // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t value = length == 1 ? char32_t { lead } : char32_t { lead } & (char32_t { 0x7F } >> length);
        for (std::size_t k = 1; k < length; ++k)
            value = (value << 6) | (char32_t { static_cast<unsigned char>(text[i + k]) } & char32_t { 0x3F });
        points.push_back({ value, text.substr(i, length) });
        i += length;
    }
    return points;
}

bool IsWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Characters a line must not start with.
bool IsClosing(char32_t c)
{
    return c == U'、' || c == U'。' || c == U'ー' || c == U'ッ' || c == U'ャ' || c == U'ュ' || c == U'ョ' || c == U'ィ'
        || c == U'ァ' || c == U'ゥ' || c == U'ェ' || c == U'ォ' || c == U'っ' || c == U'ゃ' || c == U'ゅ' || c == U'ょ'
        || c == U'」' || c == U'）' || c == U'，' || c == ')' || c == ',' || c == '.' || c == ';' || c == ':';
}

} // namespace

void AppendWrapped(std::string& out, const std::string& text, std::size_t indent, std::size_t width)
{
    // Pieces that stay together: a run of narrow characters without a space, or one wide
    // character, each with the closing punctuation that follows it.
    struct Piece {
        std::string text;
        std::size_t width = 0;
        bool bSpaceBefore = false;
    };
    std::vector<Piece> pieces;
    bool space = false;
    bool lastWide = false;
    for (const CodePoint& point : CodePoints(text)) {
        if (point.value == ' ') {
            space = true;
            continue;
        }
        const bool wide = IsWide(point.value);
        // "日本。" gives the pieces "日" and "本。": two wide characters may part, but the full stop
        // joins the piece before it.
        const bool join = !pieces.empty() && !space && (IsClosing(point.value) || (!wide && !lastWide));
        if (!join)
            pieces.push_back({ {}, 0, space });
        pieces.back().text += point.bytes;
        pieces.back().width += wide ? 2 : 1;
        space = false;
        lastWide = wide;
    }
    std::string line;
    // Counts the text alone, without the indent. A piece wider than width is not split and gets a
    // line to itself.
    std::size_t used = 0;
    bool first = true;
    const auto endLine = [&] {
        out += (first ? std::string() : std::string(indent, ' ')) + line + "\n";
        first = false;
        line.clear();
        used = 0;
    };
    for (const Piece& piece : pieces) {
        // A run of spaces counts as one column, and as none at the start of a line.
        const std::size_t gap = piece.bSpaceBefore && used > 0 ? 1 : 0;
        if (used > 0 && used + gap + piece.width > width)
            endLine();
        else if (gap)
            line += ' ', ++used;
        line += piece.text;
        used += piece.width;
    }
    // The test of first makes an empty text still produce one line break.
    if (used > 0 || first)
        endLine();
}

} // namespace ravelin
