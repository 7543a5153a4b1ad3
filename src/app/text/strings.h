#pragma once
#include <string>

namespace ravelin {

enum class Language { English, Japanese };

// Numbers of the texts this program adds to the table, in both languages.
enum : int {
    IDS_LIBRARY_REFUSED = 140,
    IDS_REFUSED_NO_SUCH_FILE = 141,
    IDS_REFUSED_NOT_A_LIBRARY = 142,
    IDS_REFUSED_MISSING_FUNCTION = 143,
    IDS_REFUSED_INITIALISATION = 144,
    IDS_PREVIOUS_LIBRARY_KEPT = 145,
    IDS_NO_LIBRARY_BOUND = 146,
    IDS_BACKGROUND_HINT = 147,
};

// The numbered-string lookup: the entry's text in the calling thread's language, or an empty
// text when the id has no entry.
std::string LoadString(int id);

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

}  // namespace ravelin
