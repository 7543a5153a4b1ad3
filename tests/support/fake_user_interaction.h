#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/current_directory.h"
#include "platform/user_interaction.h"

namespace ravelin::testing {

// Records what the program shows and answers the file dialog from a script.
class FakeUserInteraction final : public IUserInteraction {
public:
    struct Warning {
        std::string caption;
        std::string text;
    };
    std::vector<Warning> m_warnings;
    std::vector<OpenFileRequest> m_fileRequests;
    std::optional<std::string> m_fileAnswer; // nothing: the user cancels
    bool m_bShiftDown = false;
    std::vector<std::string>* m_pEvents = nullptr; // optional shared log of what happened, in order

    void ShowWarning(const std::string& caption, const std::string& text) override
    {
        m_warnings.push_back({ caption, text });
        if (m_pEvents)
            m_pEvents->push_back("warning");
    }
    std::optional<std::string> AskOpenFile(const OpenFileRequest& request) override
    {
        m_fileRequests.push_back(request);
        if (m_pEvents)
            m_pEvents->push_back("file dialog");
        return m_fileAnswer;
    }
    bool IsShiftDown() override { return m_bShiftDown; }
};

// A working directory that is only a text, so tests never change the process's own.
class FakeCurrentDirectory final : public ICurrentDirectory {
public:
    std::string m_strDirectory;
    std::vector<std::string> m_sets;
    std::string Get() override { return m_strDirectory; }
    bool Set(const std::string& directory) override
    {
        m_sets.push_back(directory);
        m_strDirectory = directory;
        return true;
    }
};

} // namespace ravelin::testing
