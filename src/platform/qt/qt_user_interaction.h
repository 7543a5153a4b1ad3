#pragma once
#include "platform/user_interaction.h"

class QWidget;

namespace ravelin {

// Message box, file dialog and keyboard state through Qt.
class CQtUserInteraction final : public IUserInteraction {
public:
    void ShowWarning(const std::string& caption, const std::string& text) override;
    std::optional<std::string> AskOpenFile(const OpenFileRequest& request) override;
    bool IsShiftDown() override;
    // The owner of the dialogs from now on (the main window once it exists); nullptr for none.
    void SetOwner(QWidget* owner) { m_pOwner = owner; }

private:
    QWidget* m_pOwner = nullptr;
};

} // namespace ravelin
