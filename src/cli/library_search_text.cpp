#include "cli/library_search_text.h"

#include "platform/visible_text.h"

namespace ravelin {
namespace {

bool IsBareName(const std::string& path)
{
    return path.find('/') == std::string::npos;
}

// The loader's text often starts with the path itself, which the line has already shown.
std::string WithoutLeadingPath(const std::string& text, const std::string& path)
{
    const std::string prefix = path + ": ";
    if (!path.empty() && text.rfind(prefix, 0) == 0)
        return text.substr(prefix.size());
    return text;
}

// Why the search had no INSTPATH to try, naming where it looked.
std::string InstallPathText(const EncoderSearchStep& step, const std::string& settingsFile)
{
    using Setting = EncoderSearchStep::Setting;
    if (settingsFile.empty()) {
        const std::string file = std::string(kRegistryOrganisation) + "/" + kRegistryApplication + ".conf";
        return "INSTPATH in $XDG_CONFIG_HOME/" + file + " or $HOME/.config/" + file
            + ": not looked for, as neither XDG_CONFIG_HOME nor HOME is set";
    }
    std::string text = "INSTPATH in " + VisibleText(settingsFile) + ": ";
    switch (step.installPath) {
    case Setting::TooLong:
        return text + "too long (" + std::to_string(step.nInstallPathBytes) + " bytes; at most "
            + std::to_string(kRegistryBufferSize - 1) + ")";
    case Setting::NotAPlainText:
        return text + "not a plain text";
    case Setting::Read:
    case Setting::NotSet:
        break;
    }
    return text + "not set";
}

} // namespace

std::string BindFailureText(const std::string& path, const EncoderBindFailure& failure)
{
    using Reason = EncoderBindFailure::Reason;
    switch (failure.reason) {
    case Reason::None:
        return "bound";
    case Reason::NoSuchFile:
        return IsBareName(path) ? "not found in the loader's search path" : "no such file";
    case Reason::NotALibrary: {
        const std::string detail = VisibleText(WithoutLeadingPath(failure.detail, path));
        return detail.empty() ? "not a shared library" : "not a shared library (" + detail + ")";
    }
    case Reason::MissingFunction:
        return "a required function is missing: " + VisibleText(failure.detail);
    case Reason::InitialisationRefused:
        return "initialisation refused (MPGE_initializeWork returned an error)";
    }
    return {};
}

std::string LibrarySearchText(const std::vector<EncoderSearchStep>& steps, const std::string& settingsFile)
{
    using Place = EncoderSearchStep::Place;
    std::string text = "ravelin-cli: looked for an encoder library in this order:\n";
    for (const EncoderSearchStep& step : steps) {
        text += "  ";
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
            text += " (installed with the program)";
            break;
        default:
            break;
        }
        text += ": " + BindFailureText(step.strPath, step.failure) + "\n";
    }
    text += "ravelin-cli: name the library file with --library PATH\n";
    return text;
}

} // namespace ravelin
