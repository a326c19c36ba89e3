/*
 * Qt Test cases for platform::saveWholeFile and platform::saveIniValue, each working on files in a
 * fresh temporary folder. saveUnderSizeLimit stages a full disk by forking a child that caps its
 * own file size with setrlimit and reports the save's answer through its exit status, so the
 * parent's limits stay untouched. After a save, the tests read the file back with readAll and list
 * the folder to check that the old content survived or the new content arrived whole, and that no
 * extra file was left beside it. The ini cases compare exact bytes after one write and then read
 * the same key back through QSettings.
 */
#include "platform/core/SaveFile.h"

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

// A file that cannot be opened gives the marker text "<missing>", so a comparison against expected
// content fails with a visible value instead of an empty array.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QVERIFY and QCOMPARE return only from this void helper, not from the calling test, so a failed
// setup is recorded as a failure while the caller keeps running.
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
    // The save runs in a forked child so the lowered limit and the ignored signal end with it and
    // never reach the test process.
    const pid_t child = fork();
    if (child == 0) {
        // Ignoring SIGXFSZ turns a write past the limit into an error the save can see, instead of
        // a signal that kills the child and turns the answer into -1.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are set alike, so the child cannot raise the cap again.
        const rlimit cap{limit, limit};
        setrlimit(RLIMIT_FSIZE, &cap);
        // _exit skips atexit handlers and static destructors inherited from the parent, such as
        // the test framework's, so the child only reports its code.
        _exit(save() ? 1 : 0);
    }
    int status = 0;
    // A failed fork, a failed wait or a death by signal all give -1, which never matches the 0 or
    // 1 the tests expect.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

// Each slot is one test case; a slot with a _data twin runs once for every row the twin adds.
class TestSaveFile : public QObject
{
    Q_OBJECT
private slots:
    void replacesWholeFile();
    void cutShortSaveKeepsOldFile_data();
    void cutShortSaveKeepsOldFile();
    void iniValueCutShortKeepsOldFile();
    void iniValueKeepsOtherKeys();
    void iniValueChangesOnlyItsLine_data();
    void iniValueChangesOnlyItsLine();
    void iniValueSeenAtOnceBySettings();
};

// Checks a plain save, then that the folder holds only the target, so any helper file the save
// used must be gone.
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
    // A path that names an existing folder must be refused, with error filled in.
    QVERIFY(!platform::saveWholeFile(folder, "x", &error));
    QVERIFY(!error.isEmpty());
}

// limit is the child's file size cap in bytes and size the length of the new content; every row
// keeps size above limit (64 < 3072, 1024 < 1025, 16384 < 102400), so the save must be refused.
void TestSaveFile::cutShortSaveKeepsOldFile_data()
{
    QTest::addColumn<qulonglong>("limit");
    QTest::addColumn<int>("size");
    // Smaller than Qt's write buffer: written only at commit time.
    QTest::newRow("3 KB catalogue, 64-byte limit") << 64ull << 3 * 1024;
    QTest::newRow("3 KB catalogue, 2 KB limit") << 2048ull << 3 * 1024;
    // Exceeding the cap by a single byte must already be caught.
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

    // 0 means the child's save reported failure; a crash would give -1 and a claimed success 1.
    QCOMPARE(saveUnderSizeLimit(limit, [&] { return platform::saveWholeFile(path, content); }), 0);
    QCOMPARE(readAll(path), old);
    // QDir::Hidden is included so that a dot-named temporary file left by the failed save would
    // also be listed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("UserToolsConfig.xml")});

    // Within the limit the same save goes through.
    QCOMPARE(saveUnderSizeLimit(rlim_t(size) + 1,
                                [&] { return platform::saveWholeFile(path, content); }),
             1);
    // The cap of size + 1 bytes, 3073 for the 3 KB rows, lets the whole content through, so the
    // file must now hold it in full.
    QCOMPARE(readAll(path), content);
}

// The long KVMessage value keeps the file over 400 bytes, past the child's 100-byte cap, and a
// change of one digit must still be refused with the old bytes left in place.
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

// Checks through QSettings rather than bytes that other sections survive a write, and that a file
// that does not exist yet is created.
void TestSaveFile::iniValueKeepsOtherKeys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NewSendConfig.ini"));
    // KVMessage is stored as raw UTF-8 bytes; after the save, QSettings must decode them into the
    // same Chinese text.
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

// Each row gives the file bytes before, the key as QSettings names it ("Section/name", or a bare
// name for the General section), the value, and the exact bytes expected after.
void TestSaveFile::iniValueChangesOnlyItsLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("comments and order kept")
        << QByteArray("; \xe7\x9a\xae\xe8\x82\xa4\n[Title]\nKVMessage=x\n\n[Skin]\n# chosen\nindex=3\n"
                      "other=1\n")
        << "Skin/index" << QVariant(5)
        << QByteArray("; \xe7\x9a\xae\xe8\x82\xa4\n[Title]\nKVMessage=x\n\n[Skin]\n# chosen\nindex=5\n"
                      "other=1\n");
    QTest::newRow("semicolon in another value")
        << QByteArray("[Skin]\nindex=1\n[KVNews]\npath=http://h/list.aspx?a=1;b=2\n")
        << "Skin/index" << QVariant(4)
        << QByteArray("[Skin]\nindex=4\n[KVNews]\npath=http://h/list.aspx?a=1;b=2\n");
    // A string holding a semicolon is expected back in double quotes, while the previous row shows
    // an unquoted semicolon in another value left alone.
    QTest::newRow("semicolon in the value written")
        << QByteArray("[KVNews]\npath=old\n") << "KVNews/path"
        << QVariant(QStringLiteral("http://h/list.aspx?a=1;b=2"))
        << QByteArray("[KVNews]\npath=\"http://h/list.aspx?a=1;b=2\"\n");
    QTest::newRow("missing section")
        << QByteArray("[Skin]\nindex=1\n") << "Year/YearSpan" << QVariant(300)
        << QByteArray("[Skin]\nindex=1\n[Year]\nYearSpan=300\n");
    // A new key goes after the section's last key line, ahead of the blank line before the next
    // section.
    QTest::newRow("missing key")
        << QByteArray("[Skin]\nindex=1\n\n[Title]\nKVMessage=x\n") << "Skin/extra"
        << QVariant(QStringLiteral("v"))
        << QByteArray("[Skin]\nindex=1\nextra=v\n\n[Title]\nKVMessage=x\n");
    // The comment line here precedes the next section, so the new key goes before it, and it takes
    // the file's CRLF line end.
    QTest::newRow("missing key before the next section's comment")
        << QByteArray("[Skin]\r\nindex=1\r\n; news viewer\r\n[KVNews]\r\npath=a;b\r\n")
        << "Skin/extra" << QVariant(QStringLiteral("v"))
        << QByteArray("[Skin]\r\nindex=1\r\nextra=v\r\n; news viewer\r\n[KVNews]\r\npath=a;b\r\n");
    QTest::newRow("missing key in a section without keys")
        << QByteArray("[Skin]\n[Title]\nKVMessage=x\n") << "Skin/index" << QVariant(2)
        << QByteArray("[Skin]\nindex=2\n[Title]\nKVMessage=x\n");
    // Without a final line end the new key is joined by a newline and the file still ends without
    // one.
    QTest::newRow("missing key, no final line end")
        << QByteArray("[Skin]\nindex=1") << "Skin/extra" << QVariant(QStringLiteral("v"))
        << QByteArray("[Skin]\nindex=1\nextra=v");
    QTest::newRow("CRLF value")
        << QByteArray("[Skin]\r\nindex=1\r\n[Title]\r\nKVMessage=x\r\n") << "Skin/index"
        << QVariant(2) << QByteArray("[Skin]\r\nindex=2\r\n[Title]\r\nKVMessage=x\r\n");
    QTest::newRow("CRLF missing section")
        << QByteArray("[Skin]\r\nindex=1\r\n") << "Year/YearSpan" << QVariant(20)
        << QByteArray("[Skin]\r\nindex=1\r\n[Year]\r\nYearSpan=20\r\n");
    // The bytes before [Title] must come through unchanged, and a value with a character outside
    // the Basic Multilingual Plane is written as plain UTF-8.
    QTest::newRow("UTF-8 Chinese value")
        << QByteArray("\xef\xbb\xbf[Title]\nKVMessage=\xe5\xbb\xba\xe7\xad\x91\n[Skin]\nindex=1\n")
        << "Title/KVMessage" << QVariant(QStringLiteral("建筑精选 😀"))
        << QByteArray("\xef\xbb\xbf[Title]\nKVMessage=\xe5\xbb\xba\xe7\xad\x91\xe7\xb2\xbe\xe9\x80\x89"
                      " \xf0\x9f\x98\x80\n[Skin]\nindex=1\n");
    // Indentation and the spaces around = stay; only the value text changes.
    QTest::newRow("spacing kept")
        << QByteArray("[Skin]\n  index = 3\n") << "Skin/index" << QVariant(6)
        << QByteArray("[Skin]\n  index = 6\n");
    // Names match as the readers (QSettings) match them: with their letter case.
    QTest::newRow("other letter case is another key")
        << QByteArray("[skin]\nINDEX=3\n") << "Skin/index" << QVariant(6)
        << QByteArray("[skin]\nINDEX=3\n[Skin]\nindex=6\n");
    // An empty before means the file is never written, so the save starts from a missing file.
    QTest::newRow("empty file") << QByteArray() << "Skin/index" << QVariant(2)
                                << QByteArray("[Skin]\nindex=2\n");
    // The quotes and the backslash in the value are each written with a backslash in front, and
    // the comment after the key stays.
    QTest::newRow("key without a section")
        << QByteArray("[General]\nuserinfo=a\n; kept\n") << "userinfo"
        << QVariant(QStringLiteral("say \"hi\"\\n"))
        << QByteArray("[General]\nuserinfo=say \\\"hi\\\"\\\\n\n; kept\n");
    // Only the key inside the named section counts; the same name under [A] stays at 1.
    QTest::newRow("same name in another section untouched")
        << QByteArray("[A]\nindex=1\n[Skin]\nindex=1\n") << "Skin/index" << QVariant(3)
        << QByteArray("[A]\nindex=1\n[Skin]\nindex=3\n");
}

// A write changes the one value in the file's own text; QSettings reads back what was
// written.
void TestSaveFile::iniValueChangesOnlyItsLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NewSendConfig.ini"));
    // The empty-file row skips writing, so the save meets a missing file and must create it.
    if (!before.isEmpty())
        writeFile(path, before);
    QString error;
    QVERIFY2(platform::saveIniValue(path, key, value, &error), qPrintable(error));
    QCOMPARE(readAll(path), after);
    const QSettings settings(path, QSettings::IniFormat);
    // Compared as strings, so an integer value read back as text still matches.
    QCOMPARE(settings.value(key).toString(), value.toString());
    // No temporary or backup file may remain next to the ini.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("NewSendConfig.ini")});
}

// QSettings keeps each file's values for the whole process and reads the file again only when
// its size or time changed: values of one length written in quick turns must still be seen.
void TestSaveFile::iniValueSeenAtOnceBySettings()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TvN.ini"));
    writeFile(path, "; the user's store\n[General]\nUpdateTest=0\n");
    // Alternating 1 and 0 keeps the file the same size on every turn, and the turns follow each
    // other closely, so the check passes only if each save lets QSettings notice the change.
    for (int turn = 1; turn <= 200; ++turn) {
        const int value = turn % 2;
        QVERIFY(platform::saveIniValue(path, QStringLiteral("UpdateTest"), value));
        const QSettings settings(path, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("UpdateTest")).toInt(), value);
    }
    // The leading comment line must survive all 200 rewrites.
    QVERIFY(readAll(path).startsWith("; the user's store\n"));
}

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
