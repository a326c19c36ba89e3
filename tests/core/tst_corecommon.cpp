/*
 * Exercises the shared helpers of core/CoreCommon with Qt Test: version comparison, byte-limited
 * text cutting, QVariant conversions, path lookup under the program directory, the settings file
 * and its skin index, the version store, text files, process lookup and installer runs. Before
 * every test function, init makes a fresh temporary folder the program directory, so every
 * settings and program path resolves inside it. Cleanup clears that directory before deleting the
 * folder. Data-driven tests pair a _data function that adds named columns and rows with a test
 * body that fetches them by the same names.
 */
#include "platform/core/AppError.h"
#include "platform/core/RegistryStore.h"
#include "core/CoreCommon.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates any missing parent folders first, so a test can write a deep path such as
// System/Tools/... in one call. On failure QVERIFY returns only from this helper, but the failure
// is still recorded against the running test.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestCommon : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newerVersion_data();
    void newerVersion();
    void cutToAnsiBytes_data();
    void cutToAnsiBytes();
    void variantConversions_data();
    void variantConversions();
    void variantToBoolRejectsOtherText();

    void programPathIgnoresCaseAndSeparator_data();
    void programPathIgnoresCaseAndSeparator();

    void skinIndex_data();
    void skinIndex();
    void skinIndexWriteCreatesFile();
    void skinChangeKeepsSettingsText();
    void skinIndexWriteFailureNamesFile();
    void settingsTextKeepsCommas();
    void installedVersion();

    void utf8FileKeepsByteOrderMark();
    void missingOrEmptyFiles();
    void processLookupIgnoresCase();
    void installerRunsInPackageFolder();
    void installerOutcome_data();
    void installerOutcome();

private:
    // Owned by the test object: created in init and deleted in cleanup, so each test function
    // starts with an empty folder.
    QTemporaryDir *m_dir = nullptr;
};

// Runs before every test function. Test mode keeps QStandardPaths away from the real user's
// folders. SetProgramDirectory makes the temporary folder the base for ProgramPath,
// SettingsFilePath and the skin helpers.
void TestCommon::init()
{
    QStandardPaths::setTestModeEnabled(true);
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    SetProgramDirectory(m_dir->path());
}

void TestCommon::cleanup()
{
    // Cleared before the folder is deleted, so nothing resolves paths into a directory that no
    // longer exists.
    SetProgramDirectory(QString());
    delete m_dir;
    m_dir = nullptr;
}

void TestCommon::newerVersion_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<bool>("newer");
    // Rows compare numeric parts from the left, so 1.10 beats 1.9 because 10 > 9, not by text
    // order. A candidate that runs out of parts (1.0 vs 1.0.1), or that differs only in a fourth
    // part, counts as not newer. So do equal, non-numeric and empty-installed inputs.
    QTest::newRow("1.10 > 1.9") << "1.10" << "1.9" << true;
    QTest::newRow("1.5 < 2.0") << "1.5" << "2.0" << false;
    QTest::newRow("2.0 > 1.9.9") << "2.0" << "1.9.9" << true;
    QTest::newRow("1.0 vs 1.0.1: missing part") << "1.0" << "1.0.1" << false;
    QTest::newRow("fourth part not looked at") << "1.0.0.1" << "1.0.0" << false;
    QTest::newRow("not a number") << "1.a" << "1.0" << false;
    QTest::newRow("equal") << "3.2.1" << "3.2.1" << false;
    QTest::newRow("empty installed") << "1.0" << "" << false;
    QTest::newRow("later part decides") << "1.2.10" << "1.2.9" << true;
}

void TestCommon::newerVersion()
{
    QFETCH(QString, candidate);
    QFETCH(QString, installed);
    QFETCH(bool, newer);
    QCOMPARE(IsNewerVersion(candidate, installed), newer);
}

void TestCommon::cutToAnsiBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");
    // The expected rows count each of these Chinese characters as two bytes: nine of them make 18
    // bytes, so a 12-byte limit keeps six.
    QTest::newRow("nine Chinese keep six") << u"建筑工程计算器大全"_qs << 12 << u"建筑工程计算"_qs;
    // ABCDE takes 5 bytes and three characters bring it to 11. The next character would need bytes
    // 12 and 13, so it is dropped whole rather than split, leaving 11 bytes.
    QTest::newRow("lead byte at 12th") << u"ABCDE建筑工程计算"_qs << 12 << u"ABCDE建筑工"_qs;
    // 2 + 5 × 2 = 12 bytes fits the limit exactly, so the text comes back unchanged.
    QTest::newRow("exactly 12 bytes") << u"AB建筑工程计"_qs << 12 << u"AB建筑工程计"_qs;
    QTest::newRow("short Latin") << u"Calc"_qs << 12 << u"Calc"_qs;
    // Latin text is one byte per character, so 16 letters are cut to the first 12.
    QTest::newRow("long Latin") << u"ABCDEFGHIJKLMNOP"_qs << 12 << u"ABCDEFGHIJKL"_qs;
    QTest::newRow("empty") << QString() << 12 << QString();
}

void TestCommon::cutToAnsiBytes()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    QCOMPARE(CutToAnsiBytes(text, limit), expected);
}

void TestCommon::variantConversions_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<QString>("asText");
    QTest::addColumn<bool>("asBool");
    // A null variant and empty text both give 0, empty text and false. Numeric text is true when
    // nonzero, so 42 and -3 are true and 0 is false. Text reading true in any letter case, and a
    // real bool true, are true but convert to 0 as numbers.
    QTest::newRow("null") << QVariant() << 0 << QString() << false;
    QTest::newRow("empty text") << QVariant(QString()) << 0 << QString() << false;
    QTest::newRow("number text") << QVariant(u"42"_qs) << 42 << u"42"_qs << true;
    QTest::newRow("zero") << QVariant(0) << 0 << u"0"_qs << false;
    QTest::newRow("negative") << QVariant(u"-3"_qs) << -3 << u"-3"_qs << true;
    QTest::newRow("TRUE any case") << QVariant(u"TrUe"_qs) << 0 << u"TrUe"_qs << true;
    QTest::newRow("false") << QVariant(u"false"_qs) << 0 << u"false"_qs << false;
    QTest::newRow("bool value") << QVariant(true) << 0 << u"true"_qs << true;
}

void TestCommon::variantConversions()
{
    QFETCH(QVariant, value);
    QFETCH(int, asInt);
    QFETCH(QString, asText);
    QFETCH(bool, asBool);
    QCOMPARE(VariantToInt(value), asInt);
    QCOMPARE(VariantToText(value), asText);
    QCOMPARE(VariantToBool(value), asBool);
}

void TestCommon::variantToBoolRejectsOtherText()
{
    // Bool conversion throws AppError for text such as yes. Int conversion of partly numeric text
    // such as 12abc quietly gives 0.
    QVERIFY_THROWS_EXCEPTION(AppError, VariantToBool(QVariant(u"yes"_qs)));
    QCOMPARE(VariantToInt(QVariant(u"12abc"_qs)), 0);
}

void TestCommon::programPathIgnoresCaseAndSeparator_data()
{
    QTest::addColumn<QString>("relative");
    // All three spellings must reach the file created below as System/kvNews. Back and forward
    // slashes both work, a leading backslash is tolerated, and each path part matches regardless
    // of letter case.
    QTest::newRow("backslashes, lower case dir") << u"system\\kvNews"_qs;
    QTest::newRow("slashes") << u"System/kvNews"_qs;
    QTest::newRow("doubled separator") << u"\\System\\KVNEWS"_qs;
}

void TestCommon::programPathIgnoresCaseAndSeparator()
{
    QFETCH(QString, relative);
    writeFile(m_dir->filePath(QStringLiteral("System/kvNews")), "x");
    const QString path = ProgramPath(relative);
    // Canonical paths are compared, so only the file reached matters and not how its path is
    // spelled.
    QCOMPARE(QFileInfo(path).canonicalFilePath(),
             QFileInfo(m_dir->filePath(QStringLiteral("System/kvNews"))).canonicalFilePath());
    // A name that exists in no case keeps the part that does resolve.
    QCOMPARE(ProgramPath(u"SYSTEM\\missing.txt"_qs), m_dir->path() + u"/System/missing.txt"_qs);
}

void TestCommon::skinIndex_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("index");
    // Empty content means no settings file is written at all. Only indexes 1 to 6 are taken as
    // they are; 0, 7, text, and a missing file or section all fall back to 1.
    QTest::newRow("no file") << QByteArray() << 1;
    QTest::newRow("no Skin section") << QByteArray("[Year]\nYearSpan=3\n") << 1;
    QTest::newRow("3") << QByteArray("[Skin]\nindex=3\n") << 3;
    QTest::newRow("6") << QByteArray("[Skin]\nindex=6\n") << 6;
    QTest::newRow("0 counts as 1") << QByteArray("[Skin]\nindex=0\n") << 1;
    QTest::newRow("7 counts as 1") << QByteArray("[Skin]\nindex=7\n") << 1;
    QTest::newRow("not a number") << QByteArray("[Skin]\nindex=blue\n") << 1;
}

// QTest pairs skinIndex_data with skinIndex by name, so this test sitting between them changes
// nothing. Values holding commas, a full-width semicolon and a plain semicolon must come back as
// one whole string rather than being split or cut off.
void TestCommon::settingsTextKeepsCommas()
{
    writeFile(SettingsFilePath(), "[Title]\nKVMessage=建筑精选, 每日更新\n[NewsPath]\n"
                                  "path=http://127.0.0.1:8731/news?a=1,2&b=3\n"
                                  "[Share]\nSummary=工具箱；免费;好用\n");
    const auto read = [](const char *section, const char *key) {
        return VariantToText(ReadSettingsValue(SettingsFilePath(), QLatin1String(section),
                                               QLatin1String(key)));
    };
    QCOMPARE(read("Title", "KVMessage"), QStringLiteral("建筑精选, 每日更新"));
    QCOMPARE(read("NewsPath", "path"), QStringLiteral("http://127.0.0.1:8731/news?a=1,2&b=3"));
    QCOMPARE(read("Share", "Summary"), QStringLiteral("工具箱；免费;好用"));
}

void TestCommon::skinIndex()
{
    QFETCH(QByteArray, content);
    QFETCH(int, index);
    // Writing only non-empty content leaves the no file row with no settings file in the fresh
    // folder.
    if (!content.isEmpty())
        writeFile(SettingsFilePath(), content);
    QCOMPARE(ReadSkinIndex(), index);
    // The picture name follows the index that is read, so every fallback row must also map to
    // img1.png.
    QCOMPARE(QFileInfo(SkinPictureFile(ReadSkinIndex())).fileName(),
             QStringLiteral("img%1.png").arg(index));
}

void TestCommon::skinIndexWriteCreatesFile()
{
    // Only the System folder exists, so the first write has to create the settings file itself.
    QDir().mkpath(m_dir->filePath(QStringLiteral("System")));
    WriteSkinIndex(4);
    QCOMPARE(ReadSkinIndex(), 4);
    // Other sections survive a write.
    writeFile(SettingsFilePath(), "[Title]\nKVMessage=建筑精选\n[Skin]\nindex=2\n");
    WriteSkinIndex(5);
    QCOMPARE(ReadSkinIndex(), 5);
    QCOMPARE(ReadSettingsValue(SettingsFilePath(), u"Title"_qs, u"KVMessage"_qs).toString(),
             u"建筑精选"_qs);
}

// The skin change writes its one line; the news viewer still opens the whole address.
void TestCommon::skinChangeKeepsSettingsText()
{
    QDir().mkpath(m_dir->filePath(QStringLiteral("System")));
    // The file has CRLF line endings, comment lines starting with ';', a blank line and a value
    // that itself contains ';'. The byte comparison below expects all of it unchanged except the
    // one rewritten value.
    const QByteArray before = "; Tovarin \xe8\xae\xbe\xe7\xbd\xae\r\n[Skin]\r\nindex=1\r\n\r\n"
                              "[Title]\r\nKVMessage=\xe5\xbb\xba\xe7\xad\x91\xe7\xb2\xbe\xe9\x80\x89\r\n"
                              "[NewsPath]\r\n; the list page of the maker's site\r\n"
                              "path=http://127.0.0.1:8731/news/list.aspx?a=1;b=2\r\n";
    writeFile(SettingsFilePath(), before);
    WriteSkinIndex(3);
    QByteArray after = before;
    after.replace("index=1", "index=3");
    QFile file(SettingsFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), after);
    QCOMPARE(ReadSkinIndex(), 3);
    // The semicolon inside the address is part of the value, not the start of a comment, so the
    // whole address is read back.
    QCOMPARE(VariantToText(ReadSettingsValue(SettingsFilePath(), u"NewsPath"_qs, u"path"_qs)),
             u"http://127.0.0.1:8731/news/list.aspx?a=1;b=2"_qs);
}

void TestCommon::skinIndexWriteFailureNamesFile()
{
    // A folder where the file should be cannot be written, whoever runs the test.
    QDir().mkpath(m_dir->filePath(QStringLiteral("System/NewSendConfig.ini")));
    // The write must throw an AppError whose message names the settings path; reaching QFAIL means
    // no error was raised.
    try {
        WriteSkinIndex(3);
        QFAIL("no error raised");
    } catch (const AppError &error) {
        QCOMPARE(error.message(), u"Unable to write to "_qs + SettingsFilePath());
    }
    // After the failed write nothing is readable, so the index falls back to 1.
    QCOMPARE(ReadSkinIndex(), 1);
}

void TestCommon::installedVersion()
{
    // A store file that does not exist yet reads as no version, and the caption is then only its
    // prefix. Once RegistryStore writes Ver to that file, both return the version.
    const QString store = m_dir->filePath(QStringLiteral("TvN.ini"));
    QCOMPARE(ReadInstalledVersion(store), QString());
    QCOMPARE(VersionCaption(store), u"版本号："_qs);
    platform::RegistryStore(store, QString()).write(u"Ver"_qs, u"2.3.1"_qs);
    QCOMPARE(ReadInstalledVersion(store), u"2.3.1"_qs);
    QCOMPARE(VersionCaption(store), u"版本号：2.3.1"_qs);
}

void TestCommon::utf8FileKeepsByteOrderMark()
{
    const QString path = m_dir->filePath(QStringLiteral("News.txt"));
    writeFile(path, "\xEF\xBB\xBF{\"news\":\"建筑\"}");
    const QString text = ReadUtf8TextFile(path);
    // The UTF-8 byte order mark is not stripped: it arrives as U+FEFF at index 0, ahead of the
    // JSON text. A missing file throws AppError rather than returning empty text.
    QCOMPARE(text.at(0), QChar(0xFEFF));
    QCOMPARE(text.mid(1), u"{\"news\":\"建筑\"}"_qs);
    QVERIFY_THROWS_EXCEPTION(AppError, ReadUtf8TextFile(m_dir->filePath(QStringLiteral("none"))));
}

void TestCommon::missingOrEmptyFiles()
{
    const QString path = m_dir->filePath(QStringLiteral("pkg.exe"));
    // A missing file and a zero-byte file both count as missing or empty; one byte is enough to
    // count as present.
    QVERIFY(IsFileMissingOrEmpty(path));
    writeFile(path, QByteArray());
    QVERIFY(IsFileMissingOrEmpty(path));
    writeFile(path, "x");
    QVERIFY(!IsFileMissingOrEmpty(path));
    DeleteFileIfExists(path);
    QVERIFY(!QFile::exists(path));
    DeleteFileIfExists(path); // a second time is quiet
}

void TestCommon::processLookupIgnoresCase()
{
    // A copy of sleep under the news viewer's name, started from below System/.
    const QString program = m_dir->filePath(QStringLiteral("System/kvNews"));
    QDir().mkpath(m_dir->filePath(QStringLiteral("System")));
    QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), program));
    // The copy needs the owner execute bit before QProcess can start it.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);

    // This first check shows that no such process exists yet, so the true results below come from
    // this start.
    QVERIFY(!IsProcessRunning(QStringLiteral("KVNEWS")));
    QProcess process;
    process.start(program, {QStringLiteral("30")});
    QVERIFY(process.waitForStarted());
    QVERIFY(IsProcessRunning(QStringLiteral("KVNEWS")));
    QVERIFY(IsProcessRunning(QStringLiteral("kvnews")));
    QVERIFY(IsProcessRunning(program));
    // A name that is only a prefix of the executable name does not match.
    QVERIFY(!IsProcessRunning(QStringLiteral("kvNew")));
    process.kill();
    // Waiting until the killed process has finished lets the final check see it gone.
    process.waitForFinished();
    QVERIFY(!IsProcessRunning(QStringLiteral("KVNEWS")));
}

void TestCommon::installerRunsInPackageFolder()
{
    // The package writes where it runs; the caller's current directory comes back afterwards.
    const QString folder = m_dir->filePath(QStringLiteral("System/Tools/钢筋 计算"));
    // The folder and file names contain a space and non-ASCII characters, which RunInstaller has
    // to pass through intact.
    const QString package = folder + QStringLiteral("/钢筋 计算.sh");
    // The script writes unpacked.txt by a relative name. The file therefore appears in the package
    // folder only if the package runs with that folder as its working directory.
    writeFile(package, "#!/bin/sh\necho done > unpacked.txt\n");
    QFile::setPermissions(package, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString before = QDir::currentPath();

    QVERIFY(RunInstaller(package));

    QCOMPARE(QDir::currentPath(), before);
    QFile unpacked(folder + QStringLiteral("/unpacked.txt"));
    QVERIFY(unpacked.open(QIODevice::ReadOnly));
    QCOMPARE(unpacked.readAll(), QByteArray("done\n"));

    // A package that is gone starts nothing and still restores the directory.
    QVERIFY(!RunInstaller(m_dir->filePath(QStringLiteral("System/Tools/none/none.exe"))));
    QCOMPARE(QDir::currentPath(), before);
}

void TestCommon::installerOutcome_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<QByteArray>("batch"); // empty: no batch file
    QTest::addColumn<bool>("installed");
    // Rows expect true only when the package exits with 0 and any batch file beside it also exits
    // with 0. A non-zero exit of either, or a package file that cannot be started, gives false.
    QTest::newRow("package alone") << QByteArray("#!/bin/sh\nexit 0\n") << QByteArray() << true;
    QTest::newRow("package fails") << QByteArray("#!/bin/sh\nexit 2\n") << QByteArray() << false;
    QTest::newRow("package cannot start") << QByteArray("not a program") << QByteArray() << false;
    QTest::newRow("batch file fails")
        << QByteArray("#!/bin/sh\nexit 0\n") << QByteArray("#!/bin/sh\nexit 1\n") << false;
    QTest::newRow("package and batch file")
        << QByteArray("#!/bin/sh\nexit 0\n") << QByteArray("#!/bin/sh\nexit 0\n") << true;
}

void TestCommon::installerOutcome()
{
    QFETCH(QByteArray, package);
    QFETCH(QByteArray, batch);
    QFETCH(bool, installed);
    const QString folder
        = m_dir->filePath(QStringLiteral("System/Tools/outcome-%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/tool.exe");
    writeFile(path, package);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!batch.isEmpty()) {
        // The batch file is placed under this fixed name in the package's folder. Rows without one
        // leave the package's own exit code to decide.
        const QString bat = folder + QStringLiteral("/注册.bat");
        writeFile(bat, batch);
        QFile::setPermissions(bat, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QCOMPARE(RunInstaller(path, 10000), installed);
}

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_corecommon.moc"
