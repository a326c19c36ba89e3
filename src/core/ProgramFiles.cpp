/*
 * Two function-local overrides decide the install and program directories; while empty, both fall
 * back to the executable's folder, and SetProgramDirectory moves only the data side.
 */
#include "core/ProgramFiles.h"

#include "core/DataFolder.h"
#include "platform/core/PathResolver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// A function-local static is built on first use, so it exists before any caller reads it.
QString &programDirectoryOverride()
{
    static QString directory;
    return directory;
}

QString &installDirectoryOverride()
{
    static QString directory;
    return directory;
}

} // namespace

QString InstallDirectory()
{
    const QString dir = installDirectoryOverride();
    return WithTrailingSlash(dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir);
}

void SetInstallDirectory(const QString &directory)
{
    installDirectoryOverride() = directory;
}

QString ProgramDirectory()
{
    const QString dir = programDirectoryOverride();
    // The fallback is InstallDirectory, so with no program override the data follows any install
    // override.
    return dir.isEmpty() ? InstallDirectory() : WithTrailingSlash(dir);
}

void SetProgramDirectory(const QString &directory)
{
    programDirectoryOverride() = directory;
}

QString ProgramPath(const QString &relative)
{
    return platform::resolvePath(ProgramDirectory(), relative);
}

QString ExecutablePath(const QString &relative)
{
    const QString data = ProgramPath(relative);
    // When both directories are the same there is no second place to look.
    if (QFileInfo(data).isFile() || ProgramDirectory() == InstallDirectory())
        return data;
    const QString installed = platform::resolvePath(InstallDirectory(), relative);
    // A file missing in both places still yields the data path, so callers get a path to report.
    return QFileInfo(installed).isFile() ? installed : data;
}

QString SettingsFilePath()
{
    return ProgramPath(QStringLiteral("System/NewSendConfig.ini"));
}
