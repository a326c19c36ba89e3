/*
 * Starts the updater program as a detached process, passing "True" or "False" to say whether the
 * run is automatic; RegisterReportControls does nothing.
 */
#include "shell/Common.h"

#include "platform/core/PathResolver.h"
#include "platform/core/Processes.h"

#include <QFileInfo>

void RegisterReportControls()
{
}

void UpdateOnline(QWidget *AHandle, bool AAutoUpdateFlag)
{
    Q_UNUSED(AHandle);
    const QString name = platform::programFileName(QStringLiteral("TvNUpdate"));
    // Nothing starts if an updater is already running or if its file is missing under System/.
    if (IsProcessRunning(name))
        return;
    const QString path = ExecutablePath(QStringLiteral("System/") + name);
    if (!QFileInfo(path).isFile())
        return;
    platform::startDetached(path, {AAutoUpdateFlag ? QStringLiteral("True")
                                                   : QStringLiteral("False")});
}
