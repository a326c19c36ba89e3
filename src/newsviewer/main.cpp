#include "core/DataFolder.h"
#include "newsviewer/NewSendFrm.h"
#include "newsviewer/NewsSettings.h"
#include "platform/UserRights.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The web engine's sandbox refuses to start under the super-user.
    if (platform::runsAsSuperUser() && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("tovarin-kvnews"));

    const QString settingsFile
        = FindNewsSettingsFile(QCoreApplication::applicationDirPath(), PerUserDataFolder());
    TNewSendFrm window(settingsFile);
    window.show();
    return app.exec();
}
