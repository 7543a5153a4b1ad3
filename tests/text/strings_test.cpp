/*
 * Checks the program's text table: which text LoadString gives for an id in English and in
 * Japanese, how the language is read from the environment, and whether the printf conversions of a
 * text match what its callers pass. The language belongs to the whole process, so a case that sets
 * it puts English back at its end. ArgumentsTaken turns a format into the list of arguments it
 * uses up; it has a test of its own, because the last and largest test rests on it, running it
 * over the ids from StringIds() in both languages.
 */
#include "text/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace ravelin {
namespace {

// A sample of ids from different parts of the table, compared as whole texts, so that line breaks,
// trailing spaces and half-width katakana count. 121 and 122 read the same in both languages.
TEST(StringTable, BothLanguagesHoldTheirTexts)
{
    struct Case {
        int id;
        const char* english;
        const char* japanese;
    };
    const Case cases[] = {
        { 101, "About Ravelin (&A)...", "Ravelin のﾊﾞｰｼﾞｮﾝ情報(&A)..." },
        { 102, "Can't read LUMO-DLL.\nInstall LumoCoder for Windows again.",
            "DLLの読み込みに失敗しました。\nLumoCoder( WinGUI 版 )をインストールしてください。" },
        { 111, "PSY ", "音響解析" },
        { 118, " ", "再生の" },
        { 121, "Ravelin", "Ravelin" },
        { 122, "1.28", "1.28" },
        { 129, "No error", "エンコードは正常に行われています" },
        { 138, "Error", "エンコード結果が一致しませんでした" },
    };
    for (const Case& c : cases) {
        // The language changes twice for each id. That also shows that LoadString follows the
        // language of the moment: a text kept from the English lookup would fail the Japanese
        // comparison two lines on.
        SetProcessLanguageForTesting(Language::English);
        EXPECT_EQ(LoadString(c.id), c.english) << c.id;
        SetProcessLanguageForTesting(Language::Japanese);
        EXPECT_EQ(LoadString(c.id), c.japanese) << c.id;
    }
    SetProcessLanguageForTesting(Language::English);
}

// An id without an entry gives an empty text, not a failure, wherever it lies: 0, 100 and -1 are
// below the known ids, 107, 113 and 132 in gaps between them, and 139 above 138.
TEST(StringTable, UnknownIdsGiveAnEmptyText)
{
    for (int id : { 0, 100, 107, 113, 132, 139, -1 })
        EXPECT_EQ(LoadString(id), "") << id;
    EXPECT_FALSE(LoadString(123).empty());
    EXPECT_FALSE(LoadString(124).empty());
}

// The worker pins its locale before it loads a text, the order a new thread has to keep.
// fromWorker needs no lock, since join() puts the worker's write before the read in the test.
TEST(StringTable, ThreadsThatPinSpeakTheProcessLanguage)
{
    SetProcessLanguageForTesting(Language::Japanese);
    std::string fromWorker;
    std::thread worker([&] {
        PinThreadLocale();
        fromWorker = LoadString(112);
    });
    worker.join();
    EXPECT_EQ(fromWorker, "結果");
    SetProcessLanguageForTesting(Language::English);
}

// The order is LC_ALL, LC_MESSAGES, LANG, and the first one with a value decides alone: "C" in
// LC_ALL gives English although LANG says ja_JP. An empty variable counts as not set, so "" in
// LC_ALL passes the choice on to LC_MESSAGES. The value is matched by a lower-case "ja" at its
// start, which is why "jax" is Japanese and "JA_JP" is English. With nothing set the answer is
// English.
TEST(StringTable, LanguageComesFromTheFirstLocaleVariableThatIsSet)
{
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Language expected;
    };
    const Case cases[] = {
        { nullptr, nullptr, "ja_JP.UTF-8", Language::Japanese },
        { nullptr, nullptr, "en_US.UTF-8", Language::English },
        { "C", nullptr, "ja_JP.UTF-8", Language::English },
        { "", "ja_JP.eucJP", "en_GB.UTF-8", Language::Japanese },
        { "ja", nullptr, nullptr, Language::Japanese },
        { nullptr, nullptr, nullptr, Language::English },
        { nullptr, nullptr, "jax", Language::Japanese },
        { nullptr, nullptr, "JA_JP", Language::English },
    };
    // A null value removes the variable instead of emptying it. Each case so defines all three
    // variables in full, and nothing is carried over from the shell or from the case before.
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const Case& c : cases) {
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        // The message writes "-" for a variable that is not set, because a null char pointer must
        // not be streamed.
        EXPECT_EQ(LanguageFromEnvironment(), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

// What a text's printf conversions take from the argument list, in order: "%-8s %.*f%%" takes
// {"s", "*", "f"}. Flags, width and precision digits take nothing; "%%" takes nothing.
std::vector<std::string> ArgumentsTaken(const std::string& text)
{
    // One pass from left to right. At a "%" the index moves over flags, width, precision and
    // length in the order printf reads them, and stops on the conversion letter, which the loop's
    // own increment then passes.
    std::vector<std::string> taken;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        ++i;
        // The index already stands on the second "%", and continuing steps over it. Otherwise that
        // "%" would open a conversion of its own, and "100%% sure" would seem to take an argument.
        if (i < text.size() && text[i] == '%')
            continue;
        while (i < text.size() && std::strchr("-+ #0'", text[i]))
            ++i;
        // Runs once for the width and a second time for the precision if a "." follows. "%5.2f"
        // reads 5, steps over the ".", reads 2 and leaves; "%.*f" finds nothing in the first round
        // and the "*" in the second.
        for (bool precision = false;; precision = true) {
            // A "*" takes an int from the argument list ahead of the value itself, so it gets its
            // own entry before the conversion.
            if (i < text.size() && text[i] == '*') {
                taken.push_back("*");
                ++i;
            }
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
                ++i;
            if (precision || i >= text.size() || text[i] != '.')
                break;
            ++i;
        }
        // The length letters stay in the entry, so "%lld" gives "lld" and does not pass for "d":
        // the two read arguments of different sizes.
        std::string conversion;
        while (i < text.size() && std::strchr("hlLqjzt", text[i]))
            conversion += text[i++];
        // A text that ends inside a conversion, such as "50 %", gives "?", which matches no
        // expected list and so shows up as a failure.
        conversion += i < text.size() ? text[i] : '?';
        taken.push_back(conversion);
    }
    return taken;
}

// The checker is checked first by hand-made formats: flags, digits, a "*" as width and as
// precision, length letters, and a "%%" directly behind a conversion.
TEST(StringTable, ArgumentsTakenReadsEveryPartOfAConversion)
{
    EXPECT_EQ(ArgumentsTaken("%-8s %.*f%% of %lld %5.2f"), (std::vector<std::string> { "s", "*", "f", "lld", "f" }));
    EXPECT_EQ(ArgumentsTaken("100%% sure"), std::vector<std::string> {});
    EXPECT_EQ(ArgumentsTaken("%*d|%zu"), (std::vector<std::string> { "*", "d", "zu" }));
}

// The compiler cannot check a format that comes from the table: the texts that are formatted take
// what their callers pass, in both languages. A "%" in any other text is shown as it stands, so
// each such text is named here; every other text takes nothing.
TEST(StringTable, FormattedTextsTakeWhatTheirCallersPassInBothLanguages)
{
    using Taken = std::vector<std::string>;
    // The arguments are listed in the order the callers pass them, one list for both languages. A
    // translation therefore cannot swap two conversions to suit its grammar, and a numbered one
    // such as "%1$s" fails too, since it reads as "$". A new text with a conversion needs an entry
    // here.
    const std::map<int, Taken> formatted = {
        { kStrSweepMeasuring, { "s", "d", "d" } },
        { kStrSweepDone, { "d" } },
        { kStrSweepStopped, { "d", "d" } },
        { kStrSweepSaveFailed, { "s" } },
        { kStrSweepTitleLine, { "s", "f", "s" } },
        { kStrIntegerRange, { "d", "d" } },
        { kStrProgressTimeLeft, { "s" } },
        { kStrBoundLibrary, { "s" } },
        { kStrBoundForeignLibrary, { "s" } },
        { kStrVerifyTimedOut, { "d" } },
        { kStrRunningOnProcessors, { "s", "d", "d" } },
        { kStrPinBadList, { "s", "s" } },
        { kStrPinNotAllowed, { "s", "s" } },
        { kStrPinFailed, { "s", "s" } },
        { kStrLibraryThrew, { "s", "s" } },
        { kStrRunFailed, { "s" } },
        { kStrSystemCheckFailed, { "s" } },
        { kStrSweepFailed, { "s" } },
        { kStrCompareMedian, { "s" } },
        { kStrCompareFaster, { "s" } },
        { kStrCompareSlower, { "s" } },
        { kStrCompareSignificant, { "s" } },
        { kStrCompareNotSignificant, { "s" } },
        { kStrCompareOnlyIn, { "s", "s" } },
        { kStrCompareLevelNamed, { "s" } },
        { kStrCompareSizeNamed, { "s" } },
        { kStrCompareAgainst, { "s", "s" } },
        { kStrCompareBadReference, { "s", "d" } },
        { kStrCompareBadPercent, { "s" } },
        { kStrCompareBadFormat, { "s" } },
        { kStrCompareSlowdown, { "s", "s", "s", "s", "s" } },
        { kStrCompareNeedsValue, { "s" } },
        { kStrSweepRangeBad, { "s", "s" } },
        { kStrThreadsBad, { "s", "s", "d" } },
        { kStrSweepOptionAlone, { "s" } },
        { kStrSweepRangeTooLarge, { "s", "s" } },
        { kStrThreadsTooMany, { "d", "d" } },
        { kStrSweepThreads, { "d", "s" } },
        { kStrChartRangeBad, { "s" } },
        { kStrChartRangeTooLarge, { "s", "s" } },
        { kStrChartThreadsTooMany, { "d", "d" } },
        { kStrOptNeedsFile, { "s" } },
        { kStrOptBadUnits, { "s", "s" } },
        { kStrOptBadCount, { "s", "s" } },
        { kStrOptBadCountList, { "s", "s" } },
        { kStrOptBadRepeat, { "s", "s", "d" } },
        { kStrOptBadTimer, { "s", "s" } },
        { kStrOptUnexpected, { "s" } },
        { kStrOptUnknown, { "s" } },
        { kStrOptNoValue, { "s" } },
        { kStrOptNeedsValue, { "s" } },
        { kStrOptReportWith, { "s" } },
        { kStrOptSweepWith, { "s" } },
        { kStrOptAllWith, { "s" } },
        { kStrOptJsonCannotWrite, { "s", "s" } },
        { kStrCliCannotWriteLog, { "s" } },
        { kStrCliCannotBind, { "s" } },
        { kStrCliUnitsNotOffered, { "s", "s" } },
        { kStrCliCpusBeyond, { "d", "d" } },
        { kStrSearchNotLibraryWhy, { "s" } },
        { kStrSearchMissing, { "s" } },
        { kStrSearchInstpathUnset, { "s" } },
        { kStrSearchInstpathNoHome, { "s", "s" } },
        { kStrSearchInstpathTooLong, { "s", "d", "d" } },
        { kStrSearchInstpathNotText, { "s" } },
        { kStrSweepLatencyTsc, { "f" } },
        { kStrSweepLatencyTimer, { "d", "f" } },
        { kStrSweepBandwidthTimer, { "d", "s" } },
        { kStrSweepSizes, { "d", "s", "s" } },
        { kStrSweepBuild, { "s" } },
        { kStrCannotWriteFile, { "s", "s" } },
        { kStrSweepSameFile, { "s" } },
        { kStrDocMemberMissing, { "s" } },
        { kStrDocNotANumber, { "s" } },
        { kStrDocNotAFigure, { "s", "s", "s" } },
        { kStrDocNotAText, { "s" } },
        { kStrDocNotAFlag, { "s" } },
        { kStrDocNotAList, { "s" } },
        { kStrDocNotACpuCount, { "s", "d" } },
        { kStrDocMedianOutside, { "s" } },
        { kStrDocNoFormat, { "s" } },
        { kStrDocNewerVersion, { "s", "d" } },
        { kStrDocNotAVersion, { "s" } },
        { kStrDocNotASize, { "s", "d", "d" } },
        { kStrDocTooLarge, { "d" } },
        { kStrDocTooManyValues, { "d" } },
        { kStrDocTooDeep, { "d" } },
        { kStrCompareCannotRead, { "s", "s" } },
        { kStrCompareNotARegularFile, { "s" } },
        { kStrCompareTooLarge, { "s", "d" } },
        { kStrCheckLevelNotMeasured, { "s", "s" } },
        { kStrCrashWhileUsing, { "s", "s" } },
        { kStrCrashExitInCall, { "s", "d" } },
        { kStrNoiseSpread, { "d", "d", "f", "f" } },
        { kStrNoiseLoad, { "f", "d" } },
        { kStrRepeatTitle, { "d" } },
        { kStrRepeatTitleIncomplete, { "d" } },
        { kStrRepeatStopped, { "d" } },
        { kStrRepeatRefused, { "d" } },
        { kStrScalingTitle, { "d", "d" } },
        { kStrRepeatCaption, { "d", "d" } },
    };
    // These two hold a bare "%" and are not passed through the formatter, so what ArgumentsTaken
    // would read from them means nothing.
    const std::vector<int> shownAsTheyStand = { kStrStatsTitle, kStrStatsConfidence };
    for (const int id : StringIds()) {
        if (std::find(shownAsTheyStand.begin(), shownAsTheyStand.end(), id) != shownAsTheyStand.end())
            continue;
        const auto entry = formatted.find(id);
        // An id without an entry is held to an empty list, so a conversion that slips into a plain
        // text fails in the language where it was added.
        const Taken expected = entry == formatted.end() ? Taken {} : entry->second;
        for (const Language language : { Language::English, Language::Japanese }) {
            SetProcessLanguageForTesting(language);
            EXPECT_EQ(ArgumentsTaken(LoadString(id)), expected)
                << id << (language == Language::Japanese ? " in Japanese" : " in English");
        }
    }
    SetProcessLanguageForTesting(Language::English);
    // Two texts go through FormatString itself, one in each language, to show that the numbers
    // land in the order they were passed.
    EXPECT_EQ(FormatString(kStrIntegerRange, 1, 15), "Please enter an integer between 1 and 15.");
    SetProcessLanguageForTesting(Language::Japanese);
    EXPECT_EQ(FormatString(kStrSweepStopped, 3, 40), "中止: 3 / 40 サイズを計測しました");
    SetProcessLanguageForTesting(Language::English);
}

} // namespace
} // namespace ravelin
