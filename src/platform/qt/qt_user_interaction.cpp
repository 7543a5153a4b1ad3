/*
 * Answers requests for a warning, a file choice and the Shift state through Qt. Both dialogs run
 * modally on the stack, so a call returns only once its dialog is closed.
 */
#include "platform/qt/qt_user_interaction.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace ravelin {

void CQtUserInteraction::ShowWarning(const std::string& caption, const std::string& text)
{
    QMessageBox box(
        QMessageBox::Warning, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok, m_pOwner);
    box.exec();
}

std::optional<std::string> CQtUserInteraction::AskOpenFile(const OpenFileRequest& request)
{
    QFileDialog dialog(m_pOwner, QString::fromStdString(request.title));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QString::fromStdString(request.filterText));
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    if (!request.initialFolder.empty())
        dialog.setDirectory(QString::fromStdString(request.initialFolder));
    dialog.selectFile(QString::fromStdString(request.initialName));
    // Cancelling and accepting without a file give the same empty answer.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

bool CQtUserInteraction::IsShiftDown()
{
    // Asks for the keys held right now; keyboardModifiers would give the state as of the last
    // event received.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

} // namespace ravelin
