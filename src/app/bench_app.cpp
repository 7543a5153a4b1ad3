#include "app/bench_app.h"

#include "text/strings.h"
#include "timing/interval_timer.h"

namespace ravelin {

CBenchApp::CBenchApp(const BenchAppServices& services)
    : m_encoderLib(services.loader)
    , m_services(services)
{
    PinThreadLocale();
}

std::optional<std::string> CBenchApp::ReadInstallPath()
{
    ISettingsStore& settings = m_services.settings;
    if (!settings.Exists(kRegistryOrganisation, kRegistryApplication))
        return std::nullopt;
    const std::optional<SettingValue> value = settings.Read(kRegistryOrganisation, kRegistryApplication, kRegistryValue);
    if (!value || value->kind != SettingValue::Kind::String)
        return std::nullopt;
    // The text and its terminator must fit the read buffer, or the read fails.
    if (value->text.size() + 1 > kRegistryBufferSize)
        return std::nullopt;
    return value->text;
}

int CBenchApp::LocateEncoderLibrary()
{
    const std::string installPath = ReadInstallPath().value_or(std::string());
    const std::string folder = CurrentDirectoryWithSlash(m_services.directory);
    for (const char* candidate : kEncoderCandidates) {
        if (m_encoderLib.Load(folder + candidate) == 0)
            return 1;
    }
    if (m_encoderLib.Load(installPath) == 0)
        return 1;
    return ChangeEncoderLibrary();
}

int CBenchApp::ChangeEncoderLibrary()
{
    const std::string restoreFolder = CurrentDirectoryWithSlash(m_services.directory);
    const std::string previousPath = m_encoderLib.m_strPath.empty() ? std::string("lumo.so") : m_encoderLib.m_strPath;
    m_encoderLib.Free();

    IUserInteraction::OpenFileRequest request;
    const auto slash = previousPath.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        request.initialName = previousPath;
    } else {
        request.initialFolder = previousPath.substr(0, slash);
        request.initialName = previousPath.substr(slash + 1);
    }
    request.title = LoadString(kStrSelectLibrary);
    request.filterText = "Library Files (*.so)";
    request.defaultSuffix = "so";

    bool bound = false;
    if (const std::optional<std::string> chosen = m_services.user.AskOpenFile(request))
        bound = m_encoderLib.Load(*chosen) == 0;
    if (!bound)
        bound = m_encoderLib.Load(previousPath) == 0;

    // The file dialog may have moved the working directory; the candidates are relative to it.
    if (!restoreFolder.empty())
        m_services.directory.Set(restoreFolder);
    return bound ? 1 : 0;
}

bool CBenchApp::InitInstance(IStartupFrontEnd& frontEnd)
{
    if (LocateEncoderLibrary() == 0)
        m_services.user.ShowWarning(LoadString(kStrAppName), LoadString(kStrNoLibrary));

    if (m_services.user.IsShiftDown()) {
        CIntervalTimer timer;
        timer.SetMethod(PerformanceCounter);
        timer.Calibrate();
        if (const std::optional<int> chosen = frontEnd.AskTimerMethod(timer.GetMethod()))
            timer.SetMethod(*chosen);
    }

    frontEnd.RunSystemCheck(*this);
    frontEnd.RunMainWindow(*this);

    if (m_encoderLib.m_hModule)
        m_encoderLib.Free();
    return false;
}

}  // namespace ravelin
