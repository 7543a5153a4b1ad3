#pragma once
#include <optional>
#include <string>

#include "cpu/system_info.h"
#include "encoder/encoder_lib.h"
#include "platform/current_directory.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "bench/dialog_fields.h"

namespace ravelin {

class CBenchApp;

// What the start-up sequence needs from a front end beyond the platform services.
class IStartupFrontEnd {
public:
    virtual ~IStartupFrontEnd() = default;
    // Shows the timer-method choice preset to the calibrated method; the chosen method on OK,
    // nothing on Cancel.
    virtual std::optional<int> AskTimerMethod(int calibratedMethod) = 0;
    // Describes and measures the machine (fills m_sysInfo and the nine figures).
    virtual void RunSystemCheck(CBenchApp& app) = 0;
    // Shows the main window (or the console's equivalent) until the user is done.
    virtual void RunMainWindow(CBenchApp& app) = 0;
};

// Collaborators of the application object; the real platform by default.
struct BenchAppServices {
    IUserInteraction& user;
    IModuleLoader& loader = SystemModuleLoader();
    ISettingsStore& settings = SystemSettingsStore();
    ICurrentDirectory& directory = SystemCurrentDirectory();
};

// The start-up candidates, in order, relative to the working directory.
inline constexpr const char* kEncoderCandidates[] = {
    "dll/Lumo2Bench.so", "Lumo2Bench.so", "Lumo3Bench.so", "LumoBench.so", "Bench.so", "lumo.so",
};
inline constexpr const char* kRegistryOrganisation = "Tidewolf";
inline constexpr const char* kRegistryApplication = "LUMO_DLL";
inline constexpr const char* kRegistryValue = "INSTPATH";
inline constexpr std::size_t kRegistryBufferSize = 268;

// The application object: the encoder binding, the processor record and the nine figures of
// the system check, and the start-up sequence that runs the program's whole life.
class CBenchApp {
public:
    explicit CBenchApp(const BenchAppServices& services);

    // Binds the first library that loads: the six candidates, INSTPATH, then the user's choice.
    int LocateEncoderLibrary();
    // Lets the user choose another library; rebinds the previous one when that fails.
    int ChangeEncoderLibrary();
    // Steps 1 to 6 of start-up; always false, so the process ends afterwards.
    bool InitInstance(IStartupFrontEnd& frontEnd);

    // Writes the system report into the dialog's fields: empties and rebuilds m_strReport,
    // appends it to m_strLog, and sets the system-information and unit fields.
    void BuildSystemReport(CBenchDlgFields& dialog);

    // The INSTPATH text as the registry key holder reads it: a plain string that fits the
    // 268-byte buffer, else nothing.
    std::optional<std::string> ReadInstallPath();

    CEncoderLib m_encoderLib;
    CSystemInfo m_sysInfo;
    float m_fClockMHz = 0.0f;
    float m_fL1Latency = 0.0f;
    float m_fL2Latency = 0.0f;
    float m_fL3Latency = 0.0f;
    float m_fMemLatency = 0.0f;
    float m_fL1Bandwidth = 0.0f;
    float m_fL2Bandwidth = 0.0f;
    float m_fL3Bandwidth = 0.0f;
    float m_fMemBandwidth = 0.0f;

    BenchAppServices m_services;
};

}  // namespace ravelin
