#include "text/strings.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>

#include "text/format_text.h"

namespace ravelin {
namespace {

struct StringEntry {
    int id;
    const char* english;
    const char* japanese;
};

// Every text that differs between the two languages, by number.
constexpr StringEntry kStringTable[] = {
    { kStrAboutMenu, "About Ravelin (&A)...", "Ravelin のﾊﾞｰｼﾞｮﾝ情報(&A)..." },
    { kStrNoLibrary, "Can't read LUMO-DLL.\nInstall LumoCoder for Windows again.",
        "DLLの読み込みに失敗しました。\nLumoCoder( WinGUI 版 )をインストールしてください。" },
    { kStrSelectLibrary, "Select DLL", "DLLの選択" },
    { kStrTest, "Test", "設定条件" },
    { kStrTestAll, "Test ALL", "全条件" },
    { kStrLoopTest, "LoopTest", "設定条件(耐久)" },
    { kStrStop, "Stop", "中止" },
    { kStrWait, "Wait", "処理中" },
    { kStrUnit, "UNIT", "使用機能" },
    { kStrPsy, "PSY ", "音響解析" },
    { kStrResult, "RESULT", "結果" },
    { kStrYes, "Yes", "あり" },
    { kStrNo, "No", "なし" },
    { kStrSeconds, "sec", "秒" },
    { kStrSpeedUnit, "x", "倍速" },
    { kStrSpeedPrefix, " ", "再生の" },
    { kStrInitializeFailed, "Initialize Failed", "初期化失敗" },
    { kStrDurationPrefix, " ", "計測時間" },
    { kStrAppName, "Ravelin", "Ravelin" },
    { kStrAppVersion, "1.28", "1.28" },
    { kStrAuthor, "Ravelin developers", "Ravelin 開発チーム" },
    { kStrCopyright, "(C) 2026", "(C) 2026" },
    { kStrDay, "day", "日" },
    { kStrHour, "hour", "時間" },
    { kStrMinute, "min", "分" },
    { kStrVerify, "VERIFY", "結果確認" },
    { kStrVerifyNoError, "No error", "エンコードは正常に行われています" },
    { kStrNoSseSupport, "No support for SSE", "SSEに対応していません" },
    { kStrCpuClock, "CPU Clock", "CPUクロック" },
    { kStrNotFound, "Not Found", "見つかりませんでした" },
    { kStrL1Cache, "L1 Cache", "L1キャッシュ" },
    { kStrL2Cache, "L2 Cache", "L2キャッシュ" },
    { kStrL3Cache, "L3 Cache", "L3キャッシュ" },
    { kStrMemory, "Memory", "メモリ" },
    { kStrVerifyError, "Error", "エンコード結果が一致しませんでした" },
    { kStrLibraryRefused, "The chosen file cannot be used as the encoder library:",
        "選択したファイルはエンコーダーライブラリとして使用できません:" },
    { kStrRefusedNoSuchFile, "The file does not exist.", "ファイルが存在しません。" },
    { kStrRefusedNotALibrary, "It is not a shared library:", "共有ライブラリではありません:" },
    { kStrRefusedMissingFunction, "It lacks a required function:", "必要な関数がありません:" },
    { kStrRefusedInitialisation, "Its initialisation (MPGE_initializeWork) failed.",
        "初期化(MPGE_initializeWork)に失敗しました。" },
    { kStrPreviousLibraryKept, "The previous library stays bound.", "以前のライブラリを引き続き使用します。" },
    { kStrNoLibraryBound, "No library is bound now.", "現在読み込まれているライブラリはありません。" },
    { kStrBackgroundHint, "Right-click here or press F1 for the about box.",
        "右クリックまたは F1 キーでバージョン情報を表示します。" },
    { kStrLibraryFilter, "Library Files (*.so)", "ライブラリファイル (*.so)" },
    { kStrSystemCheckStopped, "The system check was stopped; its figures are missing.",
        "システムチェックが中止されたため、計測値がありません。" },
    { kStrMemoryChartMenu, "Memory chart…", "メモリグラフ…" },
    { kStrMemoryChartTitle, "Memory chart", "メモリグラフ" },
    { kStrSweepSizeAxis, "Buffer size", "バッファサイズ" },
    { kStrSweepLatencyAxis, "Latency (ns)", "レイテンシ (ns)" },
    { kStrSweepBandwidthAxis, "Read bandwidth (MiB/s)", "読み出し帯域幅 (MiB/s)" },
    { kStrSweepLatencySeries, "Latency", "レイテンシ" },
    { kStrSweepBandwidthSeries, "Read bandwidth", "読み出し帯域幅" },
    { kStrSweepMeasuring, "Measuring %s (%d / %d)", "%s を計測中 (%d / %d)" },
    { kStrSweepDone, "Done: %d sizes measured", "完了: %d サイズを計測しました" },
    { kStrSweepStopped, "Stopped: %d of %d sizes measured", "中止: %d / %d サイズを計測しました" },
    { kStrSweepSavePng, "Save PNG...", "PNG保存..." },
    { kStrSweepSaveCsv, "Save CSV...", "CSV保存..." },
    { kStrSweepClose, "Close", "閉じる" },
    { kStrSweepSaveFailed, "Cannot write %s.", "%s に書き込めませんでした。" },
    { kStrBoundLibrary, "encoder library %s", "エンコーダーライブラリ %s" },
    { kStrBoundForeignLibrary,
        "encoder library %s (found in the working folder; not the lumo.so that comes with Ravelin)",
        "エンコーダーライブラリ %s（作業フォルダーにあったもので、Ravelin に付属の lumo.so ではありません）" },
    { kStrVerifyTimedOut, "no output for %d seconds", "%d 秒間出力がありません" },
    { kStrLibraryNotReturning, "the encoder library does not return; press Ctrl-C again to end",
        "エンコーダーライブラリが戻りません。終了するにはもう一度 Ctrl-C を押してください" },
    { kStrLibraryNotReturningDialog, "The encoder library does not return from its call.\nClose ends the program.",
        "エンコーダーライブラリが呼び出しから戻りません。\n[閉じる] でプログラムを終了します。" },
    { kStrStatsTitle, "the mean, its 95 % confidence interval (Student's t), and runs beyond 1.5 IQR",
        "平均とその95 %信頼区間(スチューデントのt分布)、四分位範囲の1.5倍を超えて外れた回" },
    { kStrStatsCondition, "condition", "条件" },
    { kStrStatsMean, "mean", "平均" },
    { kStrStatsConfidence, "95 % confidence interval", "95 %信頼区間" },
    { kStrStatsDeviation, "std. dev.", "標準偏差" },
    { kStrStatsOutliers, "outlying runs", "外れた回" },
    { kStrStatsNone, "none", "なし" },
    { kStrProgressTimeLeft, "about %s left", "残り約 %s" },
    { kStrRunningOnProcessors, "running on processors %s (%d of the %d online)",
        "プロセッサ %s で実行します (%d 個、オンラインは %d 個)" },
    { kStrPinBadList,
        "%s: '%s' is not a list of processors; give logical processor numbers from 0 as a list such as 0,2,4 or a "
        "range such as 0-3",
        "%s: '%s' はプロセッサの一覧ではありません。0 から始まる論理プロセッサ番号を 0,2,4 のような一覧か 0-3 "
        "のような範囲で指定してください" },
    { kStrPinNotAllowed, "--pin: this process may not run on processor %s (it may run on %s)",
        "--pin: このプロセスはプロセッサ %s では実行できません (実行できるのは %s)" },
    { kStrPinFailed, "--pin: the kernel refused processors %s: %s",
        "--pin: カーネルがプロセッサ %s を拒否しました: %s" },
    { kStrHelpPin,
        "run the whole run on these logical processors only (numbered from 0 as the kernel counts them; a list "
        "such as 0,2,4 or a range such as 0-3); the encoder's threads inherit it",
        "実行全体をこれらの論理プロセッサだけで行う (カーネルの番号で 0 から; 0,2,4 のような一覧か 0-3 "
        "のような範囲)。エンコーダーのスレッドもこれを引き継ぐ" },
    { kStrCompareMedian, "%s median", "%s 中央値" },
    { kStrCompareChange, "change", "変化" },
    { kStrCompareVerdict, "verdict", "判定" },
    { kStrCompareFaster, "%s %% faster", "%s %% 速い" },
    { kStrCompareSlower, "%s %% slower", "%s %% 遅い" },
    { kStrCompareNoChange, "no change", "変化なし" },
    { kStrCompareSignificant, "significant (p %s)", "有意 (p %s)" },
    { kStrCompareNotSignificant, "not significant (p %s)", "有意でない (p %s)" },
    { kStrCompareWithinNoise, "within noise", "ノイズの範囲内" },
    { kStrCompareOutsideNoise, "outside noise", "ノイズの範囲外" },
    { kStrCompareNoiseNote,
        "within or outside noise: fewer than three runs on a side, so only whether the ranges from minimum to "
        "maximum overlap",
        "ノイズの範囲内・範囲外: "
        "どちらかの実行が3回未満のため、最小から最大までの範囲が重なるかどうかだけで判定しています" },
    { kStrCompareLevel, "level", "レベル" },
    { kStrCompareMeasure, "measure", "計測項目" },
    { kStrCompareLatency, "latency", "レイテンシ" },
    { kStrCompareBandwidth, "bandwidth", "帯域幅" },
    { kStrCompareOnlyIn, "only in %s: %s", "%s のみ: %s" },
    { kStrCompareLevelNamed, "level %s", "レベル %s" },
    { kStrCompareSize, "size", "サイズ" },
    { kStrCompareSizeNamed, "size %s", "サイズ %s" },
    { kStrCompareAgainst, "%s against %s", "%s と %s の比較" },
    { kStrCompareUsage,
        "give two result files or more: ravelin-cli compare A.json B.json [C.json ...] [--reference N] "
        "[--fail-if-slower PCT] [--format text|markdown|csv]",
        "結果ファイルを2つ以上指定してください: ravelin-cli compare A.json B.json [C.json ...] [--reference N] "
        "[--fail-if-slower PCT] [--format text|markdown|csv]" },
    { kStrCompareBadReference, "--reference: '%s' is not a document's number; give 1 to %d",
        "--reference: '%s' は文書の番号ではありません。1 から %d までを指定してください" },
    { kStrCompareBadPercent, "--fail-if-slower: '%s' is not a percentage; give a number from 0",
        "--fail-if-slower: '%s' は百分率ではありません。0 以上の数を指定してください" },
    { kStrCompareBadFormat, "--format: '%s' is not a format; give text, markdown or csv",
        "--format: '%s' は出力形式ではありません。text、markdown、csv のいずれかを指定してください" },
    { kStrCompareSlowdown, "%s is %s slower than %s in %s, significantly and beyond --fail-if-slower %s %%",
        "%s は %s だけ %s より遅くなっています (%s。有意で、--fail-if-slower %s %% を超えています)" },
    { kStrCompareReference, "(the reference)", "(基準)" },
    { kStrCompareNeedsValue, "%s needs a value", "%s には値が必要です" },
    { kStrHelpCompare,
        "compare A.json B.json [C.json ...] (also --compare A B) sets every document beside the reference (the first, "
        "or --reference N): each condition, level and sweep size with its ratio and the change in words; with "
        "three runs or more a side Welch's t-test says whether it is significant (p < 0.05). It exits with 0, with "
        "2 for a file that is not a Ravelin result, and with 4 when --fail-if-slower PCT finds a significant "
        "slowdown beyond PCT percent.",
        "compare A.json B.json [C.json ...] (--compare A B も同じ) は各文書を基準 (最初の文書、または --reference N) "
        "と並べ、条件・レベル・スイープのサイズごとに比と変化を示します。両側に3回以上の実行があればウェルチの "
        "t 検定で有意 (p < 0.05) かどうかを判定します。終了コードは 0、Ravelin の結果でないファイルには 2、 "
        "--fail-if-slower PCT が PCT パーセントを超える有意な低下を見つけたときは 4 です。" },
    { kStrSweepRangeBad, "%s: '%s' is not a range of sizes; give MIN-MAX from 4K, with K, M or G, such as 4K-1G",
        "%s: '%s' はサイズの範囲ではありません。4K 以上の MIN-MAX を K、M、G を付けて 4K-1G のように指定してください" },
    { kStrThreadsBad, "%s: '%s' is not a number of threads; give an integer from 1 to %d",
        "%s: '%s' はスレッド数ではありません。1 から %d までの整数を指定してください" },
    { kStrSweepOptionAlone, "%s shapes the memory sweep; give --sweep too",
        "%s はメモリスイープの設定です。--sweep も指定してください" },
    { kStrSweepRangeTooLarge, "--sweep-range: %s is more than a quarter of this machine's memory (%s)",
        "--sweep-range: %s はこのマシンのメモリの4分の1 (%s) を超えています" },
    { kStrThreadsTooMany, "--threads: %d threads need as many processors, and this process may run on %d",
        "--threads: %d スレッドには同じ数のプロセッサが必要ですが、このプロセスが実行できるのは %d 個です" },
    { kStrHelpSweepRange,
        "with --sweep: the sizes from MIN to MAX (such as 4K-1G; K, M, G) instead of 4 KB to twice the largest "
        "cache; MAX may go past the usual cap of 256 MB up to a quarter of memory",
        "--sweep と共に: 4 KB から最大キャッシュの2倍までの代わりに MIN から MAX までのサイズ (4K-1G など; K, M, G)。"
        "MAX は通常の上限 256 MB を超えてメモリの4分の1まで指定できる" },
    { kStrHelpThreads,
        "with --sweep: measure bandwidth with N threads at once, each on a processor of its own, and report their "
        "sum (latency stays one thread)",
        "--sweep と共に: N 個のスレッドでそれぞれ別のプロセッサ上で同時に帯域幅を計測し、その合計を示す "
        "(レイテンシは1スレッドのまま)" },
    { kStrSweepThreads, "bandwidth of %d threads at once on processors %s, summed",
        "帯域幅は %d スレッド同時 (プロセッサ %s) の合計" },
    { kStrChartSizes, "Sizes (MIN-MAX):", "サイズ (MIN-MAX):" },
    { kStrChartThreads, "Bandwidth threads:", "帯域幅のスレッド数:" },
    { kStrChartSweepAgain, "Sweep again", "再計測" },
    { kStrChartRangeBad, "Sizes: '%s' is not MIN-MAX from 4K, such as 4K-256M",
        "サイズ: '%s' は 4K 以上の MIN-MAX (4K-256M など) ではありません" },
    { kStrChartRangeTooLarge, "Sizes: %s is more than a quarter of this machine's memory (%s)",
        "サイズ: %s はこのマシンのメモリの4分の1 (%s) を超えています" },
    { kStrChartThreadsTooMany, "%d threads need as many processors, and this program may run on %d",
        "%d スレッドには同じ数のプロセッサが必要ですが、このプログラムが実行できるのは %d 個です" },
    { kStrIntegerRange, "Please enter an integer between %d and %d.", "%d から %d までの整数を入力してください。" },
};

std::atomic<bool> s_bLanguageKept { false };
std::atomic<Language> s_keptLanguage { Language::English };
thread_local bool t_bPinned = false;
thread_local Language t_language = Language::English;

bool StartsWithJa(const char* value)
{
    return value[0] == 'j' && value[1] == 'a';
}

} // namespace

Language LanguageFromEnvironment()
{
    // The first variable that is set and not empty decides, as setlocale() would take it.
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = std::getenv(name);
        if (value && *value)
            return StartsWithJa(value) ? Language::Japanese : Language::English;
    }
    return Language::English;
}

Language ProcessLanguage()
{
    if (!s_bLanguageKept.load()) {
        s_keptLanguage.store(LanguageFromEnvironment());
        s_bLanguageKept.store(true);
    }
    return s_keptLanguage.load();
}

void PinThreadLocale()
{
    t_language = ProcessLanguage();
    t_bPinned = true;
}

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
    for (const StringEntry& entry : kStringTable) {
        if (entry.id == id)
            return language == Language::Japanese ? entry.japanese : entry.english;
    }
    return {};
}

std::string FormatString(int id, ...)
{
    const std::string format = LoadString(id);
    va_list args;
    va_start(args, id);
// Clang asks for a literal format even where the arguments come as a list; what checks this one
// is the test of the table's conversions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::string text = FormatTextList(format.c_str(), args);
#pragma GCC diagnostic pop
    va_end(args);
    return text;
}

std::vector<int> StringIds()
{
    std::vector<int> ids;
    for (const StringEntry& entry : kStringTable)
        ids.push_back(entry.id);
    return ids;
}

} // namespace ravelin
