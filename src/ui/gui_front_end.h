#pragma once
#include "app/bench_app.h"

namespace ravelin {

class CQtUserInteraction;

// What the dialog program sets up once its QApplication exists: the program's icon and, under
// Japanese, Qt's own dialogs and buttons in Japanese.
void PrepareGuiApplication();

// The dialog program's side of the start-up sequence.
class CGuiFrontEnd final : public IStartupFrontEnd {
public:
    explicit CGuiFrontEnd(CQtUserInteraction& user)
        : m_user(user)
    {
    }
    std::optional<int> AskTimerMethod(int calibratedMethod) override;
    void RunSystemCheck(CBenchApp& app) override;
    void RunMainWindow(CBenchApp& app) override;

private:
    CQtUserInteraction& m_user;
};

} // namespace ravelin
