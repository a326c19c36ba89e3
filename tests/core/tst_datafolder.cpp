/*
 * Checks where the program keeps its writable data. A writable build tree uses the program folder
 * itself. An installed tree, marked by InstalledMarker, is never written and instead seeds a
 * per-user folder. ChooseDataFolder and InitProgramDirectory make that choice, and snapshot
 * records an installed tree before and after so any change fails a comparison. Permission cases
 * run in a forked child through runAsOrdinaryUser and report back only by exit code. The last test
 * installs the real build into a temporary DESTDIR with cmake --install, then runs start-up and a
 * first catalogue load against it.
 */
#include "catalogue/logic/ToolsMgr.h"
#include "core/CoreCommon.h"
#include "core/DataFolder.h"
#include "platform/core/RegistryStore.h"
#include "support/BuildPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every file below a folder with its size and modification time.
QStringList snapshot(const QString &dir)
{
    // Hidden and system entries are included and each entry also carries its permission bits, so a
    // change of mode counts as a difference too.
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        entries << QStringLiteral("%1 %2 %3 %4")
                       .arg(info.filePath())
                       .arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch())
                       .arg(int(info.permissions()));
    }
    // Sorted because QDirIterator gives no fixed order; this lets two snapshots be compared as
    // plain lists.
    entries.sort();
    return entries;
}

void setTreeWritable(const QString &dir, bool writable)
{
    // Clearing removes write for owner, group and others. Restoring adds back only owner write,
    // which is enough for the temporary folders to be deleted afterwards.
    const QFileDevice::Permissions write =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // The starting folder itself is included, since QDirIterator lists only what lies below it.
    QStringList all{dir};
    while (it.hasNext())
        all << it.next();
    for (const QString &path : all) {
        // Symbolic links are skipped because changing permissions through one changes its target,
        // which may lie outside the tree.
        if (QFileInfo(path).isSymLink())
            continue;
        const auto perms = QFile::permissions(path);
        QFile::setPermissions(path, writable ? perms | QFileDevice::WriteOwner : perms & ~write);
    }
}

// Runs `work` as an ordinary user: in a child process that leaves root behind when the test
// runs as root, for whom no permission bit counts. Returns the child's exit code.
int runAsOrdinaryUser(const QString &ownedFolder, const std::function<int()> &work)
{
    // Without root, the child keeps the current user and the folder is not chowned, because
    // permission bits already apply to that user.
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (geteuid() == 0) {
        // Codes 99 and 98 mean nobody could not be found or the folder could not be handed over.
        // Either fails the caller's comparison with 0.
        const passwd *nobody = getpwnam("nobody");
        if (!nobody)
            return 99;
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        // The home folder is given to nobody so the child can create the per-user data folder
        // inside it.
        if (chown(QFile::encodeName(ownedFolder).constData(), uid, gid) != 0)
            return 98;
    }
    const pid_t child = fork();
    if (child == 0) {
        // The group is changed before the user, because a process that has given up root can no
        // longer change its group. Code 97 reports either failure.
        if (geteuid() == 0 && (setgid(gid) != 0 || setuid(uid) != 0))
            _exit(97);
        // _exit ends the child without running the parent's atexit handlers or static destructors.
        _exit(work());
    }
    int status = 0;
    // -1 covers a failed wait and a child ended by a signal, so neither can match an expected exit
    // code.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as the text <missing>. Comparing it with expected content
    // then fails instead of matching empty data.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestDataFolder : public QObject
{
    Q_OBJECT
private slots:
    void writableBuildTreeKeepsItsFolder();
    void buildTreeStoreCarriesVersion();
    void readOnlyInstallationSeedsThenCompletesUserFolder();
    void installedProgramWritesOnlyToUserFolder();
};

void TestDataFolder::writableBuildTreeKeepsItsFolder()
{
    QTemporaryDir install;
    // With no InstalledMarker in a writable folder, the install folder itself is chosen, with a
    // trailing slash, and the user folder is not even created.
    writeFile(install.filePath(QStringLiteral("System/NewSendConfig.ini")), "[Skin]\nindex=2\n");
    QTemporaryDir user;
    const DataFolderChoice choice = ChooseDataFolder(install.path(), user.filePath("Tovarin"));
    QVERIFY(!choice.perUser);
    QCOMPARE(choice.directory, install.path() + QLatin1Char('/'));
    QVERIFY(!QFileInfo::exists(user.filePath("Tovarin")));

    // An installed tree is left alone even by a user who could write it (root).
    writeFile(install.filePath(QLatin1String(InstalledMarker)), "");
    // Taken after the marker is written, so only changes made by ChooseDataFolder show up.
    const QStringList before = snapshot(install.path());
    const DataFolderChoice installed = ChooseDataFolder(install.path(), user.filePath("Tovarin"));
    QVERIFY(installed.perUser);
    // The per-user folder is seeded with a copy of the install tree's settings file.
    QCOMPARE(readFile(user.filePath("Tovarin/System/NewSendConfig.ini")),
             QByteArray("[Skin]\nindex=2\n"));
    QCOMPARE(snapshot(install.path()), before);
}

void TestDataFolder::buildTreeStoreCarriesVersion()
{
    // The real build tree holds its store with the project's version.
    QCOMPARE(VersionCaption(TVN_BINARY_DIR + QStringLiteral("/app/") + QLatin1String(BuildTreeStore)),
             QStringLiteral("版本号：%1").arg(QStringLiteral(TVN_VERSION)));

    // Test mode keeps the default user store under test locations. Removing it first stops a value
    // from an earlier run from shadowing the build-tree store.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir tree;
    writeFile(tree.filePath(QStringLiteral("System/NewSendConfig.ini")), "[Skin]\nindex=1\n");
    writeFile(tree.filePath(QLatin1String(BuildTreeStore)), "[General]\nVer=7.8.9\n");
    QFile::remove(platform::RegistryStore::defaultUserFile());
    SetInstallDirectory(tree.path());
    // Before InitProgramDirectory the tree's store is not consulted, so the caption has no version
    // yet.
    QCOMPARE(VersionCaption(), QStringLiteral("版本号："));
    const DataFolderChoice choice = InitProgramDirectory();
    QVERIFY(!choice.perUser);
    QCOMPARE(VersionCaption(), QStringLiteral("版本号：7.8.9"));
    // The user's own value still comes first.
    platform::RegistryStore().write(QStringLiteral("Ver"), QStringLiteral("7.9"));
    QCOMPARE(VersionCaption(), QStringLiteral("版本号：7.9"));
    // Removed again so the written 7.9 does not carry over into later tests or runs.
    QFile::remove(platform::RegistryStore::defaultUserFile());

    // An installed tree never reads a store beside its program.
    platform::RegistryStore::setDefaultSystemFile({});
    writeFile(tree.filePath(QLatin1String(InstalledMarker)), "");
    QTemporaryDir user;
    // With test mode off, the per-user folder is found through XDG_DATA_HOME, which points into a
    // temporary folder here.
    QStandardPaths::setTestModeEnabled(false);
    qputenv("XDG_DATA_HOME", QFile::encodeName(user.path()));
    QVERIFY(InitProgramDirectory().perUser);
    QCOMPARE(platform::RegistryStore::defaultSystemFile(), QStringLiteral(TVN_SYSTEM_STORE_FILE));
    // The environment and both directories are reset so later test functions start from the same
    // state.
    qunsetenv("XDG_DATA_HOME");
    SetInstallDirectory({});
    SetProgramDirectory({});
}

void TestDataFolder::readOnlyInstallationSeedsThenCompletesUserFolder()
{
    QTemporaryDir root;
    // Others need read and traverse rights on the root, because the child may run as nobody.
    QFile::setPermissions(root.path(), QFile::permissions(root.path()) | QFileDevice::ExeOther
                                           | QFileDevice::ReadOther);
    const QString install = root.filePath(QStringLiteral("lib/tovarin"));
    writeFile(install + QStringLiteral("/System/NewSendConfig.ini"), "[Skin]\nindex=2\n");
    writeFile(install + QStringLiteral("/System/Weather/Qyb.db"), "db");
    writeFile(install + QStringLiteral("/System/Skin/img1.png"), "png");
    writeFile(install + QStringLiteral("/System/kvNews"), "#!/bin/sh\n");
    QFile::setPermissions(install + QStringLiteral("/System/kvNews"),
                          QFile::permissions(install + QStringLiteral("/System/kvNews"))
                              | QFileDevice::ExeOwner | QFileDevice::ExeOther);
    // An empty folder, so the test can check that folders without files are created in the user
    // copy too.
    QDir().mkpath(install + QStringLiteral("/System/Weather/晴雨表导出工程"));
    const QString home = root.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    const QString data = home + QStringLiteral("/Tovarin");
    // The whole lib tree loses its write bits, so any write into the installation fails for an
    // ordinary user.
    setTreeWritable(root.filePath(QStringLiteral("lib")), false);
    const QStringList installedBefore = snapshot(install);

    // Runs in a forked child, so anything the lambda changes stays in the child. It returns 0 only
    // for a per-user choice with no errors that points at data.
    const auto choose = [&] {
        return runAsOrdinaryUser(home, [&] {
            const DataFolderChoice choice = ChooseDataFolder(install, data);
            return choice.perUser && choice.errors.isEmpty()
                    && choice.directory == data + QLatin1Char('/')
                ? 0
                : 1;
        });
    };
    QCOMPARE(choose(), 0);
    QCOMPARE(readFile(data + QStringLiteral("/System/NewSendConfig.ini")),
             QByteArray("[Skin]\nindex=2\n"));
    QCOMPARE(readFile(data + QStringLiteral("/System/Weather/Qyb.db")), QByteArray("db"));
    QVERIFY(QFileInfo(data + QStringLiteral("/System/Weather/晴雨表导出工程")).isDir());
    QVERIFY2(!QFileInfo::exists(data + QStringLiteral("/System/kvNews")),
             "programs run from where they are installed");

    // A later start keeps what the user changed and brings back only what is missing.
    writeFile(data + QStringLiteral("/System/NewSendConfig.ini"), "[Skin]\nindex=5\n");
    QFile::remove(data + QStringLiteral("/System/Skin/img1.png"));
    QCOMPARE(choose(), 0);
    QCOMPARE(readFile(data + QStringLiteral("/System/NewSendConfig.ini")),
             QByteArray("[Skin]\nindex=5\n"));
    QCOMPARE(readFile(data + QStringLiteral("/System/Skin/img1.png")), QByteArray("png"));
    // Neither run may change anything in the installation.
    QCOMPARE(snapshot(install), installedBefore);

    // Programs named relative to the program directory are found where they are installed.
    SetInstallDirectory(install);
    SetProgramDirectory(data);
    // ExecutablePath resolves against the install directory and ignores case and separators.
    // ProgramPath resolves data files against the user's folder.
    QCOMPARE(ExecutablePath(QStringLiteral("system\\KVNEWS")),
             install + QStringLiteral("/System/kvNews"));
    QCOMPARE(ProgramPath(QStringLiteral("System/Weather/Qyb.db")),
             data + QStringLiteral("/System/Weather/Qyb.db"));
    SetInstallDirectory({});
    SetProgramDirectory({});
    // The write bits come back so QTemporaryDir can delete the tree.
    setTreeWritable(root.filePath(QStringLiteral("lib")), true);
}

void TestDataFolder::installedProgramWritesOnlyToUserFolder()
{
    QTemporaryDir dest;
    QFile::setPermissions(dest.path(), QFile::permissions(dest.path()) | QFileDevice::ExeOther
                                           | QFileDevice::ReadOther);
    // DESTDIR sends the installed files into the temporary folder instead of onto the machine. Two
    // minutes are allowed, and a non-zero exit is reported with the command's error output.
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), dest.path());
    install.setProcessEnvironment(env);
    install.start(TVN_CMAKE_COMMAND,
                  {QStringLiteral("--install"), TVN_BINARY_DIR});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

    const QString prefix = dest.path() + QStringLiteral(TVN_INSTALL_PREFIX);
    const QString program = prefix + QStringLiteral("/lib/tovarin");
    QVERIFY(QFileInfo(program + QStringLiteral("/Tvn")).isExecutable());
    QVERIFY(QFileInfo::exists(program + QLatin1Char('/') + QLatin1String(InstalledMarker)));
    // bin/tovarin must be a symbolic link that leads to the installed Tvn program.
    const QFileInfo link(prefix + QStringLiteral("/bin/tovarin"));
    QVERIFY(link.isSymLink());
    QCOMPARE(link.canonicalFilePath(), QFileInfo(program + QStringLiteral("/Tvn")).canonicalFilePath());
    // The system store is installed under DESTDIR with the project's version, while the build
    // tree's own store is not copied along.
    const QString store = dest.path() + QStringLiteral(TVN_SYSTEM_STORE_FILE);
    QCOMPARE(VersionCaption(store), QStringLiteral("版本号：%1").arg(QStringLiteral(TVN_VERSION)));
    QVERIFY2(!QFileInfo::exists(program + QLatin1Char('/') + QLatin1String(BuildTreeStore)),
             "the build tree's own store stays in the build tree");

    // No installed file names a local address: on a shared machine another user could answer
    // there. The online parts stay off until an administrator names the service.
    QDirIterator files(prefix, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QByteArray bytes = readFile(file);
        for (const char *local : {"127.0.0.1", "localhost", "[::1]"})
            QVERIFY2(!bytes.contains(local), qPrintable(file + QLatin1Char(' ') + QLatin1String(local)));
    }
    // Each service key must be present in the shipped settings with an empty value, so the key
    // exists but names no service.
    QSettings shipped(program + QStringLiteral("/System/NewSendConfig.ini"), QSettings::IniFormat);
    for (const char *key : {"Service/WebUrl", "Service/DownloadUrl", "NewsPath/path"})
        QVERIFY2(shipped.contains(QLatin1String(key)) && shipped.value(QLatin1String(key)).toString().isEmpty(), key);
    // The catalogue key is the project's release key, not the one the build made for its
    // stand-in.
    const QByteArray releaseKey = readFile(TVN_SOURCE_DIR + QStringLiteral("/assets/keys/DownloadKey.pem"));
    // The header check rules out a missing source key, which readFile would return as <missing>.
    QVERIFY(releaseKey.startsWith("-----BEGIN PUBLIC KEY-----"));
    QCOMPARE(readFile(program + QStringLiteral("/System/DownloadKey.pem")), releaseKey);
    // The build tree's copy must differ, so the equality above shows that installing put the
    // source key in place.
    QVERIFY(readFile(TVN_BINARY_DIR + QStringLiteral("/app/System/DownloadKey.pem")) != releaseKey);

    const QString home = dest.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    // From here the installation is read-only and snapshotted, so the final comparison catches any
    // write into it.
    setTreeWritable(prefix, false);
    const QStringList installedBefore = snapshot(prefix);

    // The program's start-up code as an ordinary user, then a first catalogue load, which
    // writes the user's catalogue.
    const int rc = runAsOrdinaryUser(home, [&] {
        // These settings change only the child's environment; the parent test process keeps its
        // own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home));
        QStandardPaths::setTestModeEnabled(false);
        SetInstallDirectory(program);
        const DataFolderChoice choice = InitProgramDirectory();
        // The exit codes tell the failing step apart: 1 for the data folder choice, 2 for an
        // exception from InitConfigFile, 3 for an empty catalogue.
        if (!choice.perUser || !choice.errors.isEmpty())
            return 1;
        // All three catalogue paths resolve through the per-user program directory chosen just
        // above.
        TToolsMgr tools(ProgramPath(QStringLiteral("System/ToolsConfig.xml")),
                        ProgramPath(QStringLiteral("System/UserToolsConfig.xml")),
                        ProgramPath(QStringLiteral("System/NoImage.png")));
        try {
            tools.InitConfigFile();
        } catch (...) {
            return 2;
        }
        return tools.FConfigViewItems.empty() ? 3 : 0;
    });
    QCOMPARE(rc, 0);

    const QString data = home + QStringLiteral("/Tovarin/System");
    // A non-empty catalogue in the per-user System folder shows the first load wrote there. The
    // weather databases must match the installed ones byte for byte.
    QVERIFY(QFileInfo(data + QStringLiteral("/UserToolsConfig.xml")).size() > 0);
    QCOMPARE(readFile(data + QStringLiteral("/Weather/Qyb.db")),
             readFile(program + QStringLiteral("/System/Weather/Qyb.db")));
    QCOMPARE(readFile(data + QStringLiteral("/Weather/QybMb.db")),
             readFile(program + QStringLiteral("/System/Weather/QybMb.db")));
    QCOMPARE(snapshot(prefix), installedBefore);
    // Write bits are restored so the temporary folder can be removed.
    setTreeWritable(prefix, true);
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
