/*
 * Loads Qt's base texts for one language into a translator owned by the application object, which
 * therefore has to exist before the call.
 */
#include "platform/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ravelin {

bool InstallQtTranslations(const QString& languageName)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    auto* translator = new QTranslator(application);
    // For "ja" this looks for qtbase_ja.qm in Qt's translations folder.
    if (!translator->load(QLocale(languageName), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace ravelin
