/*
 * Holds the about box layouts, one English and one Japanese, and hands out the one for the given
 * language. Both are built once and returned by reference, and they share control ids so that the
 * dialog code needs no case for the language.
 */
#include "ui/about_dlg_template.h"

namespace ravelin {

const DialogTemplate& AboutDlgTemplate(Language language)
{
    using K = ControlKind;
    static const DialogTemplate english {
        IDD_ABOUT,
        "Ravelin",
        "Arial",
        9,
        163,
        61,
        {
            { kNoControlId, K::Icon, "", 8, 12, 20, 20 },
            { IDC_ABOUT_VERSION, K::Label, "-Version Info-", 35, 10, 126, 8 },
            { IDC_ABOUT_AUTHOR, K::Label, "", 35, 26, 126, 8 },
            { 1, K::DefaultButton, "OK", 56, 42, 49, 14 },
        },
    };
    // The Japanese box is narrower and taller; its labels end inside it.
    static const DialogTemplate japanese {
        IDD_ABOUT,
        "Ravelinのﾊﾞｰｼﾞｮﾝ情報",
        "ＭＳ Ｐゴシック",
        9,
        155,
        71,
        {
            { kNoControlId, K::Icon, "", 8, 12, 20, 20 },
            { IDC_ABOUT_VERSION, K::Label, "-Version Info-", 35, 10, 113, 8 },
            { IDC_ABOUT_AUTHOR, K::Label, "", 35, 26, 113, 8 },
            { 1, K::DefaultButton, "OK", 53, 50, 49, 14 },
        },
    };
    // A language other than Japanese gets the English box.
    return language == Language::Japanese ? japanese : english;
}

} // namespace ravelin
