#pragma once
#include <string>
#include <vector>

#include "app/bench_app.h"
#include "bench/test_condition.h"
#include "cli/cli_options.h"
#include "cli/console_user_interaction.h"

namespace ravelin {

class CConsoleNotify;

// The log keeps plain line breaks on a terminal or in a file: every CR LF becomes LF.
std::string PlainLineBreaks(const std::string& text);

// The console's side of the start-up sequence: the report and the run on standard output,
// progress on standard error.
class CCliFrontEnd final : public IStartupFrontEnd {
public:
    CCliFrontEnd(const CliOptions& options, CConsoleUserInteraction& user);

    std::optional<int> AskTimerMethod(int calibratedMethod) override;
    void RunSystemCheck(CBenchApp& app) override;
    void RunMainWindow(CBenchApp& app) override;

    // 0 after a run or a report, 1 when no library could be bound for a test, 2 for a setting
    // the library or the machine does not allow.
    int ExitCode() const { return m_nExitCode; }

private:
    bool BindRequestedLibrary(CBenchApp& app);
    // Applies --units, --psy, --cpus, --loop to the dialog's settings; false after an error.
    bool ApplySettings(CBenchDlgFields& dialog);
    void Run(const CEncoderLib& lib, const std::vector<TestCondition>& conditions);
    void ShowProgress();
    void ClearProgress();
    void WriteLog(const std::string& text);

    CliOptions m_options;
    CConsoleUserInteraction& m_user;
    int m_nExitCode = 0;
    bool m_bTerminal = false;
    std::string m_strCaption;
    std::intptr_t m_nPosition = 0;
    bool m_bProgressShown = false;
    bool m_bStopPending = false;
};

} // namespace ravelin
