#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// Runs `save` in a child process whose files may grow to `limit` bytes only, as on a full
// disk. Returns what the child's save answered: 1 saved, 0 refused, -1 the child died.
int saveUnderSizeLimit(rlim_t limit, const std::function<bool()> &save)
{
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{limit, limit};
        setrlimit(RLIMIT_FSIZE, &cap);
        _exit(save() ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

class TestSaveFile : public QObject
{
    Q_OBJECT
private slots:
    void replacesWholeFile();
    void cutShortSaveKeepsOldFile_data();
    void cutShortSaveKeepsOldFile();
    void iniValueCutShortKeepsOldFile();
    void iniValueKeepsOtherKeys();
};

void TestSaveFile::replacesWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ToolsConfig.xml"));
    writeFile(path, "old");
    QString error;
    QVERIFY(platform::saveWholeFile(path, "new content", &error));
    QCOMPARE(readAll(path), QByteArray("new content"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ToolsConfig.xml")});

    // A folder where the file should be: refused with a reason.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(!platform::saveWholeFile(folder, "x", &error));
    QVERIFY(!error.isEmpty());
}

void TestSaveFile::cutShortSaveKeepsOldFile_data()
{
    QTest::addColumn<qulonglong>("limit");
    QTest::addColumn<int>("size");
    // Smaller than Qt's write buffer: written only at commit time.
    QTest::newRow("3 KB catalogue, 64-byte limit") << 64ull << 3 * 1024;
    QTest::newRow("3 KB catalogue, 2 KB limit") << 2048ull << 3 * 1024;
    QTest::newRow("1 byte over the limit") << 1024ull << 1025;
    // Larger than the buffer: the write itself fails.
    QTest::newRow("100 KB list, 16 KB limit") << 16384ull << 100 * 1024;
}

void TestSaveFile::cutShortSaveKeepsOldFile()
{
    QFETCH(qulonglong, limit);
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UserToolsConfig.xml"));
    const QByteArray old = "<?xml version=\"1.0\"?><Config><ViewItems/></Config>";
    writeFile(path, old);
    const QByteArray content(size, 'x');

    QCOMPARE(saveUnderSizeLimit(limit, [&] { return platform::saveWholeFile(path, content); }), 0);
    QCOMPARE(readAll(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("UserToolsConfig.xml")});

    // Within the limit the same save goes through.
    QCOMPARE(saveUnderSizeLimit(rlim_t(size) + 1,
                                [&] { return platform::saveWholeFile(path, content); }),
             1);
    QCOMPARE(readAll(path), content);
}

void TestSaveFile::iniValueCutShortKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NewSendConfig.ini"));
    QByteArray old = "[Skin]\nindex=3\n[Title]\nKVMessage=";
    old += QByteArray(400, 'a') + "\n";
    writeFile(path, old);
    QCOMPARE(saveUnderSizeLimit(100, [&] {
                 return platform::saveIniValue(path, QStringLiteral("Skin/index"), 5);
             }),
             0);
    QCOMPARE(readAll(path), old);
}

void TestSaveFile::iniValueKeepsOtherKeys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NewSendConfig.ini"));
    writeFile(path, "[Skin]\nindex=3\n[Title]\nKVMessage=\xe5\xbb\xba\xe7\xad\x91\n");
    QString error;
    QVERIFY2(platform::saveIniValue(path, QStringLiteral("Skin/index"), 5, &error),
             qPrintable(error));
    const QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("Skin/index")).toInt(), 5);
    QCOMPARE(settings.value(QStringLiteral("Title/KVMessage")).toString(), QStringLiteral("建筑"));

    // A missing file is created.
    const QString fresh = dir.filePath(QStringLiteral("fresh.ini"));
    QVERIFY(platform::saveIniValue(fresh, QStringLiteral("Skin/index"), 2));
    QCOMPARE(QSettings(fresh, QSettings::IniFormat).value(QStringLiteral("Skin/index")).toInt(), 2);
}

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
