/*
 * Recognises a request to compare result documents, and reads, compares and prints them before the
 * ordinary option parser sees the arguments. An empty result means no comparison was asked for and
 * the caller goes on; otherwise the value is the exit code. The arguments are checked first, then
 * every document is read, and only then is the report printed, so a bad file gives one error line
 * and no partial table.
 */
#include "cli/compare_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>

#include "platform/text_file.h"
#include "platform/visible_text.h"
#include "results/result_comparison.h"
#include "text/format_text.h"
#include "text/strings.h"

namespace ravelin {
namespace {

// Returns the exit code 2, so a caller can report and leave in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "ravelin-cli: compare: %s\n", VisibleText(message).c_str());
    return 2;
}

// Gives either a summary or a filled error, which Fail prints. Reading is bounded by
// kMostDocumentBytes and limited to regular files.
std::optional<ResultSummary> ReadSummary(const std::string& path, std::string& error)
{
    const BoundedFileRead file = ReadRegularFile(path, kMostDocumentBytes);
    switch (file.outcome) {
    case BoundedFileRead::Outcome::CannotRead:
        error = FormatString(kStrCompareCannotRead, path.c_str(), file.strReason.c_str());
        return std::nullopt;
    case BoundedFileRead::Outcome::NotARegularFile:
        error = FormatString(kStrCompareNotARegularFile, path.c_str());
        return std::nullopt;
    case BoundedFileRead::Outcome::TooLarge:
        error = FormatString(kStrCompareTooLarge, path.c_str(), static_cast<int>(kMostDocumentBytes / (1024 * 1024)));
        return std::nullopt;
    case BoundedFileRead::Outcome::Read:
        break;
    }
    ResultReadOutcome read = ReadResultSummary(file.strText);
    if (!read.summary)
        error = path + ": " + read.error;
    // The explicit move is needed: a member of a local is not moved implicitly on return, so the
    // summary would be copied.
    return std::move(read.summary);
}

} // namespace

std::optional<int> RunCompareCommand(const std::vector<std::string>& arguments)
{
    // The emptiness test must come first, as front() on an empty vector is undefined.
    const bool command = !arguments.empty() && arguments.front() == "compare";
    const bool option = std::find(arguments.begin(), arguments.end(), "--compare") != arguments.end();
    if (!command && !option)
        return std::nullopt;
    // "--compare" counts only as the first argument; anywhere else, even after "compare", it gives
    // the usage error. Finding it proves the vector is not empty.
    if (option && arguments.front() != "--compare")
        return Fail(LoadString(kStrCompareUsage));

    std::vector<std::string> files;
    std::optional<std::string> referenceText;
    std::optional<std::string> percentText;
    CompareFormat format = CompareFormat::Text;
    // Starts at 1 because argument 0 is the word that asked for the comparison.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<std::string>* target = nullptr;
        // Without an equals sign find gives npos and the name is the whole argument.
        std::string name = argument.substr(0, argument.find('='));
        std::optional<std::string> formatText;
        if (name == "--reference")
            target = &referenceText;
        else if (name == "--fail-if-slower")
            target = &percentText;
        else if (name == "--format")
            target = &formatText;
        else if (argument.size() > 1 && argument[0] == '-' && argument != "-")
            return Fail(LoadString(kStrCompareUsage));
        // A lone "-" and a name such as "a=b.json" both end up here and are kept whole as file
        // paths.
        if (!target) {
            files.push_back(argument);
            continue;
        }
        if (argument.find('=') != std::string::npos)
            *target = argument.substr(argument.find('=') + 1);
        else if (i + 1 < arguments.size())
            *target = arguments[++i];
        else
            return Fail(FormatString(kStrCompareNeedsValue, name.c_str()));
        // The format can be judged at once. The reference waits until after the loop, because its
        // upper limit is the number of files.
        if (formatText) {
            if (*formatText == "text")
                format = CompareFormat::Text;
            else if (*formatText == "markdown")
                format = CompareFormat::Markdown;
            else if (*formatText == "csv")
                format = CompareFormat::Csv;
            else
                return Fail(FormatString(kStrCompareBadFormat, formatText->c_str()));
        }
    }
    if (files.size() < 2)
        return Fail(LoadString(kStrCompareUsage));
    std::size_t reference = 0;
    if (referenceText) {
        int number = 0;
        const char* end = referenceText->data() + referenceText->size();
        const auto [ptr, ec] = std::from_chars(referenceText->data(), end, number);
        // Counted from 1 on the command line: with three files, 2 becomes index 1 and 4 is
        // refused. The test for less than 1 precedes the cast, which would turn a negative number
        // into a huge one.
        if (ec != std::errc() || ptr != end || number < 1 || static_cast<std::size_t>(number) > files.size())
            return Fail(FormatString(kStrCompareBadReference, referenceText->c_str(), static_cast<int>(files.size())));
        reference = static_cast<std::size_t>(number - 1);
    }
    std::optional<double> percent;
    if (percentText) {
        double value = -1.0;
        const char* end = percentText->data() + percentText->size();
        const auto [ptr, ec] = std::from_chars(percentText->data(), end, value);
        // from_chars also reads "nan" and "inf". The negated comparison refuses NaN, for which
        // every ordering test is false, and isfinite refuses infinity. Zero is a valid limit.
        if (ec != std::errc() || ptr != end || !(value >= 0.0) || !std::isfinite(value))
            return Fail(FormatString(kStrCompareBadPercent, percentText->c_str()));
        percent = value;
    }

    try {
        std::vector<ComparedDocument> documents;
        for (const std::string& file : files) {
            std::string error;
            std::optional<ResultSummary> summary = ReadSummary(file, error);
            if (!summary)
                return Fail(error);
            // Documents keep the order of files, which is what makes the reference index valid for
            // both.
            documents.push_back({ file, std::move(*summary) });
        }
        const std::string text = ComparisonReport(documents, reference, format);
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (percent) {
            const std::vector<std::string> slowdowns = SlowdownsBeyond(documents, reference, *percent);
            // Slowdowns go to standard error, so redirected output holds just the report.
            for (const std::string& line : slowdowns)
                std::fprintf(stderr, "ravelin-cli: compare: %s\n", VisibleText(line).c_str());
            if (!slowdowns.empty())
                return kExitSignificantlySlower;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        // Covers memory running out while the documents are read or compared, and ends with the
        // same code as a bad file.
        return Fail(LoadString(kStrCompareNoMemory));
    }
}

} // namespace ravelin
