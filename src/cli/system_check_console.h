#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "measure/system_check_probes.h"
#include "platform/bench_notify.h"

namespace ravelin {

// Off a terminal, who writes the "Wait" line of a stop request: the progress, once the sequence
// has seen the request, or the console's interrupt handling at the request itself.
enum class StopLine { WrittenWhenSeen, WrittenAtRequest };

// Shows the system-check notices as progress on a text stream: on a terminal one line that is
// rewritten in place, otherwise one line per step.
class CConsoleCheckProgress final : public IBenchNotify {
public:
    CConsoleCheckProgress(std::ostream& out, bool bInPlace, StopLine stopLine = StopLine::WrittenWhenSeen);

    void PostValue(int code, std::intptr_t value) override;
    void PostText(int code, std::optional<std::string> text) override;
    void SendText(int code, std::optional<std::string> text) override;
    void SendValue(int code, std::intptr_t value) override;

    // The console's "Wait" on the Stop button: shown from now on, once.
    void ShowStopRequested();
    // The probe size of the step announced next, shown after its name; 0 shows none.
    void SetProbeSize(std::uint64_t probeBytes);

private:
    void Apply(int code, std::intptr_t value, std::optional<std::string> text);
    void Render();

    std::ostream& m_out;
    bool m_bInPlace;
    StopLine m_stopLine;
    bool m_bStopShown = false;
    bool m_bLineOpen = false;
    std::string m_strStep;
    std::string m_strCounter;
    std::string m_strProbeSize;
    int m_nPosition = 0;
};

// A probe size as the step lines show it: whole MB from 1 MB up, else KB ("256 MB", "24 KB").
std::string ProbeSizeText(std::uint64_t probeBytes);

// Runs the system check on the calling thread with its progress on out. isStopRequested stands
// for the window's Stop button. A level that was probed but gave neither figure (its buffer
// could not be allocated) is named in one line on warnings, when given.
void RunSystemCheckOnConsole(SystemCheckRecord& record, ISystemCheckProbes& probes, std::ostream& out, bool bInPlace,
    const std::function<int()>& isStopRequested, StopLine stopLine = StopLine::WrittenWhenSeen,
    std::ostream* warnings = nullptr);

// The console front end's system check: progress on out, and Ctrl-C during the check acting as
// the Stop button, with its "Wait" on standard error at once (a second one ends the program at
// once, as during a run), and a level that could not be measured named on standard error. When
// it returns no interrupt is counted any more; true when one asked
// for a stop, which then stands for the whole run.
bool RunSystemCheckOnConsole(
    SystemCheckRecord& record, std::ostream& out, bool bInPlace, ISystemCheckProbes& probes = SystemCheckProbes());

} // namespace ravelin
