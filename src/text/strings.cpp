/*
 * Keeps texts in English and Japanese under numbers and hands them out in the language in force.
 * LoadString finds a text in the table, and FormatString passes what LoadString found on to
 * FormatTextList with the caller's arguments. The language comes from the environment the first
 * time it is needed and is then kept for the process in two atomics, so later changes to the
 * environment do not alter it. A thread can also pin its own copy, which LoadString prefers to the
 * shared one. A pin lasts until the thread ends, and a new thread starts without one.
 */
#include "text/strings.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>

#include "text/format_text.h"

namespace ravelin {
namespace {

// One row of the table below, filled by position: number, English, Japanese. The two texts have
// the same type, so a row with them swapped still compiles and shows each reader the other
// language. A row needs both, even where they are equal as for kStrAppName: with the last one left
// out, japanese would be null, and LoadString would build a std::string from a null pointer, which
// is undefined.
struct StringEntry {
    // Has to be unique for its text to be reachable: LoadString stops at the first row with the
    // number, so a second row with the same one would never be shown, though StringIds would list
    // the number twice.
    int id;
    // Read for every language but Japanese, so a German locale gets this text too. Line breaks and
    // printf conversions stand in it as they are; LoadString hands them over untouched, and
    // FormatString fills the conversions in.
    const char* english;
    // Must take the same arguments in the same order as the English text, because the conversions
    // are unnumbered. In kStrDocNotACpuCount the limit ends the English sentence and stands in the
    // middle of the Japanese one, yet both take a %s and then a %d. A translation that would swap
    // two arguments has to be worded round it, or a %s would be handed an integer.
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
    { kStrAppVersion, RAVELIN_VERSION, RAVELIN_VERSION },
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
        "選択したファイルはエンコーダライブラリとして使用できません:" },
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
    { kStrLibraryThrew, "The encoder library %s failed with an exception: %s",
        "エンコーダライブラリ %s で例外が発生しました: %s" },
    { kStrRunFailed, "The run failed: %s", "計測に失敗しました: %s" },
    { kStrUnknownException, "an exception of unknown type", "不明な種類の例外" },
    { kStrSystemCheckFailed, "The system check failed: %s", "システムチェックに失敗しました: %s" },
    { kStrSweepFailed, "The memory sweep failed: %s", "メモリスイープに失敗しました: %s" },
    { kStrSweepMeasureAgain, "Measure again", "再計測" },
    { kStrSweepTitleLine, "%s at %.1f MHz, %s", "%s (%.1f MHz)、%s" },
    { kStrSweepWaitForTest, "A test is running; measure again once it has finished.",
        "テスト中です。テストが終わってから再計測してください。" },
    { kStrBoundLibrary, "encoder library %s", "エンコーダライブラリ %s" },
    { kStrBoundForeignLibrary,
        "encoder library %s (found in the working folder; not the lumo.so that comes with Ravelin)",
        "エンコーダライブラリ %s（作業フォルダーにあったもので、Ravelin に付属の lumo.so ではありません）" },
    { kStrVerifyTimedOut, "no output for %d seconds", "%d 秒間出力がありません" },
    { kStrLibraryNotReturning, "the encoder library does not return; press Ctrl-C again to end",
        "エンコーダライブラリが戻りません。終了するにはもう一度 Ctrl-C を押してください" },
    { kStrLibraryNotReturningDialog, "The encoder library does not return from its call.\nClose ends the program.",
        "エンコーダライブラリが呼び出しから戻りません。\n[閉じる] でプログラムを終了します。" },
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
    { kStrPinNotAllowed, "--pin: this process may not run on processors %s (it may run on %s)",
        "--pin: このプロセスはプロセッサ %s では実行できません (実行できるのは %s)" },
    { kStrPinFailed, "--pin: the kernel refused processors %s: %s",
        "--pin: カーネルがプロセッサ %s を拒否しました: %s" },
    { kStrHelpPin,
        "run the whole run on these logical processors only (numbered from 0 as the kernel counts them; a list "
        "such as 0,2,4 or a range such as 0-3); the encoder's threads inherit it",
        "実行全体をこれらの論理プロセッサだけで行う (カーネルの番号で 0 から; 0,2,4 のような一覧か 0-3 "
        "のような範囲)。エンコーダのスレッドもこれを引き継ぐ" },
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
    { kStrChartRangeBad, "Sizes: '%s' is not MIN-MAX from 4K, such as 4K-256M",
        "サイズ: '%s' は 4K 以上の MIN-MAX (4K-256M など) ではありません" },
    { kStrChartRangeTooLarge, "Sizes: %s is more than a quarter of this machine's memory (%s)",
        "サイズ: %s はこのマシンのメモリの4分の1 (%s) を超えています" },
    { kStrChartThreadsTooMany, "%d threads need as many processors, and this program may run on %d",
        "%d スレッドには同じ数のプロセッサが必要ですが、このプログラムが実行できるのは %d 個です" },
    { kStrNoDisplay, "ravelin: no display; set DISPLAY or run ravelin-cli",
        "ravelin: ディスプレイがありません。DISPLAY を設定するか ravelin-cli を使ってください" },
    { kStrHelpUsage,
        "Usage: ravelin-cli [OPTIONS]\n       ravelin-cli compare A.json B.json [C.json ...] [--reference N]\n"
        "                           [--fail-if-slower PCT] [--format text|markdown|csv]",
        "使い方: ravelin-cli [オプション]\n        ravelin-cli compare A.json B.json [C.json ...] [--reference N]\n"
        "                            [--fail-if-slower PCT] [--format text|markdown|csv]" },
    { kStrHelpIntro,
        "Describes this machine, then measures how many times faster than real time the encoder library encodes. The "
        "log goes to standard output, progress to standard error.",
        "このマシンを調べ、エンコーダライブラリが実時間の何倍の速さでエンコードするかを測定します。ログは標準出力へ、進"
        "行状況は標準エラー出力へ出ます。" },
    { kStrHelpCtrlC,
        "Ctrl-C stops after the condition being measured (during the system check: the whole run); a second Ctrl-C "
        "ends at once.",
        "Ctrl-C は測定中の条件が終わったところで止めます (システムチェック中なら実行全体を止めます)。2 回目の Ctrl-C "
        "ですぐに終了します。" },
    { kStrHelpExitStatus,
        "Exit status: 0 after a run, or after --report (which needs no encoder library); 1 when no encoder library "
        "could be bound for a run; 2 for invalid options; 3 when the log could not be written to standard output; 4 "
        "when compare --fail-if-slower found a significant slowdown; 5 when the encoder library failed the run; 6 when "
        "a sweep measured nothing; 129 or 143 after SIGHUP or SIGTERM; 130 when a second Ctrl-C ended the run.",
        "終了ステータス: 実行の後と --report (エンコーダライブラリは不要) の後は "
        "0、実行に使うエンコーダライブラリを読み込めなかったときは 1、オプションが正しくないときは "
        "2、ログを標準出力に書けなかったときは 3、compare --fail-if-slower が有意な低下を見つけたときは 4、"
        "エンコーダライブラリが実行に失敗したときは 5、スイープで何も測れなかったときは 6、SIGHUP や SIGTERM "
        "で終了したときは 129 か 143、2 回目の "
        "Ctrl-C で終了したときは 130。" },
    { kStrHelpAll,
        "measure every condition the library supports (Test ALL): 2 x processors x unit combinations (lumo.so: MMX, "
        "SSE, SSE2, 4 combinations; lumo-lame.so offers no unit: one combination)",
        "ライブラリが対応するすべての条件を測定する (全条件): 2 x プロセッサ数 x ユニットの組み合わせ (lumo.so "
        "は MMX, SSE, SSE2 で 4 つ、lumo-lame.so はユニットを提供しないので 1 つ)" },
    { kStrHelpUnits,
        "units for one condition: mmx, sse, sse2, 3dnow, e3dnow (comma-separated) or none; default: every unit the "
        "library offers (lumo.so: mmx, sse, sse2; lumo-lame.so: none)",
        "1 つの条件で使うユニット: mmx, sse, sse2, 3dnow, e3dnow (コンマ区切り) または "
        "none。既定はライブラリが提供するすべてのユニット (lumo.so: mmx, sse, sse2、lumo-lame.so: none)" },
    { kStrHelpPsy, "psycho-acoustic model on", "心理音響モデルを使う" },
    { kStrHelpCpus,
        "processors the encoder may use, 1 to the system's count (default all); a list (1,2,4,8) or range (1-16) "
        "measures each count and prints the scaling",
        "エンコーダが使うプロセッサ数。1 からシステムの数まで (既定はすべて)。一覧 (1,2,4,8) か範囲 (1-16) "
        "なら数ごとに測定してスケーリングを表示する" },
    { kStrHelpRepeat,
        "measure each condition K times (default 1); the log shows the median, standard error the minimum, median, "
        "maximum and spread",
        "各条件を K 回測定する (既定 1)。ログには中央値、標準エラー出力には最小値、中央値、最大値とばらつきを出す" },
    { kStrHelpJson,
        "write the run, or the --sweep, as a JSON result document (- for standard output; the log then goes to "
        "standard error)",
        "実行結果または --sweep を JSON の結果文書として書く (- なら標準出力。そのときログは標準エラー出力へ)" },
    { kStrHelpLoop, "endurance run until Ctrl-C, then verify the output",
        "Ctrl-C まで耐久測定し、その後で出力を検証する" },
    { kStrHelpLibrary, "bind this encoder library instead of the one found at start-up",
        "起動時に見つかったものの代わりにこのエンコーダライブラリを読み込む" },
    { kStrHelpTimerMethod, "timer method: 0 performance counter, 1 multimedia timer, 2 tick count, 3 process clock",
        "タイマー方式: 0 パフォーマンスカウンタ、1 マルチメディアタイマー、2 ティックカウント、3 プロセスクロック" },
    { kStrHelpReport, "print the system report only", "システム情報だけを表示する" },
    { kStrHelpNoSystemCheck,
        "identify the processor, but measure neither its clock nor the caches and memory (the report then shows no "
        "clock and no cache or memory figures)",
        "プロセッサを識別するだけで、クロックもキャッシュとメモリも測定しない "
        "(システム情報にはクロックとキャッシュ・メモリの値が出ない)" },
    { kStrHelpCpuidDump,
        "identify the processor of a recorded 'cpuid -1 -r' dump and print its lines of the report, measuring nothing",
        "記録された 'cpuid -1 -r' のダンプのプロセッサを識別してシステム情報の行を表示する。何も測定しない" },
    { kStrHelpSweep,
        "measure latency and read bandwidth from 4 KB to twice the largest cache, four sizes per octave, and print "
        "them as a table instead of benchmarking (needs no encoder library)",
        "4 KB から最大のキャッシュの 2 倍まで、オクターブあたり 4 "
        "サイズでレイテンシと読み出し帯域を測定し、ベンチマークの代わりに表で表示する (エンコーダライブラリは不要)" },
    { kStrHelpCsv, "with --sweep: also write the points to FILE", "--sweep と一緒に: 測定点を FILE にも書く" },
    { kStrHelpQuiet, "show no progress", "進行状況を表示しない" },
    { kStrHelpProgress, "show progress also when standard error is not a terminal, one line per step",
        "標準エラー出力が端末でなくても進行状況を 1 ステップ 1 行で表示する" },
    { kStrHelpHelp, "show this text", "この説明を表示する" },
    { kStrHelpVersion, "show the version", "バージョンを表示する" },
    { kStrOptNeedsFile, "%s needs a file path", "%s にはファイルパスが必要です" },
    { kStrOptBadUnits,
        "%s: '%s' is not a list of units; valid units are mmx, sse, sse2, 3dnow, e3dnow (comma-separated), or none",
        "%s: '%s' はユニットの一覧ではありません。使えるユニットは mmx, sse, sse2, 3dnow, e3dnow (コンマ区切り) または "
        "none です" },
    { kStrOptBadCount, "%s: '%s' is not a processor count; give an integer from 1",
        "%s: '%s' はプロセッサ数ではありません。1 以上の整数を指定してください" },
    { kStrOptBadCountList,
        "%s: '%s' is not a list of processor counts; give integers from 1 as a list such as 1,2,4,8 or a range such as "
        "1-16, each count once",
        "%s: '%s' はプロセッサ数の一覧ではありません。1 以上の整数を 1,2,4,8 のような一覧か 1-16 "
        "のような範囲で、どの数も 1 回だけ指定してください" },
    { kStrOptBadRepeat, "%s: '%s' is not a number of runs; give an integer from 1 to %d",
        "%s: '%s' は回数ではありません。1 から %d までの整数を指定してください" },
    { kStrOptBadTimer, "%s: '%s' is not a method; valid methods are 0 to 3",
        "%s: '%s' はタイマー方式ではありません。使える方式は 0 から 3 です" },
    { kStrOptUnexpected, "unexpected argument '%s'", "余分な引数 '%s' があります" },
    { kStrOptUnknown, "unknown option '%s'", "'%s' というオプションはありません" },
    { kStrOptNoValue, "%s takes no value", "%s は値をとりません" },
    { kStrOptNeedsValue, "%s needs a value", "%s には値が必要です" },
    { kStrOptCpuidDumpAlone,
        "--cpuid-dump identifies a recorded processor and measures nothing; it takes no other option",
        "--cpuid-dump は記録されたプロセッサを識別するだけで何も測定しません。ほかのオプションとは一緒に使えません" },
    { kStrOptReportWith, "--report prints the report only; it cannot be combined with %s",
        "--report はシステム情報だけを表示します。%s とは一緒に使えません" },
    { kStrOptLoopRepeat, "--loop runs until Ctrl-C; it cannot be combined with --repeat",
        "--loop は Ctrl-C まで続けます。--repeat とは一緒に使えません" },
    { kStrOptCsvNeedsSweep, "--csv writes the points of --sweep; give --sweep too",
        "--csv は --sweep の測定点を書きます。--sweep も指定してください" },
    { kStrOptSweepWith, "--sweep measures the memory hierarchy only; it cannot be combined with %s",
        "--sweep はメモリ階層だけを測定します。%s とは一緒に使えません" },
    { kStrOptAllWith, "--all measures every combination; it cannot be combined with %s",
        "--all はすべての組み合わせを測定します。%s とは一緒に使えません" },
    { kStrOptTryHelp, "Try 'ravelin-cli --help'.", "使い方は 'ravelin-cli --help' で表示できます。" },
    { kStrOptJsonCannotWrite, "--json: cannot write '%s' (%s)", "--json: '%s' に書き込めません (%s)" },
    { kStrCliCannotWriteLog, "cannot write the log to standard output: %s", "ログを標準出力に書き込めません: %s" },
    { kStrCliClockLoop, "measuring the core clock with the instruction loop",
        "命令ループでコアクロックを測定しています" },
    { kStrCliCannotBind, "cannot bind the encoder library %s", "エンコーダライブラリ %s を読み込めません" },
    { kStrCliStoppedInCheck, "stopped during the system check; no condition was measured",
        "システムチェック中に止めました。条件は 1 つも測定していません" },
    { kStrCliStopping, "stopping after this condition (Ctrl-C again ends at once)",
        "この条件の後で止めます (もう一度 Ctrl-C を押すとすぐに終了)" },
    { kStrCliCpusBeyond, "--cpus: %d is beyond the processors this process may run on; give counts from 1 to %d",
        "--cpus: %d はこのプロセスが使えるプロセッサ数を超えています。1 から %d までの数を指定してください" },
    { kStrCliUnitsNotOffered, "--units: the library does not offer %s; it offers %s",
        "--units: ライブラリは %s を提供していません。提供しているのは %s です" },
    { kStrSearchBound, "bound", "読み込みました" },
    { kStrSearchNotInPath, "not found in the loader's search path", "ローダーの検索パスにありません" },
    { kStrSearchNoFile, "no such file", "ファイルがありません" },
    { kStrSearchNotLibrary, "not a shared library", "共有ライブラリではありません" },
    { kStrSearchNotLibraryWhy, "not a shared library (%s)", "共有ライブラリではありません (%s)" },
    { kStrSearchMissing, "a required function is missing: %s", "必要な関数がありません: %s" },
    { kStrSearchInitRefused, "initialisation refused (MPGE_initializeWork returned an error)",
        "初期化を拒否されました (MPGE_initializeWork がエラーを返しました)" },
    { kStrSearchHead, "looked for an encoder library in this order:", "エンコーダライブラリを次の順に探しました:" },
    { kStrSearchNameIt, "name the library file with --library PATH",
        "ライブラリのファイルを --library PATH で指定してください" },
    { kStrSearchInstpathUnset, "INSTPATH in %s: not set", "%s の INSTPATH: 設定されていません" },
    { kStrSearchBesideProgram, " (installed with the program)", " (プログラムと一緒にインストールされたもの)" },
    { kStrSearchInstpathNoHome,
        "INSTPATH in $XDG_CONFIG_HOME/%s or $HOME/.config/%s: not looked for, as neither XDG_CONFIG_HOME nor HOME is "
        "set",
        "$XDG_CONFIG_HOME/%s または $HOME/.config/%s の INSTPATH: XDG_CONFIG_HOME も HOME "
        "も設定されていないので探していません" },
    { kStrSearchInstpathTooLong, "INSTPATH in %s: too long (%d bytes; at most %d)",
        "%s の INSTPATH: 長すぎます (%d バイト。最大 %d)" },
    { kStrSearchInstpathNotText, "INSTPATH in %s: not a plain text", "%s の INSTPATH: プレーンテキストではありません" },
    { kStrGuiHelp,
        "Usage: ravelin [OPTIONS]\n"
        "Describes this machine, then measures how many times faster than real time\n"
        "an MP3 encoder library encodes, in a dialog window. Hold Shift while it\n"
        "starts to choose the timer method. ravelin-cli does the same on a terminal.\n"
        "\n"
        "  -h, --help     show this text\n"
        "  -V, --version  show the version\n"
        "\n"
        "Qt's own options, such as -platform or -style, are accepted as well.\n",
        "使い方: ravelin [オプション]\n"
        "このマシンを調べ、MP3 エンコーダライブラリが実時間の何倍の速さでエンコード\n"
        "するかをダイアログウィンドウで測定します。起動中に Shift キーを押したままに\n"
        "するとタイマー方式を選べます。ravelin-cli は同じことを端末で行います。\n"
        "\n"
        "  -h, --help     この説明を表示する\n"
        "  -V, --version  バージョンを表示する\n"
        "\n"
        "-platform や -style など Qt 自身のオプションも使えます。\n" },
    { kStrRepeatTitle, "%d runs of each condition; the log shows the median",
        "各条件を %d 回測定しました。ログには中央値を示します" },
    { kStrRepeatTitleIncomplete,
        "%d runs of each condition were asked, not all complete; the figures and the log's median are of the complete "
        "runs",
        "各条件 %d 回の測定を指定しましたが、すべては終わっていません。値とログの中央値は終わった回のものです" },
    { kStrRepeatColumnCondition, "condition", "条件" },
    { kStrRepeatColumnMinimum, "minimum", "最小" },
    { kStrRepeatColumnMedian, "median", "中央値" },
    { kStrRepeatColumnMaximum, "maximum", "最大" },
    { kStrRepeatColumnSpread, "spread", "ばらつき" },
    { kStrRepeatColumnRuns, "runs", "回数" },
    { kStrRepeatStopped, "%d stopped", "%d 回中止" },
    { kStrRepeatRefused, "%d refused by the library", "%d 回ライブラリが拒否" },
    { kStrScalingTitleOne, "scaling: speed-up over 1 processor, efficiency = speed-up / processors",
        "スケーリング: 1 プロセッサに対する速度向上、効率 = 速度向上 / プロセッサ数" },
    { kStrScalingTitle, "scaling: speed-up over %d processors, efficiency = speed-up / (processors / %d)",
        "スケーリング: %d プロセッサに対する速度向上、効率 = 速度向上 / (プロセッサ数 / %d)" },
    { kStrScalingColumnProcessors, "processors", "プロセッサ数" },
    { kStrScalingColumnSpeed, "speed", "速度" },
    { kStrScalingColumnSpeedUp, "speed-up", "速度向上" },
    { kStrScalingColumnEfficiency, "efficiency", "効率" },
    { kStrRepeatCaption, "run %d / %d", "%d / %d 回目" },
    { kStrNoiseWarning, "warning: the figures are noisy: ", "警告: 測定値のばらつきが大きい: " },
    { kStrNoiseSpread, "the spread of %d of %d conditions exceeds %.0f %% (largest %.1f %%)",
        "%d / %d 条件のばらつきが %.0f %% を超えています (最大 %.1f %%)" },
    { kStrNoiseLoad, "the load average at the start was %.2f, above a quarter of the %d processors",
        "開始時のロードアベレージが %.2f で、プロセッサ %d 個の 4 分の 1 を超えています" },
    { kStrSweepNoCache, "none", "なし" },
    { kStrSweepLatencyTsc, "latency by time-stamp counter at %.1f MHz",
        "レイテンシはタイムスタンプカウンタ (%.1f MHz) で測定" },
    { kStrSweepLatencyTimer, "latency by timer method %d at %.1f MHz",
        "レイテンシはタイマー方式 %d (%.1f MHz) で測定" },
    { kStrSweepBandwidthTimer, "bandwidth by timer method %d (%s)", "帯域はタイマー方式 %d (%s) で測定" },
    { kStrSweepNoSize, "no size within the cap", "上限内のサイズがありません" },
    { kStrSweepSizes, "%d sizes from %s to %s", "%d サイズ (%s から %s まで)" },
    { kStrSweepBuild, "%s build", "%s ビルド" },
    { kStrSweepColumnSize, "size", "サイズ" },
    { kStrSweepColumnClk, "latency clk", "レイテンシ clk" },
    { kStrSweepColumnNs, "latency ns", "レイテンシ ns" },
    { kStrSweepColumnBandwidth, "bandwidth MiB/s", "帯域 MiB/s" },
    { kStrCannotWriteFile, "cannot write %s (%s)", "%s に書き込めません (%s)" },
    { kStrSweepSameFile, "--csv and --json name the same file %s", "--csv と --json が同じファイル %s を指しています" },
    { kStrDocMemberMissing, "%s is missing", "%s がありません" },
    { kStrDocNotANumber, "%s is not a number", "%s が数値ではありません" },
    { kStrDocNotAFigure, "%s is %s, not a figure from 0 to %s", "%s が %s で、0 から %s までの値ではありません" },
    { kStrDocNotAText, "%s is not a text", "%s が文字列ではありません" },
    { kStrDocNotAFlag, "%s is not true or false", "%s が true でも false でもありません" },
    { kStrDocNotAList, "%s is not a list", "%s が配列ではありません" },
    { kStrDocNotACpuCount, "%s is not a processor count (1 to %d)",
        "%s が 1 から %d までのプロセッサ数ではありません" },
    { kStrDocMedianOutside, "%smedian_x is not between minimum_x and maximum_x",
        "%smedian_x が minimum_x と maximum_x の間にありません" },
    { kStrDocNoFormat, "not a Ravelin result (no \"format\": \"%s\")",
        "Ravelin の結果ではありません (\"format\": \"%s\" がありません)" },
    { kStrDocNewerVersion, "format version %s is newer than this program reads (%d)",
        "形式のバージョン %s は、このプログラムが読めるもの (%d) より新しいものです" },
    { kStrDocNotAVersion, "format_version %s is not a version", "format_version %s はバージョンではありません" },
    { kStrDocNotASize, "%s is not a size in KB (%d to %d)", "%s が %d から %d までの KB 単位の大きさではありません" },
    { kStrDocTooLarge, "larger than a result document can be (%d MB)", "結果の文書としては大きすぎます (%d MB まで)" },
    { kStrDocNotJson, "not a Ravelin result (not JSON)", "Ravelin の結果ではありません (JSON ではありません)" },
    { kStrDocTooManyValues, "not a Ravelin result (more than %d values)",
        "Ravelin の結果ではありません (値が %d 個を超えています)" },
    { kStrDocTooDeep, "not a Ravelin result (nested deeper than %d)",
        "Ravelin の結果ではありません (入れ子が %d 段より深くなっています)" },
    { kStrCompareNoMemory, "not enough memory to compare the files", "ファイルを比べるためのメモリが足りません" },
    { kStrCompareCannotRead, "%s: cannot read (%s)", "%s: 読めません (%s)" },
    { kStrCompareNotARegularFile, "%s: not a regular file", "%s: 通常のファイルではありません" },
    { kStrCompareTooLarge, "%s: larger than a result document can be (%d MB)",
        "%s: 結果の文書としては大きすぎます (%d MB まで)" },
    { kStrSweepNothingMeasured, "no size could be measured (no memory for the probes' buffers?)",
        "どの大きさも測れませんでした (測定用のバッファに使うメモリがないのかもしれません)" },
    { kStrCrashSegv, "SIGSEGV (segmentation fault)", "SIGSEGV (セグメンテーション違反)" },
    { kStrCrashBus, "SIGBUS (bus error)", "SIGBUS (バスエラー)" },
    { kStrCrashIll, "SIGILL (illegal instruction)", "SIGILL (不正な命令)" },
    { kStrCrashFpe, "SIGFPE (arithmetic exception)", "SIGFPE (演算例外)" },
    { kStrCrashAbrt, "SIGABRT (abort)", "SIGABRT (異常終了)" },
    { kStrCrashWhileUsing, "%s while using the encoder library %s", "%s (エンコーダライブラリ %s の使用中に発生)" },
    { kStrCrashExitInCall, "the encoder library %s ended the program with exit(%d) during one of its calls",
        "エンコーダライブラリ %s が呼び出しの中で exit(%d) によりプログラムを終了しました" },
    { kStrCheckLevelNotMeasured,
        "%s (%s) could not be measured: its buffer could not be allocated or the probes failed",
        "%s (%s) を測れませんでした: バッファを確保できなかったか、測定に失敗しました" },
    { kStrIntegerRange, "Please enter an integer between %d and %d.", "%d から %d までの整数を入力してください。" },
};

// Tells whether s_keptLanguage holds a decision yet, which the language alone cannot show: English
// there could be chosen or merely initial. The flag goes from false to true and nothing here sets
// it back, so once it is set ProcessLanguage no longer reads the environment.
std::atomic<bool> s_bLanguageKept { false };
// Counts only once s_bLanguageKept reads true; until then the English here says nothing about the
// environment. Writers store it before the flag, and with the default sequentially consistent
// order a thread that sees the flag set also sees a language stored before it.
std::atomic<Language> s_keptLanguage { Language::English };
// Each thread has its own, false at the start, so a pin made in one thread is not inherited by the
// threads it starts. PinThreadLocale and SetProcessLanguageForTesting set it and nothing clears
// it. It needs no atomic, as each thread reads and writes only its own copy.
thread_local bool t_bPinned = false;
// Has a meaning only while t_bPinned is true. As it is a copy, a change of s_keptLanguage made by
// another thread does not reach a thread that has pinned its language.
thread_local Language t_language = Language::English;

// Judges a locale name by its first two bytes: "ja", "ja_JP.UTF-8" and "japanese" pass,
// "en_US.UTF-8" and "C" do not. Case counts, so "JA" does not pass either. The value must not be
// null; LanguageFromEnvironment checks that before it calls.
bool StartsWithJa(const char* value)
{
    // The order of the two tests matters for short values. The second byte is read only when the
    // first is 'j', so an empty text fails on its terminating null and nothing past it is read,
    // while "j" alone meets the null in the second test and fails there.
    return value[0] == 'j' && value[1] == 'a';
}

} // namespace

// Goes by the environment at the moment of the call and keeps nothing; ProcessLanguage is what
// remembers the answer. With LC_ALL unset, LC_MESSAGES=ja_JP.UTF-8 and LANG=en_US.UTF-8 the answer
// is Japanese, since LC_MESSAGES is asked before LANG. With LC_ALL=C in addition it is English,
// whatever the other two say. The variable LANGUAGE, which gettext knows, is not consulted.
Language LanguageFromEnvironment()
{
    // The first variable that is set and not empty decides, as setlocale() would take it.
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        // The pointer leads into the environment, and a later setenv() or putenv() may invalidate
        // it. It is therefore used at once and not kept; only the Language made from it leaves the
        // function.
        const char* value = std::getenv(name);
        // Null means unset and a leading null byte means empty; both move on to the next variable.
        // Any other value ends the search, even one in neither language: LC_ALL=de_DE.UTF-8 gives
        // English, and a Japanese LANG behind it is not reached.
        if (value && *value)
            return StartsWithJa(value) ? Language::Japanese : Language::English;
    }
    // Reached when all three variables are unset or empty. The result is the same as for a
    // variable that names the C locale.
    return Language::English;
}

// Decides on the first call and repeats that answer for the life of the process, unless
// SetProcessLanguageForTesting replaces it. No setup call is needed, as whichever caller comes
// first triggers the reading. Take a process started with only LANG=ja_JP.UTF-8 set: if it changes
// LANG to C after the first call it still gets Japanese, but if it does so before that call it
// gets English.
Language ProcessLanguage()
{
    // Checking and storing are not one step, so two threads can both find the flag false on their
    // first calls and both read the environment. As long as the environment stays the same they
    // store the same language, and the second store changes nothing.
    if (!s_bLanguageKept.load()) {
        // The language goes in before the flag. The other way round, another thread could see the
        // flag set and return the initial English while a Japanese environment is still being
        // read.
        s_keptLanguage.store(LanguageFromEnvironment());
        // From here on a call skips the environment and costs two atomic loads.
        s_bLanguageKept.store(true);
    }
    // Loads the kept value instead of returning the one just read, so the caller gets what the
    // process goes by even where another thread has stored a language in between.
    return s_keptLanguage.load();
}

// Gives the calling thread its own copy of the process language, after which its LoadString calls
// touch neither the atomics nor the environment. Only the language of the texts is concerned; no C
// locale is changed here. It has to be called in the thread it is meant for, as one thread cannot
// pin another. Calling it again takes the process language anew, which is how a pinned thread can
// follow a change made elsewhere.
void PinThreadLocale()
{
    // If nobody has asked for the language before, this call also settles it for the whole
    // process, because ProcessLanguage keeps its first answer.
    t_language = ProcessLanguage();
    // Without the flag the copy would be ignored, and LoadString would go on asking
    // ProcessLanguage.
    t_bPinned = true;
}

// Replaces the language for the process and for the calling thread, whether or not one was decided
// before. Other threads that have pinned theirs keep it; those without a pin use the new one from
// their next lookup. Nothing here undoes the call, so a test that wants the environment's choice
// back has to pass in the result of LanguageFromEnvironment.
void SetProcessLanguageForTesting(Language language)
{
    // Same order as in ProcessLanguage: a thread that finds the flag set has to find this language
    // and not the initial one.
    s_keptLanguage.store(language);
    // Keeps later ProcessLanguage calls from reading the environment and storing its language over
    // the one given here.
    s_bLanguageKept.store(true);
    // The calling thread may be pinned already. LoadString would then go on using the old copy
    // although the value for the process has changed.
    t_language = language;
    // Leaves the calling thread pinned even if it was not before, so a later call of this function
    // in another thread does not change the texts read here.
    t_bPinned = true;
}

// Returns the text as a new string, with conversions such as %s and %% still in place. This is the
// way to read texts that hold a bare percent sign, such as kStrStatsConfidence with "95 %
// confidence interval": FormatString would take the "% c" in it for a conversion and look for an
// argument. An unknown number gives an empty string and no error, so a forgotten row shows up as a
// blank text.
std::string LoadString(int id)
{
    // Settled once, before the search. The conditional operator evaluates only the side it
    // chooses, so a pinned thread does not call ProcessLanguage and cannot end up in getenv() from
    // here.
    const Language language = t_bPinned ? t_language : ProcessLanguage();
    // Goes through the rows one by one, so they may stand in any order and the cost grows with a
    // row's place in the table. A binary search would need the rows sorted by number, which
    // nothing here enforces.
    for (const StringEntry& entry : kStringTable) {
        // The first match ends the search. The choice below falls on English for anything but
        // Language::Japanese, so a further Language value would show English texts until it had a
        // field in StringEntry and a case of its own here.
        if (entry.id == id)
            return language == Language::Japanese ? entry.japanese : entry.english;
    }
    // FormatString carries this on: an empty format has length 0, and FormatTextList writes only
    // for a length above 0, so an unknown number gives an empty text there too, whatever the
    // arguments are.
    return {};
}

// Fills in the text that LoadString picks. For kStrSweepDone and 12, "Done: %d sizes measured"
// becomes "Done: 12 sizes measured"; for kStrCompareFaster and "3.2" the English result is "3.2 %
// faster", as %% shrinks to one sign. The compiler cannot compare the arguments with a format
// found at run time, so the caller has to match their number and types: a %s needs a const char*,
// not a std::string, and a float arrives as the double that %.1f expects.
std::string FormatString(int id, ...)
{
    // Kept in a variable because the pointer from c_str() leads into it and has to stay valid
    // until FormatTextList is done.
    const std::string format = LoadString(id);
    va_list args;
    // Names the last parameter before the ellipsis. Its type has to be one that the default
    // argument promotions leave alone, as int is; with a char, a short or a reference there,
    // va_start would be undefined.
    va_start(args, id);
// Clang asks for a literal format even where the arguments come as a list; what checks this one
// is the test of the table's conversions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::string text = FormatTextList(format.c_str(), args);
#pragma GCC diagnostic pop
    // Pairs with the va_start above, as the language requires within the same function.
    // FormatTextList ends only the copy it makes and leaves args to its caller; by now args has
    // been read and may not be used again without a new va_start.
    va_end(args);
    return text;
}

// Gives other code the numbers in table order, since the table itself is visible only in this
// source file. Together with LoadString and SetProcessLanguageForTesting it lets a check visit
// each text in both languages, for instance to compare their conversions. The vector is built anew
// on each call and belongs to the caller.
std::vector<int> StringIds()
{
    std::vector<int> ids;
    // Adds one number per row without sorting or dropping repeats, so a number given to two rows
    // appears twice and a caller can detect it.
    for (const StringEntry& entry : kStringTable)
        ids.push_back(entry.id);
    return ids;
}

} // namespace ravelin
