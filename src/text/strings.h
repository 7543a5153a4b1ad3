#pragma once
#include <string>
#include <vector>

namespace ravelin {

enum class Language { English, Japanese };

// The numbered texts. Each name keeps the number its text has always had.
enum StringId : int {
    kStrAboutMenu = 101, // the context menu entry of the about box
    kStrNoLibrary = 102, // start-up message when no encoder library can be bound
    kStrSelectLibrary = 103, // title of the library file dialog
    kStrTest = 104,
    kStrTestAll = 105,
    kStrLoopTest = 106,
    kStrStop = 108,
    kStrWait = 109,
    kStrUnit = 110,
    kStrPsy = 111,
    kStrResult = 112,
    kStrYes = 114,
    kStrNo = 115,
    kStrSeconds = 116,
    kStrSpeedUnit = 117, // after the speed figure
    kStrSpeedPrefix = 118, // before the speed figure
    kStrInitializeFailed = 119,
    kStrDurationPrefix = 120, // before the measured duration
    kStrAppName = 121,
    kStrAppVersion = 122,
    kStrAuthor = 123,
    kStrCopyright = 124,
    kStrDay = 125,
    kStrHour = 126,
    kStrMinute = 127,
    kStrVerify = 128,
    kStrVerifyNoError = 129,
    kStrNoSseSupport = 130,
    kStrCpuClock = 131,
    kStrNotFound = 133,
    kStrL1Cache = 134,
    kStrL2Cache = 135,
    kStrL3Cache = 136,
    kStrMemory = 137,
    kStrVerifyError = 138,
    // Why "Change" could not bind the chosen file, and what is bound afterwards.
    kStrLibraryRefused = 140,
    kStrRefusedNoSuchFile = 141,
    kStrRefusedNotALibrary = 142,
    kStrRefusedMissingFunction = 143,
    kStrRefusedInitialisation = 144,
    kStrPreviousLibraryKept = 145,
    kStrNoLibraryBound = 146,
    kStrBackgroundHint = 147, // tooltip of the main dialog's background: the context menu and F1
    kStrLibraryFilter = 150, // the file type of the library file dialog, with its "(*.so)" pattern
    kStrSystemCheckStopped = 151, // tooltip line of the clock field after Stop in the system check
    // The memory chart and the console's memory sweep.
    kStrMemoryChartMenu = 200, // the context menu entry of the memory chart
    kStrMemoryChartTitle = 201,
    kStrSweepSizeAxis = 202,
    kStrSweepLatencyAxis = 203,
    kStrSweepBandwidthAxis = 204,
    kStrSweepLatencySeries = 205,
    kStrSweepBandwidthSeries = 206,
    kStrSweepMeasuring = 207, // "%s" the size, then "%d" the size's number and "%d" the count
    kStrSweepDone = 208, // "%d" the number of sizes measured
    kStrSweepStopped = 209, // "%d" sizes measured, "%d" sizes planned
    kStrSweepSavePng = 210,
    kStrSweepSaveCsv = 211,
    kStrSweepClose = 212,
    kStrSweepSaveFailed = 213, // "%s" the file
    // Failures a run ends with, shown in the log and on standard error.
    kStrLibraryThrew = 300, // "%s" the library, "%s" what it threw
    kStrRunFailed = 301, // "%s" what was thrown
    kStrUnknownException = 302, // what an exception of no known type says
    kStrSystemCheckFailed = 303, // "%s" what was thrown
    kStrSweepFailed = 304, // "%s" what was thrown
    kStrSweepMeasureAgain = 220,
    kStrSweepTitleLine = 221, // the saved chart's title: "%s" the processor, "%.1f" its clock, "%s" the date
    kStrSweepWaitForTest = 222, // tooltip of "Measure again" while a test runs
    // Which encoder library is bound ("%s" its full path) and what a library that does not
    // return from a call leaves the user.
    kStrBoundLibrary = 350,
    kStrBoundForeignLibrary = 351, // found in the working folder and not the program's own
    kStrVerifyTimedOut = 352, // "%d" the seconds without output
    kStrLibraryNotReturning = 353, // the console's line after a stop request
    kStrLibraryNotReturningDialog = 354, // the dialog's message; Close then ends the program
    // The console's uncertainty table after a run of three samples or more.
    kStrStatsTitle = 400,
    kStrStatsCondition = 401,
    kStrStatsMean = 402,
    kStrStatsConfidence = 403,
    kStrStatsDeviation = 404,
    kStrStatsOutliers = 405,
    kStrStatsNone = 406,
    kStrProgressTimeLeft = 410, // "%s" the time the run still needs, e.g. "1:05"
    // --pin and the processors a run may use.
    kStrRunningOnProcessors = 420, // "%s" the processors, "%d" how many, "%d" how many are online
    kStrPinBadList = 421, // "%s" the option, "%s" its value
    kStrPinNotAllowed = 422, // "%s" the processors refused, "%s" the processors allowed
    kStrPinFailed = 423, // "%s" the processors, "%s" the kernel's reason
    kStrHelpPin = 424,
    // compare: its tables and words.
    kStrCompareMedian = 450, // "%s" the document's letter
    kStrCompareChange = 451,
    kStrCompareVerdict = 452,
    kStrCompareFaster = 453, // "%s" the change in percent, e.g. "12.3"
    kStrCompareSlower = 454,
    kStrCompareNoChange = 455,
    kStrCompareSignificant = 456, // "%s" the p-value, e.g. "= 0.003" or "< 0.001"
    kStrCompareNotSignificant = 457,
    kStrCompareWithinNoise = 458,
    kStrCompareOutsideNoise = 459,
    kStrCompareNoiseNote = 460,
    kStrCompareLevel = 461,
    kStrCompareMeasure = 462,
    kStrCompareLatency = 463,
    kStrCompareBandwidth = 464,
    kStrCompareOnlyIn = 465, // "%s" the document's letter, "%s" what it holds
    kStrCompareLevelNamed = 466, // "%s" the level
    kStrCompareSize = 467,
    kStrCompareSizeNamed = 468, // "%s" the size
    kStrCompareAgainst = 469, // "%s" the document's letter, "%s" the reference's letter
    kStrCompareUsage = 470,
    kStrCompareBadReference = 471, // "%s" the value, "%d" the number of documents
    kStrCompareBadPercent = 472, // "%s" the value
    kStrCompareBadFormat = 473, // "%s" the value
    kStrCompareSlowdown = 474, // "%s" document, "%s" change, "%s" reference, "%s" condition, "%s" the limit
    kStrCompareReference = 475, // after the reference's line
    kStrCompareNeedsValue = 476, // "%s" the option
    kStrHelpCompare = 477, // the paragraph of --help on compare
    // --sweep-range and --threads.
    kStrSweepRangeBad = 430, // "%s" the option, "%s" its value
    kStrThreadsBad = 431, // "%s" the option, "%s" its value, "%d" the most
    kStrSweepOptionAlone = 432, // "%s" the option
    kStrSweepRangeTooLarge = 433, // "%s" the largest size asked for, "%s" a quarter of the memory
    kStrThreadsTooMany = 434, // "%d" threads asked for, "%d" processors allowed
    kStrHelpSweepRange = 435,
    kStrHelpThreads = 436,
    kStrSweepThreads = 437, // "%d" threads, "%s" the processors
    // The memory chart's sizes and threads.
    kStrChartSizes = 438,
    kStrChartThreads = 439,
    kStrChartRangeBad = 441, // "%s" the text
    kStrChartRangeTooLarge = 442, // "%s" the largest size asked for, "%s" a quarter of the memory
    kStrChartThreadsTooMany = 443, // "%d" threads asked for, "%d" processors allowed
    // Texts of both programs' console output, from 1000.
    kStrNoDisplay = 1000, // the dialog program started without a display
    kStrHelpUsage = 1001,
    kStrHelpIntro = 1002,
    kStrHelpCtrlC = 1004,
    kStrHelpExitStatus = 1005,
    kStrHelpAll = 1010,
    kStrHelpUnits = 1011,
    kStrHelpPsy = 1012,
    kStrHelpCpus = 1013,
    kStrHelpRepeat = 1014,
    kStrHelpJson = 1015,
    kStrHelpLoop = 1016,
    kStrHelpLibrary = 1017,
    kStrHelpTimerMethod = 1018,
    kStrHelpReport = 1019,
    kStrHelpNoSystemCheck = 1020,
    kStrHelpCpuidDump = 1021,
    kStrHelpSweep = 1022,
    kStrHelpCsv = 1023,
    kStrHelpQuiet = 1024,
    kStrHelpProgress = 1025,
    kStrHelpHelp = 1026,
    kStrHelpVersion = 1027,
    kStrOptNeedsFile = 1040, // "%s" the option
    kStrOptBadUnits = 1041, // "%s" the option, "%s" its value
    kStrOptBadCount = 1042,
    kStrOptBadCountList = 1043,
    kStrOptBadRepeat = 1044,
    kStrOptBadTimer = 1045,
    kStrOptUnexpected = 1046,
    kStrOptUnknown = 1047,
    kStrOptNoValue = 1048,
    kStrOptNeedsValue = 1049,
    kStrOptCpuidDumpAlone = 1050,
    kStrOptReportWith = 1051, // "%s" the other option
    kStrOptLoopRepeat = 1052,
    kStrOptCsvNeedsSweep = 1053,
    kStrOptSweepWith = 1054, // "%s" the other option
    kStrOptAllWith = 1055, // "%s" the other option
    kStrOptTryHelp = 1056,
    kStrOptJsonCannotWrite = 1057, // "%s" the file, "%s" why
    kStrCliCannotWriteLog = 1070, // "%s" why
    kStrCliClockLoop = 1071,
    kStrCliCannotBind = 1072, // "%s" the file
    kStrCliStoppedInCheck = 1073,
    kStrCliStopping = 1074,
    kStrCliCpusBeyond = 1076, // "%d" the count asked for, "%d" the most this process may use
    kStrCliUnitsNotOffered = 1075, // "%s" the units asked for, "%s" those offered
    kStrSearchBound = 1090,
    kStrSearchNotInPath = 1091,
    kStrSearchNoFile = 1092,
    kStrSearchNotLibrary = 1093,
    kStrSearchNotLibraryWhy = 1094, // "%s" the loader's reason
    kStrSearchMissing = 1095, // "%s" the function
    kStrSearchInitRefused = 1096,
    kStrSearchHead = 1097,
    kStrSearchNameIt = 1098,
    kStrSearchInstpathUnset = 1099, // "%s" the settings file
    kStrSearchBesideProgram = 1100,
    kStrSearchInstpathNoHome = 1101, // "%s" the settings file's name under the folder, twice
    kStrSearchInstpathTooLong = 1102, // "%s" the settings file, "%d" its value's bytes, "%d" the most
    kStrSearchInstpathNotText = 1103, // "%s" the settings file
    kStrGuiHelp = 1140, // the dialog program's --help
    kStrRepeatTitle = 1150, // "%d" the runs asked for
    kStrRepeatTitleIncomplete = 1151, // "%d" the runs asked for
    kStrRepeatColumnCondition = 1152,
    kStrRepeatColumnMinimum = 1153,
    kStrRepeatColumnMedian = 1154,
    kStrRepeatColumnMaximum = 1155,
    kStrRepeatColumnSpread = 1156,
    kStrRepeatColumnRuns = 1157,
    kStrRepeatStopped = 1158, // "%d" how many runs
    kStrRepeatRefused = 1159, // "%d" how many runs
    kStrScalingTitleOne = 1160,
    kStrScalingTitle = 1161, // "%d" the base count, twice
    kStrScalingColumnProcessors = 1162,
    kStrScalingColumnSpeed = 1163,
    kStrScalingColumnSpeedUp = 1164,
    kStrScalingColumnEfficiency = 1165,
    kStrRepeatCaption = 1166, // "%d" the run, "%d" the runs asked for
    kStrNoiseWarning = 1130, // followed by the reasons
    kStrNoiseSpread = 1131, // "%d" noisy conditions, "%d" all, "%.0f" the limit, "%.1f" the largest, in percent
    kStrNoiseLoad = 1132, // "%.2f" the load average, "%d" the processors
    kStrSweepNoCache = 1110,
    kStrSweepLatencyTsc = 1111, // "%.1f" the clock
    kStrSweepLatencyTimer = 1112, // "%d" the method, "%.1f" the clock
    kStrSweepBandwidthTimer = 1113, // "%d" the method, "%s" its clock
    kStrSweepNoSize = 1114,
    kStrSweepSizes = 1115, // "%d" how many, "%s" the first, "%s" the last
    kStrSweepBuild = 1116, // "%s" the build type
    kStrSweepColumnSize = 1117,
    kStrSweepColumnClk = 1118,
    kStrSweepColumnNs = 1119,
    kStrSweepColumnBandwidth = 1120,
    kStrCannotWriteFile = 1121, // "%s" the file, "%s" why
    kStrSweepSameFile = 1122, // "%s" the file
    // Why compare refuses a file: "%s" is the path of the member in the document, as
    // "conditions[0].settings." plus the member's name.
    kStrDocMemberMissing = 1600,
    kStrDocNotANumber = 1601,
    kStrDocNotAFigure = 1602, // "%s" member, "%s" its value, "%s" the highest figure
    kStrDocNotAText = 1603,
    kStrDocNotAFlag = 1604,
    kStrDocNotAList = 1605,
    kStrDocNotACpuCount = 1606, // "%s" member, "%d" the most processors
    kStrDocMedianOutside = 1607, // "%s" the condition's path
    kStrDocNoFormat = 1608, // "%s" the format's name
    kStrDocNewerVersion = 1609, // "%s" the version, "%d" the newest this program reads
    kStrDocNotAVersion = 1610, // "%s" the value
    kStrDocNotASize = 1611, // "%s" member, "%d" lowest, "%d" highest
    kStrDocTooLarge = 1612, // "%d" MB
    kStrDocNotJson = 1613,
    kStrDocTooManyValues = 1614, // "%d" values
    kStrDocTooDeep = 1615, // "%d" levels
    kStrCompareNoMemory = 1616,
    kStrCompareCannotRead = 1617, // "%s" the file, "%s" why
    kStrCompareNotARegularFile = 1618, // "%s" the file
    kStrCompareTooLarge = 1619, // "%s" the file, "%d" MB
    kStrSweepNothingMeasured = 1620,
    kStrCheckLevelNotMeasured = 1621, // "%s" the level, "%s" its probe size
    // The crash lines: each signal's words, then "%s" the signal's words and "%s" the library,
    // and "%s" the library and "%d" the status of its exit().
    kStrCrashSegv = 1622,
    kStrCrashBus = 1623,
    kStrCrashIll = 1624,
    kStrCrashFpe = 1625,
    kStrCrashAbrt = 1626,
    kStrCrashWhileUsing = 1627,
    kStrCrashExitInCall = 1628,
    // The framework's message for a number outside its range: "%d" the lowest, "%d" the highest.
    kStrIntegerRange = 0xF113,
};

// The numbered-string lookup: the entry's text in the calling thread's language, or an empty
// text when the id has no entry.
std::string LoadString(int id);

// The entry's text in the calling thread's language, formatted printf-style with the arguments.
// The compiler cannot check a format that comes from the table: a test holds both languages of
// every entry to the same conversions, and each entry formatted here to what its callers pass.
std::string FormatString(int id, ...);

// Every id the table has an entry for, in the table's order.
std::vector<int> StringIds();

// Sets the calling thread's language to the one the process started with. The first call of
// the process reads it from the environment (LC_ALL, then LC_MESSAGES, then LANG: Japanese when
// the value starts with "ja").
void PinThreadLocale();

// The language the process started with (reads the environment on first use).
Language ProcessLanguage();

// The language an environment gives: what PinThreadLocale keeps on its first call.
Language LanguageFromEnvironment();

// Replaces the kept process language; for tests that check both tables in one process.
void SetProcessLanguageForTesting(Language language);

} // namespace ravelin
