/*
 * Looks up the program's numbered texts in English or Japanese. The process language is read from
 * the environment on first use and kept in two atomics that the threads share. PinThreadLocale
 * copies it into thread-local state; LoadString uses that copy on a pinned thread and the process
 * language on any other.
 */
#include "app/text/strings.h"

#include <atomic>
#include <cstdlib>

namespace ravelin {
namespace {

struct StringEntry {
    int id;
    const char* english;
    const char* japanese;
};

// Every text that differs between the two languages, by number.
constexpr StringEntry kStringTable[] = {
    { 101, "About Ravelin (&A)...", "Ravelin のﾊﾞｰｼﾞｮﾝ情報(&A)..." },
    { 102, "Can't read LUMO-DLL.\nInstall LumoCoder for Windows again.", "DLLの読み込みに失敗しました。\nLumoCoder( WinGUI 版 )をインストールしてください。" },
    { 103, "Select DLL", "DLLの選択" },
    { 104, "Test", "設定条件" },
    { 105, "Test ALL", "全条件" },
    { 106, "LoopTest", "設定条件(耐久)" },
    { 108, "Stop", "中止" },
    { 109, "Wait", "処理中" },
    { 110, "UNIT", "使用機能" },
    { 111, "PSY ", "音響解析" },
    { 112, "RESULT", "結果" },
    { 114, "Yes", "あり" },
    { 115, "No", "なし" },
    { 116, "sec", "秒" },
    { 117, "x", "倍速" },
    { 118, " ", "再生の" },
    { 119, "Initialize Failed", "初期化失敗" },
    { 120, " ", "計測時間" },
    { 121, "Ravelin", "Ravelin" },
    { 122, "1.28", "1.28" },
    { 123, "Ravelin developers", "Ravelin 開発チーム" },
    { 124, "(C) 2026", "(C) 2026" },
    { 125, "day", "日" },
    { 126, "hour", "時間" },
    { 127, "min", "分" },
    { 128, "VERIFY", "結果確認" },
    { 129, "No error", "エンコードは正常に行われています" },
    { 130, "No support for SSE", "SSEに対応していません" },
    { 131, "CPU Clock", "CPUクロック" },
    { 133, "Not Found", "見つかりませんでした" },
    { 134, "L1 Cache", "L1キャッシュ" },
    { 135, "L2 Cache", "L2キャッシュ" },
    { 136, "L3 Cache", "L3キャッシュ" },
    { 137, "Memory", "メモリ" },
    { 138, "Error", "エンコード結果が一致しませんでした" },
    { IDS_LIBRARY_REFUSED, "The chosen file cannot be used as the encoder library:",
        "選択したファイルはエンコーダーライブラリとして使用できません:" },
    { IDS_REFUSED_NO_SUCH_FILE, "The file does not exist.", "ファイルが存在しません。" },
    { IDS_REFUSED_NOT_A_LIBRARY, "It is not a shared library:", "共有ライブラリではありません:" },
    { IDS_REFUSED_MISSING_FUNCTION, "It lacks a required function:", "必要な関数がありません:" },
    { IDS_REFUSED_INITIALISATION, "Its initialisation (MPGE_initializeWork) failed.",
        "初期化(MPGE_initializeWork)に失敗しました。" },
    { IDS_PREVIOUS_LIBRARY_KEPT, "The previous library stays bound.", "以前のライブラリを引き続き使用します。" },
    { IDS_NO_LIBRARY_BOUND, "No library is bound now.", "現在読み込まれているライブラリはありません。" },
    { IDS_BACKGROUND_HINT, "Right-click here or press F1 for the about box.",
        "右クリックまたは F1 キーでバージョン情報を表示します。" },
};

std::atomic<bool> s_bLanguageKept { false };
std::atomic<Language> s_keptLanguage { Language::English };
// A new thread starts unpinned, and its t_language counts only once this flag is true.
thread_local bool t_bPinned = false;
thread_local Language t_language = Language::English;

bool StartsWithJa(const char* value)
{
    // The second character is read only after a leading 'j', so an empty or one-character value
    // stops at its terminator. "ja_JP.UTF-8" matches.
    return value[0] == 'j' && value[1] == 'a';
}

}  // namespace

Language LanguageFromEnvironment()
{
    // The first variable that is set and not empty decides, as setlocale() would take it.
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = std::getenv(name);
        // With LC_ALL=C and LANG=ja_JP.UTF-8 the loop ends at LC_ALL and gives English; an empty
        // LC_ALL would let LANG decide.
        if (value && *value)
            return StartsWithJa(value) ? Language::Japanese : Language::English;
    }
    return Language::English;
}

Language ProcessLanguage()
{
    if (!s_bLanguageKept.load()) {
        s_keptLanguage.store(LanguageFromEnvironment());
        // Set after the language, so that a thread which sees the flag also reads the language
        // stored before it, not the initial English.
        s_bLanguageKept.store(true);
    }
    return s_keptLanguage.load();
}

void PinThreadLocale()
{
    t_language = ProcessLanguage();
    t_bPinned = true;
}

// Also pins the calling thread, whose earlier copy would otherwise hide the change. Other threads
// already pinned keep their language until they pin again.
void SetProcessLanguageForTesting(Language language)
{
    s_keptLanguage.store(language);
    s_bLanguageKept.store(true);
    t_language = language;
    t_bPinned = true;
}

std::string LoadString(int id)
{
    const Language language = t_bPinned ? t_language : ProcessLanguage();
    // Linear search in which the first entry with the id wins, so a new entry needs a number of
    // its own.
    for (const StringEntry& entry : kStringTable) {
        if (entry.id == id)
            return language == Language::Japanese ? entry.japanese : entry.english;
    }
    // An id without an entry, such as 107, ends here.
    return {};
}

}  // namespace ravelin
