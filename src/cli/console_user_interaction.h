#pragma once
#include <optional>
#include <string>

#include "platform/user_interaction.h"

namespace ravelin {

// The start-up's questions answered without asking: warnings go to standard error, there is no
// file dialog and no Shift key. What the command line names reaches start-up as its options.
class CConsoleUserInteraction final : public IUserInteraction {
public:
    void ShowWarning(const std::string& caption, const std::string& text) override;
    std::optional<std::string> AskOpenFile(const OpenFileRequest&) override { return std::nullopt; }
    bool IsShiftDown() override { return false; }
};

} // namespace ravelin
