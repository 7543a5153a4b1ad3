/*
 * Feeds VisibleText strings with control characters and compares the whole result, so both the
 * replaced and the kept characters are checked.
 */
#include "platform/visible_text.h"

#include <gtest/gtest.h>

namespace ravelin {
namespace {

TEST(VisibleText, ControlCharactersBecomeAStandInAndTheRestStays)
{
    // U+FFFD, the replacement character, in UTF-8. A control character becomes one of these, so
    // "\r\n" gives two.
    const std::string kStandIn = "\xEF\xBF\xBD";
    // The NUL case passes its length, 8, because the literal would otherwise end at the NUL. The
    // C1 case is split after \x9b so that the 2 is not read as a further hex digit. A lone \xc2 is
    // no complete character and stays.
    const std::pair<std::string, std::string> cases[] = {
        { "Intel(R) Xeon(R) CPU @ 2.60GHz", "Intel(R) Xeon(R) CPU @ 2.60GHz" },
        { "tab\tstays", "tab\tstays" },
        { "\x1b]0;title\x07", kStandIn + "]0;title" + kStandIn },
        { "\x1b[31mred", kStandIn + "[31mred" },
        { "line\r\n[RESULT] fake", "line" + kStandIn + kStandIn + "[RESULT] fake" },
        { std::string("nul\0byte", 8), "nul" + kStandIn + "byte" },
        { "del\x7f", "del" + kStandIn },
        // C1 controls as UTF-8 (U+0080 .. U+009F), CSI among them; U+00A0 and up stay.
        { "\xc2\x9b"
          "2J\xc2\x80\xc2\x9f\xc2\xa0\xc2\xa9",
            kStandIn + "2J" + kStandIn + kStandIn + "\xc2\xa0\xc2\xa9" },
        { "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e" },
        { "\xc2", "\xc2" },
        { "", "" },
    };
    for (const auto& [text, visible] : cases)
        EXPECT_EQ(VisibleText(text), visible) << text;
}

} // namespace
} // namespace ravelin
