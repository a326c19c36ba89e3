/*
 * Installs Qt's own catalogues in simplified Chinese for the application, whatever the system
 * locale.
 */
#include "core/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QStringList InstallQtTranslations(QCoreApplication *app, const QStringList &catalogues,
                                  const QString &directory)
{
    const QString folder
        = directory.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : directory;
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    QStringList loaded;
    for (const QString &name : catalogues) {
        // Each translator is parented to `app`, so an installed one lives as long as the
        // application; one that fails to load or install is deleted at once.
        auto *translator = new QTranslator(app);
        // The file name is built from the catalogue name, "_" and the locale's language names, as
        // in qtbase_zh_CN.qm.
        if (translator->load(chinese, name, QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(translator)) {
            loaded.append(name);
        } else {
            delete translator;
        }
    }
    return loaded;
}
