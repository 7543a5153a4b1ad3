/*
 * Holds the main dialog's layout twice, in English and in Japanese, and hands out the table for a
 * language. Each table starts with the template id, title, font and dialog size, followed by one
 * row per control: id, kind, text, then x, y, width and height. Both tables carry the same set of
 * control ids, so code that looks a control up by id works with either; an id added to one belongs
 * in the other too. Rows that no code looks up use kNoControlId.
 */
#include "ui/bench_dlg_template.h"

namespace ravelin {

// Both tables are built on the first call, whatever language it asks for, and live until the
// program ends, so a caller may keep the reference. The memory chart window takes nothing but its
// font from here.
const DialogTemplate& BenchDlgTemplate(Language language)
{
    using K = ControlKind;
    // The edit and its up-down control overlap: the edit covers x 70 to 91, the arrows 84 to 93.
    // ArrangeBenchDlgControls settles this after the controls are built, by shortening the edit
    // and moving the arrows into the room it gave up.
    static const DialogTemplate english {
        IDD_BENCH,
        "-Title-",
        "Arial",
        9,
        191,
        287,
        {
            { kNoControlId, K::GroupBox, "System Info", 7, 5, 175, 91 },
            { kNoControlId, K::Label, "OS", 14, 21, 11, 8 },
            { IDC_OS, K::ReadOnlyEdit, "", 54, 21, 98, 14 },
            { kNoControlId, K::Label, "CPU", 14, 35, 16, 8 },
            { IDC_CPU, K::ReadOnlyEdit, "", 54, 35, 98, 14 },
            { IDC_CLOCK, K::ReadOnlyEdit, "", 54, 49, 98, 14 },
            { IDC_UNITS, K::ReadOnlyEdit, "", 54, 63, 98, 12 },
            { kNoControlId, K::Label, "Lumo DLL", 14, 77, 33, 8 },
            { IDC_DLL_VERSION, K::ReadOnlyEdit, "", 54, 77, 84, 14 },
            { IDC_CHANGE, K::PushButton, "Change", 149, 75, 30, 14 },
            { IDC_MMX, K::CheckBox, "MMX", 14, 100, 30, 10 },
            { IDC_SSE, K::CheckBox, "SSE", 14, 113, 30, 10 },
            { IDC_SSE2, K::CheckBox, "SSE2", 14, 126, 34, 10 },
            { IDC_3DNOW, K::CheckBox, "3DNow!", 14, 139, 41, 10 },
            { IDC_E3DNOW, K::CheckBox, "E3DNow!", 14, 152, 46, 10 },
            { IDC_USE_PSY, K::CheckBox, "Use psycho-acoustics", 70, 105, 86, 10 },
            { IDC_LOOP_MODE, K::CheckBox, "Loop Mode", 70, 119, 51, 10 },
            { IDC_USE_CPU, K::NumberEdit, "", 70, 133, 21, 12 },
            { IDC_USE_CPU_SPIN, K::UpDown, "", 84, 135, 9, 14 },
            { kNoControlId, K::Label, "Use CPU", 97, 135, 31, 8 },
            { IDC_PROGRESS, K::ProgressBar, "", 70, 151, 105, 14 },
            { IDC_LOG, K::LogEdit, "", 7, 170, 174, 91 },
            { IDC_TEST_ALL, K::DefaultButton, "Test ALL", 10, 264, 34, 16 },
            { IDC_TEST, K::PushButton, "Test", 44, 264, 34, 16 },
            { IDC_COPY, K::PushButton, "Copy", 78, 264, 34, 16 },
            { IDC_CLEAR, K::PushButton, "Clear", 112, 264, 34, 16 },
            { IDC_CLOSE, K::PushButton, "Close", 146, 264, 34, 16 },
        },
    };
    // Wider and lower than the English dialog, with a second group box and a help text at the
    // right. The line breaks in that text matter: MakeBenchDlgControl recognises the help by them
    // and makes a wrapped, top-aligned label, which WidenToFitText then leaves at its width.
    static const DialogTemplate japanese {
        IDD_BENCH,
        "-Title-",
        "ＭＳ Ｐゴシック",
        9,
        357,
        245,
        {
            { kNoControlId, K::GroupBox, "環境情報", 7, 5, 175, 91 },
            { kNoControlId, K::GroupBox, "設定情報", 187, 5, 159, 91 },
            { kNoControlId, K::Label, "OS情報", 14, 21, 23, 8 },
            { IDC_OS, K::ReadOnlyEdit, "", 70, 21, 98, 14 },
            { kNoControlId, K::Label, "CPU情報", 14, 35, 28, 8 },
            { IDC_CPU, K::ReadOnlyEdit, "", 70, 35, 98, 14 },
            { IDC_CLOCK, K::ReadOnlyEdit, "", 70, 49, 98, 14 },
            { IDC_UNITS, K::ReadOnlyEdit, "", 70, 63, 98, 12 },
            { kNoControlId, K::Label, "LumoCoderDLL", 14, 77, 52, 8 },
            { IDC_DLL_VERSION, K::ReadOnlyEdit, "", 70, 77, 84, 14 },
            { IDC_CHANGE, K::PushButton, "変更", 159, 75, 19, 14 },
            { IDC_MMX, K::CheckBox, "MMX", 197, 25, 30, 10 },
            { IDC_SSE, K::CheckBox, "SSE", 197, 37, 28, 10 },
            { IDC_SSE2, K::CheckBox, "SSE2", 197, 49, 31, 10 },
            { IDC_3DNOW, K::CheckBox, "3DNow!", 197, 61, 38, 10 },
            { IDC_E3DNOW, K::CheckBox, "E3DNow!", 197, 73, 42, 10 },
            { IDC_USE_PSY, K::CheckBox, "音響解析使用(USEPSY)", 243, 25, 86, 10 },
            { IDC_LOOP_MODE, K::CheckBox, "耐久ﾍﾞﾝﾁﾓｰﾄﾞ(LOOPMODE)", 243, 39, 97, 10 },
            { IDC_USE_CPU, K::NumberEdit, "", 243, 53, 21, 12 },
            { IDC_USE_CPU_SPIN, K::UpDown, "", 257, 55, 9, 14 },
            { kNoControlId, K::Label, "使用CPU数(USECPU)", 270, 55, 65, 8 },
            { IDC_PROGRESS, K::ProgressBar, "", 243, 71, 99, 14 },
            { IDC_LOG, K::LogEdit, "", 7, 104, 268, 109 },
            { kNoControlId, K::Label,
                "●全条件\n　全ての条件でテスト\n\n●設定条件\n　設定した条件でテスト\n\n"
                "●コピー\n　クリップボードにコピー\n\n●消去\n　結果表示を初期化\n\n●終了",
                280, 105, 73, 106 },
            { IDC_TEST_ALL, K::DefaultButton, "全条件", 11, 218, 66, 20 },
            { IDC_TEST, K::PushButton, "設定条件", 78, 218, 66, 20 },
            { IDC_COPY, K::PushButton, "コピー", 145, 218, 66, 20 },
            { IDC_CLEAR, K::PushButton, "消去", 212, 218, 66, 20 },
            { IDC_CLOSE, K::PushButton, "終了", 279, 218, 66, 20 },
        },
    };
    // Any language other than Japanese gets the English table.
    return language == Language::Japanese ? japanese : english;
}

} // namespace ravelin
