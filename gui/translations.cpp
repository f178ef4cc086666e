#include "gui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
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
    // What Qt names by the default locale (file types in the file dialogs)
    // in Russian too; the programs' own numbers and dates follow the
    // system's locale, which stays.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    installed = translator;
    return true;
}

} // namespace gui
