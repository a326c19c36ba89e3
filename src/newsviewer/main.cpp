#include "core/DataFolder.h"
#include "core/QtTranslations.h"
#include "newsviewer/NewSendFrm.h"
#include "newsviewer/NewsSettings.h"
#include "platform/core/UserRights.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The web engine's sandbox refuses to start under the super-user.
    if (platform::runsAsSuperUser() && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("tovarin-kvnews"));
    // The page's context menu is the web engine's: its words come from its own catalogue.
    InstallQtTranslations(&app, {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")});

    const QString settingsFile
        = FindNewsSettingsFile(QCoreApplication::applicationDirPath(), PerUserDataFolder());
    TNewSendFrm window(settingsFile);
    window.show();
    return app.exec();
}
