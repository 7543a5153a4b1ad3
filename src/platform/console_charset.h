#pragma once
#include <string>

namespace ravelin {

// The character set the locale asks the console to write in (LC_ALL, then LC_CTYPE, then LANG),
// as nl_langinfo(CODESET) names it: "UTF-8", "EUC-JP", "ANSI_X3.4-1968" for C. A locale that
// is not installed still names its set after the dot ("ja_JP.eucJP" gives "eucJP").
std::string ConsoleCharset();

// The program's texts are UTF-8; text in the console's character set, converted with iconv
// (a character the set lacks becomes "?"). UTF-8 and plain ASCII sets take the text as it is.
std::string ToConsoleCharset(const std::string& utf8);

// From now on, what goes to standard output and standard error (stdio and iostreams alike) is
// converted to the console's character set on its way out. Does nothing when the set is UTF-8
// or ASCII. Documents written to files are not touched, and stay UTF-8.
void WriteConsoleInLocaleCharset();

} // namespace ravelin
