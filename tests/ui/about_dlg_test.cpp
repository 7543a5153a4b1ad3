/*
 * Builds the about box in each language and checks its caption, size, labels and layout against
 * the template, then closes it through its button; InitDialog has to run before the labels and the
 * caption hold their final texts.
 */
#include "ui/about_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "text/strings.h"
#include "ui/about_dlg_template.h"
#include "ui/dialog_layout.h"

namespace ravelin {
namespace {

TEST(AboutDlg, ShowsNameVersionAndAuthorLineInBothLanguages)
{
    struct Case {
        Language language;
        const char* caption;
        int width;
        int height;
        const char* author;
    };
    const Case cases[] = {
        { Language::English, "Ravelin", 163, 61, "Ravelin developers (C) 2026" },
        { Language::Japanese, "Ravelinのﾊﾞｰｼﾞｮﾝ情報", 155, 71, "Ravelin 開発チーム (C) 2026" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        SetProcessLanguageForTesting(c.language);
        CAboutDlg about(nullptr);
        const CBuiltDialog& built = about.Built();
        // Read before InitDialog, this is still the template's placeholder. The check after the
        // call thus shows that InitDialog wrote the version.
        EXPECT_EQ(built.ControlAs<QLabel>(IDC_ABOUT_VERSION)->text(), QStringLiteral("-Version Info-"));
        about.InitDialog();
        EXPECT_EQ(about.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(about.size(), QSize(built.Units().X(c.width), built.Units().Y(c.height)));
        EXPECT_EQ(built.ControlAs<QLabel>(IDC_ABOUT_VERSION)->text(), QStringLiteral("Ravelin Version 1.28"));
        EXPECT_EQ(built.ControlAs<QLabel>(IDC_ABOUT_AUTHOR)->text(), QString::fromUtf8(c.author));
        EXPECT_FALSE(about.windowIcon().pixmap(32, 32).isNull());
        EXPECT_EQ(testing::LayoutFaults(about, built).join(QStringLiteral("; ")).toStdString(), "");

        about.show();
        // The dialog is shown first, because a window that was not shown counts as hidden and the
        // last check would prove nothing.
        built.ControlAs<QPushButton>(1)->click();
        EXPECT_EQ(about.result(), QDialog::Accepted);
        EXPECT_TRUE(about.isHidden());
    }
    SetProcessLanguageForTesting(Language::English);
}

} // namespace
} // namespace ravelin
