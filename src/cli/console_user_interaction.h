#pragma once
#include <optional>
#include <string>

#include "platform/user_interaction.h"

namespace ravelin {

// The start-up's questions answered without asking: warnings go to standard error, there is no
// file dialog (a choice can be handed in for one Change), and "Shift" is held exactly when a
// timer method was given on the command line.
class CConsoleUserInteraction final : public IUserInteraction {
public:
    explicit CConsoleUserInteraction(bool bTimerMethodGiven)
        : m_bTimerMethodGiven(bTimerMethodGiven)
    {
    }

    void ShowWarning(const std::string& caption, const std::string& text) override;
    std::optional<std::string> AskOpenFile(const OpenFileRequest& request) override;
    bool IsShiftDown() override { return m_bTimerMethodGiven; }

    // The answer of the next file question only.
    void ChooseFileOnce(const std::string& path) { m_nextFile = path; }
    // Keeps start-up warnings off the terminal (when the command line binds its own library).
    void SuppressWarnings() { m_bQuiet = true; }

private:
    bool m_bTimerMethodGiven;
    bool m_bQuiet = false;
    std::optional<std::string> m_nextFile;
};

} // namespace ravelin
