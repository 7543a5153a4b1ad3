/*
 * Finds and binds an encoder library, then drives the program from start-up to exit. InitInstance
 * binds the file named at start or searches for one, settles the timer method, and hands over to
 * the front end for the system check and the main window. Loads go through TryLoad, which logs
 * each attempt in m_librarySearch. The last resort of the search and an explicit change of library
 * share ChooseEncoderLibrary. TryLoad returns 0 for success, while the locating and choosing
 * methods return 1.
 */
#include "app/bench_app.h"

#include <filesystem>

#include "platform/visible_text.h"
#include "text/format_text.h"
#include "text/strings.h"
#include "timing/interval_timer.h"

namespace ravelin {
namespace {

// Builds the warning for a refused file: its path, the reason, and whether the previous library is
// bound again. The loader's detail is added only for a file that is not a library and for a
// missing function.
std::string RefusalText(const std::string& path, const EncoderBindFailure& failure, bool bPreviousBound)
{
    std::string reason;
    switch (failure.reason) {
    case EncoderBindFailure::Reason::NoSuchFile:
        reason = LoadString(kStrRefusedNoSuchFile);
        break;
    case EncoderBindFailure::Reason::NotALibrary:
        reason = LoadString(kStrRefusedNotALibrary) + "\n" + VisibleText(failure.detail);
        break;
    case EncoderBindFailure::Reason::MissingFunction:
        reason = LoadString(kStrRefusedMissingFunction) + "\n" + VisibleText(failure.detail);
        break;
    case EncoderBindFailure::Reason::InitialisationRefused:
    case EncoderBindFailure::Reason::None:
        reason = LoadString(kStrRefusedInitialisation);
        break;
    }
    return LoadString(kStrLibraryRefused) + "\n" + VisibleText(path) + "\n\n" + reason + "\n\n"
        + LoadString(bPreviousBound ? kStrPreviousLibraryKept : kStrNoLibraryBound);
}

} // namespace

// GNUInstallDirs decides where the library goes beside the program (lib/ravelin/lumo.so under
// most prefixes); the build passes the path from the program's folder to it.
const char* const kEncoderBesideProgram = RAVELIN_ENCODER_BESIDE_PROGRAM;

CBenchApp::CBenchApp(const BenchAppServices& services)
    : m_encoderLib(services.loader)
    , m_services(services)
{
    PinThreadLocale();
}

std::optional<std::string> CBenchApp::ReadInstallPath()
{
    return ReadInstallPathSetting().path;
}

// The early returns tell the cases apart: a missing application key or value leaves the default
// state NotSet, while a wrong kind or an overlong text is named as such.
CBenchApp::InstallPathRead CBenchApp::ReadInstallPathSetting()
{
    using Setting = EncoderSearchStep::Setting;
    ISettingsStore& settings = m_services.settings;
    if (!settings.Exists(kRegistryOrganisation, kRegistryApplication))
        return {};
    const std::optional<SettingValue> value
        = settings.Read(kRegistryOrganisation, kRegistryApplication, kRegistryValue);
    if (!value)
        return {};
    if (value->kind != SettingValue::Kind::String)
        return { std::nullopt, Setting::NotAPlainText, 0 };
    // The text and its terminator must fit the read buffer, or the read fails.
    if (value->text.size() + 1 > kRegistryBufferSize)
        return { std::nullopt, Setting::TooLong, value->text.size() };
    // With the 268-byte buffer, the longest text that gets this far has 267 bytes.
    return { value->text, Setting::Read, value->text.size() };
}

// Loads one file and records the attempt with its outcome. A success also notes whether the file
// came from the working folder, which BoundLibraryText relies on; a failed load leaves that note
// alone.
int CBenchApp::TryLoad(EncoderSearchStep::Place place, const std::string& path)
{
    const int result = m_encoderLib.Load(path);
    m_librarySearch.push_back({ place, path, m_encoderLib.LastFailure() });
    // Bound again after a refused choice, the previous library keeps where it was found.
    if (result == 0 && place != EncoderSearchStep::Place::PreviousLibrary)
        m_bBoundFromWorkingFolder = place == EncoderSearchStep::Place::WorkingDirectory;
    return result;
}

bool CBenchApp::IsProgramsOwnLibrary(const std::string& file) const
{
    const std::string program = m_services.programFile.Path();
    if (program.empty())
        return false;
    // The build puts lumo.so beside the program, an installation under its lib folder.
    const std::filesystem::path folder = std::filesystem::path(program).parent_path();
    for (const std::filesystem::path& own :
        { folder / "lumo.so", (folder / kEncoderBesideProgram).lexically_normal() }) {
        std::error_code error;
        // This compares the files themselves, so a symbolic link or another spelling of the path
        // still matches. A place that does not exist yields an error and counts as no match.
        if (std::filesystem::equivalent(file, own, error) && !error)
            return true;
    }
    return false;
}

std::string CBenchApp::BoundLibraryText() const
{
    if (!m_encoderLib.IsBound())
        return {};
    const std::string& file = m_encoderLib.m_strFile;
    // Being found in the working folder is not enough to be foreign: started from its build
    // folder, the program can find its own lumo.so through the candidates.
    const bool foreign = m_bBoundFromWorkingFolder && !IsProgramsOwnLibrary(file);
    return FormatString(foreign ? kStrBoundForeignLibrary : kStrBoundLibrary, VisibleText(file).c_str());
}

int CBenchApp::LocateEncoderLibrary()
{
    using Place = EncoderSearchStep::Place;
    m_librarySearch.clear();
    const InstallPathRead installPath = ReadInstallPathSetting();
    const std::string folder = CurrentDirectoryWithSlash(m_services.directory);
    for (const char* candidate : kEncoderCandidates) {
        if (TryLoad(Place::WorkingDirectory, folder + candidate) == 0)
            return 1;
    }
    // Tried with an empty path even when the setting gave none, so that the record has a step to
    // carry the reason. The two lines below rely on TryLoad having just appended that step.
    const bool bound = TryLoad(Place::InstallPath, installPath.path.value_or(std::string())) == 0;
    m_librarySearch.back().installPath = installPath.state;
    m_librarySearch.back().nInstallPathBytes = installPath.nBytes;
    if (bound)
        return 1;
    if (const std::string program = m_services.programFile.Path(); !program.empty()) {
        const std::filesystem::path beside = std::filesystem::path(program).parent_path() / kEncoderBesideProgram;
        if (TryLoad(Place::BesideProgram, beside.lexically_normal().string()) == 0)
            return 1;
    }
    return ChooseEncoderLibrary(RefusalNotice::Silent);
}

// Starts a new record, whereas LocateEncoderLibrary calls ChooseEncoderLibrary directly to keep
// the steps it has already logged.
int CBenchApp::ChangeEncoderLibrary(RefusalNotice notice)
{
    m_librarySearch.clear();
    return ChooseEncoderLibrary(notice);
}

int CBenchApp::ChooseEncoderLibrary(RefusalNotice notice)
{
    using Place = EncoderSearchStep::Place;
    const std::string restoreFolder = CurrentDirectoryWithSlash(m_services.directory);
    // Copied before Free because it is needed afterwards, as the dialog's preset and as the file
    // to fall back to. With no earlier path, plain lumo.so serves for both.
    const std::string previousPath = m_encoderLib.m_strPath.empty() ? std::string("lumo.so") : m_encoderLib.m_strPath;
    m_encoderLib.Free();

    IUserInteraction::OpenFileRequest request;
    const auto slash = previousPath.rfind('/');
    // A path such as /opt/x/lumo.so splits into the folder /opt/x and the name lumo.so. A bare
    // name, or a file directly under the root, goes whole into the name, since no folder text
    // would be left.
    if (slash == std::string::npos || slash == 0) {
        request.initialName = previousPath;
    } else {
        request.initialFolder = previousPath.substr(0, slash);
        request.initialName = previousPath.substr(slash + 1);
    }
    request.title = LoadString(kStrSelectLibrary);
    request.filterText = LoadString(kStrLibraryFilter);
    request.defaultSuffix = "so";

    bool bound = false;
    const std::optional<std::string> chosen = m_services.user.AskOpenFile(request);
    std::optional<EncoderBindFailure> refusal;
    if (chosen) {
        bound = TryLoad(Place::UserChoice, *chosen) == 0;
        // Kept now, because loading the previous library below replaces the last failure.
        if (!bound)
            refusal = m_encoderLib.LastFailure();
    }
    // This also runs after a cancelled dialog, as the library was freed before the dialog opened.
    if (!bound)
        bound = TryLoad(Place::PreviousLibrary, previousPath) == 0;

    // The file dialog may have moved the working directory; the candidates are relative to it.
    if (!restoreFolder.empty())
        m_services.directory.Set(restoreFolder);
    if (refusal && notice == RefusalNotice::Show)
        m_services.user.ShowWarning(LoadString(kStrAppName), RefusalText(*chosen, *refusal, bound));
    return bound ? 1 : 0;
}

bool CBenchApp::InitInstance(IStartupFrontEnd& frontEnd, const BenchStartupOptions& options)
{
    if (options.libraryPath) {
        m_librarySearch.clear();
        TryLoad(EncoderSearchStep::Place::GivenAtStart, *options.libraryPath);
    } else if (LocateEncoderLibrary() == 0) {
        m_services.user.ShowWarning(LoadString(kStrAppName), LoadString(kStrNoLibrary));
        frontEnd.ShowLibrarySearch(*this);
    }

    if (options.timerMethod || m_services.user.IsShiftDown()) {
        CIntervalTimer timer;
        timer.SetMethod(PerformanceCounter);
        timer.Calibrate();
        // A method from the options takes precedence over the question, whose preset is the method
        // in force after calibration. Cancelling the question changes nothing.
        const std::optional<int> chosen
            = options.timerMethod ? options.timerMethod : frontEnd.AskTimerMethod(timer.GetMethod());
        if (chosen)
            timer.SetMethod(*chosen);
    }

    frontEnd.RunSystemCheck(*this);
    frontEnd.RunMainWindow(*this);

    if (m_encoderLib.m_hModule)
        m_encoderLib.Free();
    return false;
}

} // namespace ravelin
