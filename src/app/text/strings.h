#pragma once
#include <string>

namespace ravelin {

enum class Language { English, Japanese };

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
