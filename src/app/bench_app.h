#pragma once
#include <optional>
#include <string>
#include <vector>

#include "encoder/encoder_lib.h"
#include "measure/system_check_record.h"
#include "platform/current_directory.h"
#include "platform/program_file.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "report/system_report.h"

namespace ravelin {

class CBenchApp;

// What the start-up sequence needs from a front end beyond the platform services.
class IStartupFrontEnd {
public:
    virtual ~IStartupFrontEnd() = default;
    // Shows the timer-method choice preset to the calibrated method; the chosen method on OK,
    // nothing on Cancel.
    virtual std::optional<int> AskTimerMethod(int calibratedMethod) = 0;
    // Describes and measures the machine (fills m_systemCheck).
    virtual void RunSystemCheck(CBenchApp& app) = 0;
    // Shows the main window (or the console's equivalent) until the user is done.
    virtual void RunMainWindow(CBenchApp& app) = 0;
    // Called after the start-up warning that no library could be bound; the app's
    // m_librarySearch says what was tried.
    virtual void ShowLibrarySearch(const CBenchApp&) { }
};

// Collaborators of the application object; the real platform by default.
struct BenchAppServices {
    IUserInteraction& user;
    IModuleLoader& loader = SystemModuleLoader();
    ISettingsStore& settings = SystemSettingsStore();
    ICurrentDirectory& directory = SystemCurrentDirectory();
    IProgramFile& programFile = SystemProgramFile();
};

// The start-up candidates, in order, relative to the working directory.
inline constexpr const char* kEncoderCandidates[] = {
    "dll/Lumo2Bench.so",
    "Lumo2Bench.so",
    "Lumo3Bench.so",
    "LumoBench.so",
    "Bench.so",
    "lumo.so",
};
// An installed program's own library, relative to the folder of the program file: tried after
// INSTPATH, before the user is asked.
extern const char* const kEncoderBesideProgram;
inline constexpr const char* kRegistryOrganisation = "Tidewolf";
inline constexpr const char* kRegistryApplication = "LUMO_DLL";
inline constexpr const char* kRegistryValue = "INSTPATH";
inline constexpr std::size_t kRegistryBufferSize = 268;

// One library file the search tried to bind, and why it did not bind.
struct EncoderSearchStep {
    enum class Place { WorkingDirectory, InstallPath, BesideProgram, UserChoice, PreviousLibrary, GivenAtStart };
    Place place = Place::WorkingDirectory;
    std::string strPath; // as given to the loader; empty for an INSTPATH that could not be read
    EncoderBindFailure failure; // Reason::None for the library that was bound
    // For Place::InstallPath: why strPath is empty, and for TooLong the text's length in bytes.
    enum class Setting { Read, NotSet, NotAPlainText, TooLong };
    Setting installPath = Setting::Read;
    std::size_t nInstallPathBytes = 0;
};

// What a front end settles at start-up in place of the search and of the Shift question: the
// dialog program gives neither, the console what its command line names.
struct BenchStartupOptions {
    // Bind only this file; no search, no file dialog, no warning when it fails.
    std::optional<std::string> libraryPath;
    // Use this interval-timer method; the Shift question is not asked.
    std::optional<int> timerMethod;
};

// Whether choosing a library tells the user why the chosen file was refused.
enum class RefusalNotice { Silent, Show };

// The application object: the encoder binding, the processor record and the nine figures of
// the system check, and the start-up sequence that runs the program's whole life.
class CBenchApp {
public:
    explicit CBenchApp(const BenchAppServices& services);

    // Binds the first library that loads: the six candidates, INSTPATH, the library installed
    // with the program, then the user's choice.
    int LocateEncoderLibrary();
    // Lets the user choose another library; rebinds the previous one when that fails. With
    // RefusalNotice::Show, a refused choice is reported in a message box (why, and whether the
    // previous library is bound again).
    int ChangeEncoderLibrary(RefusalNotice notice = RefusalNotice::Silent);
    // Steps 1 to 6 of start-up; always false, so the process ends afterwards.
    bool InitInstance(IStartupFrontEnd& frontEnd, const BenchStartupOptions& options = {});

    // The system report of what the system check found and of the bound library, read from it
    // now; the front ends show it and start their settings from it (ChooseAllOffered).
    SystemReport BuildSystemReport() const;

    // The INSTPATH text as the registry key holder reads it: a plain string that fits the
    // 268-byte buffer, else nothing.
    std::optional<std::string> ReadInstallPath();
    // The same, and why there is none.
    struct InstallPathRead {
        std::optional<std::string> path;
        EncoderSearchStep::Setting state = EncoderSearchStep::Setting::NotSet;
        std::size_t nBytes = 0; // the text's length
    };
    InstallPathRead ReadInstallPathSetting();

    // The bound library as the user is told of it: "encoder library /full/path", saying so when
    // the search found it in the working folder and it is not the library that comes with the
    // program; empty while none is bound.
    std::string BoundLibraryText() const;

    CEncoderLib m_encoderLib;
    // The processor record and the nine figures, filled by the system check.
    SystemCheckRecord m_systemCheck;

    // Every load of the last LocateEncoderLibrary or ChangeEncoderLibrary, in order.
    std::vector<EncoderSearchStep> m_librarySearch;

    BenchAppServices m_services;

private:
    bool m_bBoundFromWorkingFolder = false;
    bool IsProgramsOwnLibrary(const std::string& file) const;
    int TryLoad(EncoderSearchStep::Place place, const std::string& path);
    // ChangeEncoderLibrary without starting a new record of the search.
    int ChooseEncoderLibrary(RefusalNotice notice);
};

} // namespace ravelin
