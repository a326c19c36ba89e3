#include "platform/ShellOpen.h"

#include "platform/Processes.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

namespace platform {

Q_LOGGING_CATEGORY(lcShellOpen, "tvn.shellopen")

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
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
