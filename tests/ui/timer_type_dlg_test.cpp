/*
 * Drives the timer method dialog as a user would, clicking its radio and push buttons by control
 * id, and checks the modal result, the selected index left in the dialog's member, the texts and
 * the size. The modal tests queue their clicks first and then enter the dialog's own event loop,
 * so the clicks must end with a button that closes it. The interface language is state shared by
 * the whole process, so each test sets it before it constructs a dialog.
 */
#include "ui/timer_type_dlg.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "text/strings.h"
#include "ui/dialog_layout.h"

namespace ravelin {
namespace {

// Runs the dialog modally and acts on it once its event loop runs.
int RunWith(CTimerTypeDlg& dialog, const std::function<void()>& action)
{
    // A zero timeout fires only when an event loop runs, so the action waits until the modal loop
    // has started. If the action closed nothing, DoModal would not return and the test would hang.
    QTimer::singleShot(0, &dialog, action);
    return dialog.DoModal();
}

TEST(TimerTypeDialog, OpensWithThePresetMethodAndOkReadsTheChoice)
{
    SetProcessLanguageForTesting(Language::English);
    CTimerTypeDlg dialog(nullptr);
    dialog.m_nTimerType = 1;
    // -2 is neither a valid index nor the -1 that stands for no choice, so a dialog with nothing
    // checked fails visibly.
    int checkedAtOpen = -2;
    const int result = RunWith(dialog, [&] {
        for (int i = 0; i < 4; ++i)
            if (dialog.Built().ControlAs<QRadioButton>(1029 + i)->isChecked())
                checkedAtOpen = i;
        // Selects index 0 after a preset of 1, so the final 0 can only come from this click.
        dialog.Built().ControlAs<QRadioButton>(1029)->click();
        dialog.Built().ControlAs<QPushButton>(1)->click();
    });
    EXPECT_EQ(checkedAtOpen, 1);
    EXPECT_EQ(result, CTimerTypeDlg::IDOK);
    EXPECT_EQ(dialog.m_nTimerType, 0);
}

TEST(TimerTypeDialog, CancelKeepsTheMember)
{
    SetProcessLanguageForTesting(Language::English);
    CTimerTypeDlg dialog(nullptr);
    dialog.m_nTimerType = 2;
    const int result = RunWith(dialog, [&] {
        // Id 1032 is index 3 (1029 + 3), different from the preset 2, so a cancel that stored the
        // choice would be noticed.
        dialog.Built().ControlAs<QRadioButton>(1032)->click();
        dialog.Built().ControlAs<QPushButton>(2)->click();
    });
    EXPECT_EQ(result, CTimerTypeDlg::IDCANCEL);
    EXPECT_EQ(dialog.m_nTimerType, 2);
}

TEST(TimerTypeDialog, NoPresetChecksNothingAndReadsMinusOne)
{
    SetProcessLanguageForTesting(Language::English);
    CTimerTypeDlg dialog(nullptr);
    const int result = RunWith(dialog, [&] { dialog.Built().ControlAs<QPushButton>(1)->click(); });
    EXPECT_EQ(result, CTimerTypeDlg::IDOK);
    EXPECT_EQ(dialog.m_nTimerType, -1);
}

TEST(TimerTypeDialog, BothLanguagesHaveTheirTexts)
{
    struct Case {
        Language language;
        const char* title;
        const char* first;
        const char* last;
        const char* cancel;
    };
    for (const Case& c : { Case { Language::English, "SelectTimerType", "1(High Quality)", "4(Low Quality)", "CANCEL" },
             Case { Language::Japanese, "計測方法の選択", "方法1(高精度)", "方法4(低精度)", "ｷｬﾝｾﾙ" } }) {
        SetProcessLanguageForTesting(c.language);
        CTimerTypeDlg dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
        EXPECT_EQ(dialog.Built().ControlAs<QRadioButton>(1029)->text().toStdString(), c.first);
        EXPECT_EQ(dialog.Built().ControlAs<QRadioButton>(1032)->text().toStdString(), c.last);
        EXPECT_EQ(dialog.Built().ControlAs<QPushButton>(2)->text().toStdString(), c.cancel);
        EXPECT_EQ(dialog.Built().ControlAs<QPushButton>(1)->text().toStdString(), "OK");
    }
    // Puts English back, since the loop ends on Japanese and the setting outlives this test.
    SetProcessLanguageForTesting(Language::English);
}

TEST(TimerTypeDialog, IsWideEnoughForItsTitleBesideTheWindowButtons)
{
    for (Language language : { Language::English, Language::Japanese }) {
        SetProcessLanguageForTesting(language);
        SCOPED_TRACE(language == Language::Japanese ? "Japanese" : "English");
        CTimerTypeDlg dialog(nullptr);
        const CBuiltDialog& built = dialog.Built();
        QFont bold = dialog.font();
        bold.setBold(true);
        // The title in a bold face a fifth larger, and an icon and three buttons of at least 24
        // pixels each beside it.
        EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) * 6 / 5 + 4 * 24);
        EXPECT_GT(dialog.width(), built.Units().X(91));
        // Only the width may exceed the template's 91 units; the height must match it exactly.
        EXPECT_EQ(dialog.height(), built.Units().Y(91));
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        // The controls stay centred as the template has them.
        int left = dialog.width();
        int right = 0;
        for (QWidget* widget : built.Widgets()) {
            left = std::min(left, widget->geometry().left());
            // QRect::right() is the last pixel inside the rectangle, so one is added to get the
            // exclusive edge.
            right = std::max(right, widget->geometry().right() + 1);
        }
        const int templateLeft = built.Units().X(7);
        // The template leaves 7 units on either side (91 - 84 = 7), so any extra width must be
        // split evenly, give or take 2 pixels of rounding.
        const int templateRight = built.Units().X(91) - built.Units().X(84);
        EXPECT_NEAR(left - templateLeft, dialog.width() - right - templateRight, 2);
        EXPECT_EQ(testing::LayoutFaults(dialog, built).join(QStringLiteral("; ")).toStdString(), "");
    }
    SetProcessLanguageForTesting(Language::English);
}

} // namespace
} // namespace ravelin
