#include "cli/compare_command.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/text_file.h"
#include "platform/visible_text.h"
#include "results/result_comparison.h"

namespace ravelin {
namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "ravelin-cli: compare: %s\n", VisibleText(message).c_str());
    return 2;
}

std::optional<ResultSummary> ReadSummary(const std::string& path, std::string& error)
{
    const BoundedFileRead file = ReadRegularFile(path, kMostDocumentBytes);
    switch (file.outcome) {
    case BoundedFileRead::Outcome::CannotRead:
        error = path + ": cannot read (" + file.strReason + ")";
        return std::nullopt;
    case BoundedFileRead::Outcome::NotARegularFile:
        error = path + ": not a regular file";
        return std::nullopt;
    case BoundedFileRead::Outcome::TooLarge:
        error = path + ": larger than a result document can be (" + std::to_string(kMostDocumentBytes / (1024 * 1024))
            + " MB)";
        return std::nullopt;
    case BoundedFileRead::Outcome::Read:
        break;
    }
    ResultReadOutcome read = ReadResultSummary(file.strText);
    if (!read.summary)
        error = path + ": " + read.error;
    return std::move(read.summary);
}

} // namespace

std::optional<int> RunCompareCommand(const std::vector<std::string>& arguments)
{
    const bool command = !arguments.empty() && arguments.front() == "compare";
    const bool option = std::find(arguments.begin(), arguments.end(), "--compare") != arguments.end();
    if (!command && !option)
        return std::nullopt;
    if (arguments.size() != 3 || (option && arguments.front() != "--compare"))
        return Fail("give two result files and nothing else: ravelin-cli compare A.json B.json");

    try {
        std::string error;
        const std::optional<ResultSummary> a = ReadSummary(arguments[1], error);
        if (!a)
            return Fail(error);
        const std::optional<ResultSummary> b = ReadSummary(arguments[2], error);
        if (!b)
            return Fail(error);
        const std::string text = ComparisonText(CompareResults(*a, *b), arguments[1], *a, arguments[2], *b);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    } catch (const std::bad_alloc&) {
        return Fail("not enough memory to compare the two files");
    }
}

} // namespace ravelin
