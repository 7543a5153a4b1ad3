/*
 * Turns the record of a library search into console text, one line for each step in the order
 * given. LibrarySearchText writes the path and takes the reason from BindFailureText, or from
 * InstallPathText when the INSTPATH step has no path. Paths and loader details pass through
 * VisibleText before they are shown.
 */
#include "cli/library_search_text.h"

#include "platform/visible_text.h"
#include "text/format_text.h"
#include "text/strings.h"

namespace ravelin {
namespace {

// The loader looks up a name without a slash in its search path instead of opening it as a file,
// so its failure gets a message of its own.
bool IsBareName(const std::string& path)
{
    return path.find('/') == std::string::npos;
}

// The loader's text often starts with the path itself, which the line has already shown.
std::string WithoutLeadingPath(const std::string& text, const std::string& path)
{
    const std::string prefix = path + ": ";
    // Searching backwards from position 0 tests the start alone. With the path "lib/a.so",
    // "lib/a.so: invalid ELF header" becomes "invalid ELF header".
    if (!path.empty() && text.rfind(prefix, 0) == 0)
        return text.substr(prefix.size());
    return text;
}

// Why the search had no INSTPATH to try, naming where it looked.
std::string InstallPathText(const EncoderSearchStep& step, const std::string& settingsFile)
{
    using Setting = EncoderSearchStep::Setting;
    // With no settings path to show, the message names the file by its organisation and
    // application parts.
    if (settingsFile.empty()) {
        const std::string file = std::string(kRegistryOrganisation) + "/" + kRegistryApplication + ".conf";
        return FormatString(kStrSearchInstpathNoHome, file.c_str(), file.c_str());
    }
    const std::string shown = VisibleText(settingsFile);
    switch (step.installPath) {
    case Setting::TooLong:
        return FormatString(kStrSearchInstpathTooLong, shown.c_str(), static_cast<int>(step.nInstallPathBytes),
            static_cast<int>(kRegistryBufferSize - 1));
    case Setting::NotAPlainText:
        return FormatString(kStrSearchInstpathNotText, shown.c_str());
    // This function is called only for a step without a path, so Read here means an empty setting
    // and gets the same message as NotSet.
    case Setting::Read:
    case Setting::NotSet:
        break;
    }
    return FormatString(kStrSearchInstpathUnset, shown.c_str());
}

} // namespace

std::string BindFailureText(const std::string& path, const EncoderBindFailure& failure)
{
    using Reason = EncoderBindFailure::Reason;
    switch (failure.reason) {
    case Reason::None:
        return LoadString(kStrSearchBound);
    case Reason::NoSuchFile:
        return LoadString(IsBareName(path) ? kStrSearchNotInPath : kStrSearchNoFile);
    // The detail can be empty, and the message without a reason is used then.
    case Reason::NotALibrary: {
        const std::string detail = VisibleText(WithoutLeadingPath(failure.detail, path));
        return detail.empty() ? LoadString(kStrSearchNotLibrary)
                              : FormatString(kStrSearchNotLibraryWhy, detail.c_str());
    }
    case Reason::MissingFunction:
        return FormatString(kStrSearchMissing, VisibleText(failure.detail).c_str());
    case Reason::InitialisationRefused:
        return LoadString(kStrSearchInitRefused);
    }
    return {};
}

std::string LibrarySearchText(const std::vector<EncoderSearchStep>& steps, const std::string& settingsFile)
{
    using Place = EncoderSearchStep::Place;
    std::string text = "ravelin-cli: " + LoadString(kStrSearchHead) + "\n";
    for (const EncoderSearchStep& step : steps) {
        text += "  ";
        // Such a step tried no file, so its line holds the reason alone instead of "path: reason".
        if (step.place == Place::InstallPath && step.strPath.empty()) {
            text += InstallPathText(step, settingsFile) + "\n";
            continue;
        }
        text += VisibleText(step.strPath);
        switch (step.place) {
        case Place::InstallPath:
            text += " (INSTPATH)";
            break;
        case Place::BesideProgram:
            text += LoadString(kStrSearchBesideProgram);
            break;
        default:
            break;
        }
        text += ": " + BindFailureText(step.strPath, step.failure) + "\n";
    }
    text += "ravelin-cli: " + LoadString(kStrSearchNameIt) + "\n";
    return text;
}

} // namespace ravelin
