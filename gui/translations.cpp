#include "gui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace gui {

bool InstallRussianTranslations() {
    // Owned by the application object, so a later application starts afresh.
    static QPointer<QTranslator> installed;
    if (!installed.isNull())
        return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // By file name rather than by locale, so that the C locale gets it too.
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace gui
