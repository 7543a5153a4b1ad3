#pragma once
#include <optional>
#include <string>

namespace ravelin {

// A file the user names is never half-written: it is written beside itself and renamed into
// place once complete, so that after any failure or signal it is either as it was or whole.
// A path that is not a regular file (a terminal, a pipe, /dev/null) is written in place.

// Whether path could be replaced (or created) now, found without touching it: nothing when it
// can, else the reason.
std::optional<std::string> ReplaceFileProblem(const std::string& path);

// Replaces path's content by text; nothing when done, else the reason (path is then as it was).
// A replaced file keeps its permissions; a new one gets those the umask allows.
std::optional<std::string> ReplaceFile(const std::string& path, const std::string& text);

// Whether the two paths name one file (an existing one, or the same place for a new one).
bool IsSameFile(const std::string& first, const std::string& second);

// Removes the temporary file a replacement is writing, if any; for a handler of a signal that
// ends the program (async-signal-safe).
void RemoveUnfinishedReplacement();

} // namespace ravelin
