#pragma once
#include <QString>

namespace ravelin {

// Loads Qt's own texts (the file dialog, the standard buttons of message boxes) in a language
// such as "ja" from Qt's installed translations; false when none can be loaded. The translator
// stays installed for the life of the application object.
bool InstallQtTranslations(const QString& languageName);

} // namespace ravelin
