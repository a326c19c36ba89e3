#include "platform/ShellOpen.h"

#include "platform/Processes.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace platform {

bool shellOpen(const QString &target)
{
    const QString trimmed = target.trimmed();
    if (trimmed.isEmpty())
        return false;

    const QFileInfo file(trimmed);
    if (file.exists()) {
        if (file.isFile() && (file.isExecutable() || isWindowsProgram(trimmed)))
            return startDetached(file.absoluteFilePath());
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
    }

    // The Windows shell opens bare "www." names in the browser as well.
    QUrl url = QUrl::fromUserInput(trimmed);
    if (!url.isValid() || url.isLocalFile())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace platform
