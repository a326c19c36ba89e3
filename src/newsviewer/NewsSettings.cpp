/*
 * Finds the news viewer's settings file. It uses System/NewSendConfig.ini in the chosen data
 * folder when that exists as a file, otherwise NewSendConfig.ini beside the program.
 * FindNewsSettingsFile makes that choice for the folder above the program directory.
 */
#include "newsviewer/NewsSettings.h"

#include "core/DataFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kSettingsName = QStringLiteral("NewSendConfig.ini");

} // namespace

QString NewsSettingsFile(const DataFolderChoice &choice, const QString &programDirectory)
{
    if (!choice.directory.isEmpty()) {
        const QString chosen
            = QDir(choice.directory).filePath(QStringLiteral("System/") + kSettingsName);
        // A missing file, or a directory of that name, falls through to the file beside the
        // viewer.
        if (QFileInfo(chosen).isFile())
            return QDir::cleanPath(chosen);
    }
    return QDir::cleanPath(QDir(programDirectory).filePath(kSettingsName));
}

QString FindNewsSettingsFile(const QString &programDirectory, const QString &perUserFolder)
{
    const QString installDirectory
        = QDir::cleanPath(QDir(programDirectory).absoluteFilePath(QStringLiteral("..")));
    return NewsSettingsFile(ChooseDataFolder(installDirectory, perUserFolder), programDirectory);
}
