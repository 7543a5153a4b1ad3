/*
 * Checks how dialog templates become Qt widgets: dialog units turn into pixels, template fonts map
 * to installed ones, and controls are placed and found by id. Two tests give one small template to
 * CBuiltDialog::Build and only then ask for units and controls. The last test drives the built
 * up-down control and reads the outcome from its edit.
 */
#include "platform/qt/dialog_builder.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/qt/up_down_control.h"

namespace ravelin {
namespace {

const DialogTemplate kSample {
    7,
    "Sample",
    "Arial",
    9,
    100,
    50,
    {
        { 10, ControlKind::RadioButton, "a", 4, 4, 40, 10 },
        { 11, ControlKind::RadioButton, "b", 4, 16, 40, 10 },
        { kNoControlId, ControlKind::Label, "label", 50, 4, 40, 8 },
        { 20, ControlKind::NumberEdit, "3", 50, 20, 20, 12 },
        { 21, ControlKind::UpDown, "", 70, 20, 9, 12 },
    },
};

TEST(DialogBuilder, DialogUnitsScaleByTheFontsAverageWidthAndHeight)
{
    // A unit is a quarter of the width and an eighth of the height, rounded to the nearest pixel:
    // 10 * 7 / 4 = 17.5 becomes 18, 191 * 7 / 4 = 334.25 becomes 334.
    DialogUnits units { 7, 15 };
    EXPECT_EQ(units.X(4), 7);
    EXPECT_EQ(units.X(191), 334);
    EXPECT_EQ(units.Y(8), 15);
    EXPECT_EQ(units.Y(287), 538);
    EXPECT_EQ(units.Rect(10, 16, 4, 8), QRect(18, 30, 7, 15));
}

TEST(DialogBuilder, TemplateFontsMapToInstalledFonts)
{
    DialogTemplate japanese = kSample;
    japanese.fontName = "ＭＳ Ｐゴシック";
    EXPECT_EQ(QFontInfo(TemplateFont(kSample)).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(TemplateFont(japanese)).family(), QStringLiteral("IPAPGothic"));
}

TEST(DialogBuilder, ControlsAreFoundByIdAndPlacedInDialogUnits)
{
    QDialog dialog;
    CBuiltDialog built;
    built.Build(dialog, kSample);
    const DialogUnits& units = built.Units();
    ASSERT_GT(units.averageCharWidth, 0);
    EXPECT_EQ(dialog.size(), QSize(units.X(100), units.Y(50)));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sample"));
    EXPECT_EQ(built.Widgets().size(), 5);
    EXPECT_EQ(built.Control(kNoControlId), nullptr);
    EXPECT_EQ(built.Control(99), nullptr);
    EXPECT_EQ(built.Control(20)->geometry(), units.Rect(50, 20, 20, 12));

    auto* first = built.ControlAs<QRadioButton>(10);
    auto* second = built.ControlAs<QRadioButton>(11);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->group(), second->group());
    // The id within the group is the button's position, 1, not its control id 11.
    EXPECT_EQ(first->group()->id(second), 1);
    first->click();
    second->click();
    EXPECT_FALSE(first->isChecked());
}

TEST(DialogBuilder, UpDownStepsItsBuddyWithinItsRange)
{
    QDialog dialog;
    CBuiltDialog built;
    built.Build(dialog, kSample);
    auto* upDown = built.ControlAs<CUpDownControl>(21);
    auto* edit = built.ControlAs<QLineEdit>(20);
    ASSERT_TRUE(upDown && edit);
    EXPECT_EQ(upDown->Buddy(), edit);
    // From the template's 3, steps are clamped to the range: 4 + 1 stays 4, and 4 - 5 ends at 1. A
    // text that is no number steps to 1.
    upDown->SetRange(1, 4);
    upDown->Step(1);
    EXPECT_EQ(edit->text(), QStringLiteral("4"));
    upDown->Step(1);
    EXPECT_EQ(edit->text(), QStringLiteral("4"));
    upDown->Step(-5);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    edit->setText(QStringLiteral("x"));
    upDown->Step(1);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    upDown->setEnabled(false);
    upDown->Step(1);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
}

} // namespace
} // namespace ravelin
