/*
 * Decides where the program's data lives. It stays in the install directory when that has no
 * System folder, or is unmarked and its System folder can be written into. Otherwise it moves to a
 * per-user folder seeded with copies of the installed System files. InitProgramDirectory clears
 * any earlier program-directory override, applies the choice through SetProgramDirectory, and
 * points the installation store at a build-tree file only when the data stays in place.
 */
#include "core/DataFolder.h"

#include "core/CoreCommon.h"
#include "platform/core/RegistryStore.h"
#include "platform/core/SaveFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString WithTrailingSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

namespace {

bool canWriteInto(const QString &dir)
{
    const QFileInfo info(dir);
    if (!info.isDir() || !info.isWritable())
        return false;
    // The permission bits do not tell about read-only mounts: try it.
    QFile probe(QDir(dir).filePath(QStringLiteral(".tvn-write-probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

void seed(const QString &from, const QString &to, QStringList &errors)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QFileInfo info = it.fileInfo();
        // Programs run from where they are installed, never from a user's copy.
        if (info.isExecutable())
            continue;
        // The relative part is appended to `to`, which must end with a slash. For example,
        // System/img/a.png under the source lands at System/img/a.png under the target.
        const QString target = to + QDir(from).relativeFilePath(source);
        // Files already in the copy are kept, so a later run only adds files that are new in the
        // installation.
        if (QFileInfo::exists(target))
            continue;
        QFile in(source);
        QString why;
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            errors.append(target);
            continue;
        }
        // A failed copy is recorded and the walk goes on with the next file. The entry names the
        // reason when the save gave one.
        if (!in.open(QIODevice::ReadOnly) || !platform::saveWholeFile(target, in.readAll(), &why))
            errors.append(why.isEmpty() ? source : QStringLiteral("%1: %2").arg(target, why));
    }
    // Empty folders matter too (the export folder, the tools folder).
    QDirIterator dirs(from, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (dirs.hasNext())
        QDir().mkpath(to + QDir(from).relativeFilePath(dirs.next()));
}

} // namespace

QString PerUserDataFolder()
{
    return WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        + QStringLiteral("Tovarin/");
}

DataFolderChoice ChooseDataFolder(const QString &installDirectory, const QString &perUserFolder)
{
    DataFolderChoice choice;
    const QString install = WithTrailingSlash(installDirectory);
    const QString system = install + QStringLiteral("System");
    // An installation marks itself: its files belong to the package even where the user (root)
    // could write them.
    const bool installed = QFileInfo::exists(install + QLatin1String(InstalledMarker));
    // A marked installation always goes per-user. An unmarked one stays in place only when its
    // System folder can be written into or does not exist.
    if (!QFileInfo(system).isDir() || (!installed && canWriteInto(system))) {
        choice.directory = install;
        return choice;
    }
    choice.perUser = true;
    choice.directory = WithTrailingSlash(perUserFolder);
    const QString target = choice.directory + QStringLiteral("System/");
    // If the per-user System folder cannot be made, the choice still names the per-user folder,
    // with the failure in errors and nothing seeded.
    if (!QDir().mkpath(target)) {
        choice.errors.append(target);
        return choice;
    }
    seed(system + QLatin1Char('/'), target, choice.errors);
    return choice;
}

DataFolderChoice InitProgramDirectory()
{
    SetProgramDirectory({});
    const DataFolderChoice choice = ChooseDataFolder(InstallDirectory(), PerUserDataFolder());
    SetProgramDirectory(choice.directory);
    const QString buildStore = InstallDirectory() + QLatin1String(BuildTreeStore);
    // The build-tree store is taken only when the data stays in the install directory and that
    // file exists there.
    if (!choice.perUser && QFileInfo::exists(buildStore))
        platform::RegistryStore::setDefaultSystemFile(buildStore);
    return choice;
}
