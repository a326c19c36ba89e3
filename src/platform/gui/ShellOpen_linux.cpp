#include "platform/gui/ShellOpen.h"

#include "platform/core/Processes.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

Q_LOGGING_CATEGORY(lcShellOpen, "tvn.shellopen")

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool webBrowserFound(const QUrl &url)
{
    if (!qEnvironmentVariableIsEmpty("BROWSER") || !qEnvironmentVariableIsEmpty("DEFAULT_BROWSER"))
        return true;
    // Debian's alternative for the graphical browser, and the ones Qt's opener tries itself.
    for (const char *name : {"x-www-browser", "firefox-esr", "firefox", "chromium",
                             "google-chrome", "opera"}) {
        if (!QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
            return true;
    }
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/") + url.scheme().toLower()});
    if (!query.waitForFinished(5000)) {
        // No answer: let xdg-open try rather than claim there is no browser.
        query.kill();
        query.waitForFinished();
        return true;
    }
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

bool shellOpen(const QString &target, const QString &workingDirectory)
{
    const QString trimmed = target.trimmed();
    if (trimmed.isEmpty())
        return false;

    const QFileInfo file(trimmed);
    if (file.exists()) {
        if (file.isFile() && (file.isExecutable() || isWindowsProgram(trimmed)))
            return startDetached(file.absoluteFilePath(), {}, workingDirectory);
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
    }

    // The Windows shell opens bare "www." names in the browser as well.
    const QUrl url = QUrl::fromUserInput(trimmed);
    if (!isWebAddress(url)) {
        // Other schemes hand the text to whatever handler claims them: not from here.
        qCWarning(lcShellOpen) << "refused to open" << trimmed;
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace platform
