#pragma once
#include <optional>
#include <string>

namespace ravelin {

// What the start-up sequence and the Change button ask of the person at the machine.
// The Qt front end shows dialogs; the console front end answers without asking.
class IUserInteraction {
public:
    virtual ~IUserInteraction() = default;
    // A modal warning box with an OK button.
    virtual void ShowWarning(const std::string& caption, const std::string& text) = 0;

    struct OpenFileRequest {
        std::string title;
        std::string initialFolder; // empty: the dialog's own choice
        std::string initialName;
        std::string filterText; // e.g. "Library Files (*.so)"
        std::string defaultSuffix; // e.g. "so"
    };
    // The full path of an existing file the user confirmed, or nothing when cancelled.
    virtual std::optional<std::string> AskOpenFile(const OpenFileRequest& request) = 0;

    // Whether Shift is held at this moment.
    virtual bool IsShiftDown() = 0;
};

} // namespace ravelin
