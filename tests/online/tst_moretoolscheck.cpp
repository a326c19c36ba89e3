/*
 * Exercises the online more-tools check against the fixture's local server. It covers which
 * channel folder the store selects, how the downloaded, signature-checked catalogue is filtered
 * against installed tools, which pictures are fetched and where the rewritten catalogue lands, and
 * the event-loop check with its deadline. Each test builds its own Fixture, changes the store,
 * served files or settings, then drives TToolsUpdateManage in the order CheckUpdate,
 * InitAddToolsConfig, InitAddToolsImage, SaveMoreTools. Assertions cover request counts, files
 * below System/MoreTools and the kept items. The last data-driven tests check plain names and file
 * digests on their own.
 */
#include "FaultServer.h"
#include "MoreToolsFixture.h"
#include "catalogue/logic/ConfigViteItem.h"
#include "online/moretools/DownloadCheck.h"
#include "online/moretools/DownloadInfo.h"
#include "online/moretools/MoreToolsCheck.h"
#include "online/moretools/ToolsUpdateManage.h"
#include "platform/core/AppError.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QTcpServer>

using namespace MoreToolsTest;

namespace {

// Reduces an item list to its ItemID values in list order, so a single QCOMPARE checks both which
// entries were kept and their order.
QList<int> idsOf(const TConfigViteItemList &items)
{
    QList<int> ids;
    for (const auto &item : items)
        ids << item->ItemID;
    return ids;
}

// One online entry in catalogue form.
QByteArray entry(int id, const QString &version, const QString &folder = QString(),
                 const QString &exeName = QStringLiteral("tool"))
{
    // The folder defaults to Tool<id>, so id 7 gives Tool7; a given folder only fills FolderName,
    // while the exe and image paths always use Tool<id> whatever folder is passed.
    const QString name = folder.isEmpty() ? QStringLiteral("Tool%1").arg(id) : folder;
    // The first arg(id) fills every %1, both ItemID and the Text; the multi-argument arg then
    // fills %2 to %5 in order. Folder and program names are HTML-escaped so a value like ../../x
    // stays plain text inside the XML.
    return QStringLiteral("<ViewItem><ItemID>%1</ItemID><Version>%2</Version>"
                          "<FolderName>%3</FolderName><ExeName>%4</ExeName><Text>工具%1</Text>"
                          "<ExeFileName>MoreTools/%5/%5.exe</ExeFileName>"
                          "<ImageFileName>MoreTools/%5/%5.png</ImageFileName></ViewItem>")
        .arg(id)
        .arg(version, name.toHtmlEscaped(), exeName.toHtmlEscaped(),
             QStringLiteral("Tool%1").arg(id))
        .toUtf8();
}

QByteArray onlineCatalogue(const QByteArray &entries)
{
    // Wraps the entries in the XML declaration and root elements; with empty entries it gives a
    // well-formed catalogue that has no ViewItems children.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MoreToolsConfig><ViewItems>" + entries
        + "</ViewItems></MoreToolsConfig>\n";
}

QStringList filesBelow(const QString &dir)
{
    QStringList files;
    // Dirs is included so per-tool folders without files still show up, and paths are made
    // relative and sorted so the result does not depend on the temporary root or on iteration
    // order.
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// Each slot creates its own Fixture, so no store, served file or setting carries over between
// tests or between data rows.
class TestMoreToolsCheck : public QObject
{
    Q_OBJECT

private slots:
    // Rows map the stored flag to the channel folder: absent, 0 and "false" give /TVNUpdate/,
    // while 1 and "true" give /TVNUpdateTest/, covering both numeric and textual values.
    void channelFolder_data()
    {
        QTest::addColumn<QVariant>("updateTest"); // invalid: not in the store
        QTest::addColumn<QString>("folder");
        QTest::newRow("absent") << QVariant() << "/TVNUpdate/";
        QTest::newRow("zero") << QVariant(0) << "/TVNUpdate/";
        QTest::newRow("false") << QVariant(QStringLiteral("false")) << "/TVNUpdate/";
        QTest::newRow("one") << QVariant(1) << "/TVNUpdateTest/";
        QTest::newRow("true") << QVariant(QStringLiteral("true")) << "/TVNUpdateTest/";
    }

    // The channel decides the address and so the catalogue the check finds.
    void channelFolder()
    {
        QFETCH(QVariant, updateTest);
        QFETCH(QString, folder);
        Fixture fx;
        QVERIFY(fx.ok);
        // An invalid QVariant leaves the flag unset, so the absent row exercises the default.
        if (updateTest.isValid())
            fx.setUpdateTest(updateTest);
        QCOMPARE(GetUpdateFolder(fx.store()), folder);
        QCOMPARE(DownloadAddress(QStringLiteral("MoreTools/MoreToolsConfig.xml"), fx.store()),
                 fx.standIn.baseUrl() + folder + QStringLiteral("MoreTools/MoreToolsConfig.xml"));

        // The hit counts below show that CheckUpdate fetches the catalogue and its .sig exactly
        // once each, both from the folder the flag selected.
        TToolsUpdateManage manage(fx.store());
        QVERIFY(manage.CheckUpdate());
        QCOMPARE(fx.hits(folder + QStringLiteral("MoreTools/MoreToolsConfig.xml")), 1);
        QCOMPARE(fx.hits(folder + QStringLiteral("MoreTools/MoreToolsConfig.xml.sig")), 1);
        QVERIFY(manage.InitAddToolsConfig());
        // Only the test channel offers tool 104.
        QCOMPARE(idsOf(manage.ConfigViewItems()).contains(104), folder == u"/TVNUpdateTest/");
    }

    // The store is read for every address, not once.
    void channelReadForEveryAddress()
    {
        Fixture fx;
        QVERIFY(fx.ok);
        QCOMPARE(GetUpdateFolder(fx.store()), QStringLiteral("/TVNUpdate/"));
        // Changing the flag on the same store between calls must change the answer, so the folder
        // cannot be cached from the first read.
        fx.setUpdateTest(1);
        QCOMPARE(GetUpdateFolder(fx.store()), QStringLiteral("/TVNUpdateTest/"));
        fx.setUpdateTest(0);
        QCOMPARE(GetUpdateFolder(fx.store()), QStringLiteral("/TVNUpdate/"));
    }

    void versions_data()
    {
        // Each row gives installed (ItemID, version) pairs, the online entries, the ItemIDs
        // expected to remain in order, and the item type of each remaining entry.
        QTest::addColumn<QList<Installed>>("installed");
        QTest::addColumn<QByteArray>("offered");
        QTest::addColumn<QList<int>>("kept");
        QTest::addColumn<QList<int>>("types");
        // Versions compare part by part as numbers: 1.10 is newer than 1.2 even though it sorts
        // before it as text.
        QTest::newRow("1.10 over 1.2 is an update")
            << QList<Installed> {{7, "1.2"}} << entry(7, "1.10") << QList<int> {7}
            << QList<int> {cvitUpdate};
        QTest::newRow("1.2 over 1.2 is dropped")
            << QList<Installed> {{7, "1.2"}} << entry(7, "1.2") << QList<int> {} << QList<int> {};
        // An ItemID with no installed entry is always offered as an add, whatever its version.
        QTest::newRow("unknown ItemID is added") << QList<Installed> {{7, "1.2"}} << entry(8, "0.1")
                                                 << QList<int> {8} << QList<int> {cvitAdd};
        QTest::newRow("order of the online catalogue kept")
            << QList<Installed> {{2, "1.0"}} << entry(3, "1") + entry(2, "2.0") + entry(1, "1")
            << QList<int> {3, 2, 1} << QList<int> {cvitAdd, cvitUpdate, cvitAdd};
        // With ItemID 5 installed twice, 2.0 comes first and decides, so the offered 1.5 is not
        // newer and is dropped; had 1.0 decided, it would have been kept as an update.
        QTest::newRow("first of two installed entries decides")
            << QList<Installed> {{5, "2.0"}, {5, "1.0"}} << entry(5, "1.5") << QList<int> {}
            << QList<int> {};
        // An entry whose folder name climbs out is dropped without failing the check, and the
        // valid entry after it is still kept as an add.
        QTest::newRow("folder name climbing out")
            << QList<Installed> {} << entry(9, "1", QStringLiteral("../../x")) + entry(10, "1")
            << QList<int> {10} << QList<int> {cvitAdd};
        // A program name with a folder, an absolute program name and a folder name with a drive
        // each drop the entry as well, leaving an empty result.
        QTest::newRow("program name with a folder")
            << QList<Installed> {} << entry(9, "1", QString(), QStringLiteral("bin/tool"))
            << QList<int> {} << QList<int> {};
        QTest::newRow("absolute program name")
            << QList<Installed> {} << entry(9, "1", QString(), QStringLiteral("/usr/bin/x"))
            << QList<int> {} << QList<int> {};
        QTest::newRow("drive in the folder name")
            << QList<Installed> {} << entry(9, "1", QStringLiteral("C:x")) << QList<int> {}
            << QList<int> {};
    }

    void versions()
    {
        QFETCH(QList<Installed>, installed);
        QFETCH(QByteArray, offered);
        QFETCH(QList<int>, kept);
        QFETCH(QList<int>, types);
        Fixture fx;
        QVERIFY(fx.ok);
        fx.setInstalled(installed);
        fx.serveCatalogue(onlineCatalogue(offered));
        TToolsUpdateManage manage(fx.store());
        QVERIFY(manage.CheckUpdate());
        // InitAddToolsConfig reports true exactly when at least one entry remains, and UpdateCount
        // equals the number kept.
        QCOMPARE(manage.InitAddToolsConfig(), !kept.isEmpty());
        QCOMPARE(idsOf(manage.ConfigViewItems()), kept);
        QCOMPARE(manage.UpdateCount(), kept.size());
        QList<int> actual;
        // ItemType is cast to int so the list compares against the int column.
        for (const auto &item : manage.ConfigViewItems())
            actual << int(item->ItemType);
        QCOMPARE(actual, types);
    }

    // Nothing new: false, no picture fetched, the catalogue stays as it came.
    void everythingInstalled()
    {
        Fixture fx;
        QVERIFY(fx.ok);
        fx.setInstalled({{101, "1.0"}, {102, "1.0"}, {103, "1.0"}});
        TToolsUpdateManage manage(fx.store());
        QVERIFY(manage.CheckUpdate());
        QVERIFY(!manage.InitAddToolsConfig());
        // With nothing kept, the local catalogue remains byte for byte as downloaded instead of
        // being rewritten.
        QCOMPARE(readFile(manage.MoreToolsConfig()), readFile(fx.catalogueOnServer()));
        QCOMPARE(fx.hitsEndingWith(QStringLiteral(".png")), 0);
        // Only the catalogue and its signature exist below System/MoreTools, so no per-tool folder
        // was created.
        QCOMPARE(filesBelow(fx.path(QStringLiteral("System/MoreTools"))),
                 QStringList({"MoreToolsConfig.xml", "MoreToolsConfig.xml.sig"}));
    }

    // The whole check: pictures into one folder per tool, the catalogue rewritten with local
    // picture paths, the kinds and the digests; a second check fetches no picture again.
    void fullCheckAndSecondCheck()
    {
        Fixture fx;
        QVERIFY(fx.ok);
        // Installed 102 at 0.9 makes it an update, while 101 and 103 are absent and so added,
        // which gives three pictures to fetch.
        fx.setInstalled({{102, "0.9"}});
        {
            // The inner scope ends the first manager's lifetime before the second check runs.
            TToolsUpdateManage manage(fx.store());
            QVERIFY(manage.CheckUpdate());
            QVERIFY(manage.InitAddToolsConfig());
            manage.InitAddToolsImage();
            manage.SaveMoreTools();
        }
        QCOMPARE(fx.hitsEndingWith(QStringLiteral(".png")), 3);
        for (const char *tool : {"RebarWeight", "ConcreteVolume", "SlopeCalc"}) {
            const QString name = QLatin1String(tool);
            // Each picture is stored as <folder>/<folder>.png below System/MoreTools and must
            // equal the served file byte for byte.
            QCOMPARE(readFile(fx.path("System/MoreTools/" + name + "/" + name + ".png")),
                     readFile(fx.servedFile("TVNUpdate/MoreTools/" + name + "/" + name + ".png")));
        }
        TConfigViteItemList saved;
        TConfigViteItem::ReadViewItemsFile(fx.path("System/MoreTools/MoreToolsConfig.xml"), saved);
        QCOMPARE(idsOf(saved), QList<int>({101, 102, 103}));
        QCOMPARE(saved[0]->ItemType, cvitAdd);
        QCOMPARE(saved[1]->ItemType, cvitUpdate);
        // Pictures are rewritten to the local System/MoreTools copy, while ExeFileName keeps the
        // server-relative MoreTools path, which the digest check below resolves under the served
        // TVNUpdate folder.
        QCOMPARE(saved[0]->ImageFileName,
                 QStringLiteral("System/MoreTools/RebarWeight/RebarWeight.png"));
        QCOMPARE(saved[0]->ExeFileName, QStringLiteral("MoreTools/RebarWeight/RebarWeight.exe"));
        // The saved Sha256 must match the served program, so the digest travels with the rewritten
        // catalogue.
        QVERIFY(FileMatchesSha256(fx.servedFile("TVNUpdate/" + saved[0]->ExeFileName),
                                  saved[0]->Sha256));

        // Second press: the catalogue again, no picture for existing folders, even one whose
        // picture went missing.
        QFile::remove(fx.path("System/MoreTools/SlopeCalc/SlopeCalc.png"));
        TToolsUpdateManage again(fx.store());
        QVERIFY(again.CheckUpdate());
        QVERIFY(again.InitAddToolsConfig());
        again.InitAddToolsImage();
        again.SaveMoreTools();
        // Two catalogue requests in all, one per check, but still three .png requests: the second
        // check fetches no picture for folders that already exist, and the removed picture is not
        // restored.
        QCOMPARE(fx.hits("/TVNUpdate/MoreTools/MoreToolsConfig.xml"), 2);
        QCOMPARE(fx.hitsEndingWith(QStringLiteral(".png")), 3);
        QVERIFY(!QFile::exists(fx.path("System/MoreTools/SlopeCalc/SlopeCalc.png")));
    }

    // A picture missing on the server stays missing; the entry still names its local path.
    void pictureMissingOnServer()
    {
        Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(QFile::remove(fx.servedFile("TVNUpdate/MoreTools/SlopeCalc/SlopeCalc.png")));
        TToolsUpdateManage manage(fx.store());
        QVERIFY(manage.CheckUpdate());
        QVERIFY(manage.InitAddToolsConfig());
        manage.InitAddToolsImage();
        manage.SaveMoreTools();
        // The per-tool folder is created even though its picture could not be downloaded.
        QVERIFY(QFileInfo(fx.path("System/MoreTools/SlopeCalc")).isDir());
        QVERIFY(!QFile::exists(fx.path("System/MoreTools/SlopeCalc/SlopeCalc.png")));
        // The other tools' pictures still arrive, so one missing picture does not stop the rest.
        QVERIFY(QFile::exists(fx.path("System/MoreTools/RebarWeight/RebarWeight.png")));
        // The last entry is SlopeCalc's, and its image path is rewritten to the local file even
        // though that file does not exist.
        QCOMPARE(manage.ConfigViewItems().back()->ImageFileName,
                 QStringLiteral("System/MoreTools/SlopeCalc/SlopeCalc.png"));
    }

    void noUpdate_data()
    {
        // Rows list ways the catalogue fetch or its verification can fail; every row must end the
        // same way.
        QTest::addColumn<QString>("kind");
        QTest::newRow("catalogue missing on the server") << "missing";
        QTest::newRow("server down") << "down";
        QTest::newRow("empty catalogue, signed") << "empty";
        QTest::newRow("unsigned") << "unsigned";
        QTest::newRow("signed by another key") << "otherkey";
        QTest::newRow("tampered after signing") << "tampered";
        QTest::newRow("signature of another file") << "othersig";
        QTest::newRow("catalogue cut short in transfer") << "truncated";
        QTest::newRow("public key missing") << "nokey";
        QTest::newRow("public key setting names another key") << "keysetting";
    }

    // Whatever is wrong with the catalogue, the check finds no update and leaves no
    // catalogue behind, an old one included.
    void noUpdate()
    {
        QFETCH(QString, kind);
        Fixture fx;
        QVERIFY(fx.ok);
        // served is the default channel's catalogue file; good keeps its signed bytes for
        // rewriting and for the stale local copy written below.
        const QString served = fx.catalogueOnServer();
        const QByteArray good = readFile(served);
        if (kind == u"missing") {
            QFile::remove(served);
        } else if (kind == u"down") {
            WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"),
                               QStringLiteral("DownloadUrl"), QStringLiteral("http://127.0.0.1:1"));
        } else if (kind == u"empty") {
            fx.serveCatalogue(QByteArray());
        } else if (kind == u"unsigned") {
            fx.serveCatalogue(good, false);
        } else if (kind == u"otherkey") {
            QTemporaryDir keys;
            QVERIFY(signing::generateKeyPair(keys.filePath("p.pem"), keys.filePath("k.pem")));
            // The .sig is replaced by a signature from a fresh key pair, so the bytes are intact
            // but the fixture's public key does not verify them.
            writeFile(served + ".sig", signing::signWithKeyFile(good, keys.filePath("p.pem")));
        } else if (kind == u"tampered") {
            QByteArray bad = good;
            // One character changes after signing, so the existing .sig no longer matches the
            // served bytes.
            bad.replace("SlopeCalc.exe", "SlopeCalx.exe");
            writeFile(served, bad);
        } else if (kind == u"othersig") {
            QFile::remove(served + ".sig");
            // The test channel's genuine signature is copied over, so a valid signature made for a
            // different file must still be refused.
            QFile::copy(fx.catalogueOnServer("TVNUpdateTest") + ".sig", served + ".sig");
        } else if (kind == u"truncated") {
            fx.useTestServer();
            // Switches to the fixture's test server and cuts the catalogue response at half its
            // length, e.g. 1000 bytes are served as 500.
            fx.server.truncateAt("/TVNUpdate/MoreTools/MoreToolsConfig.xml", good.size() / 2);
        } else if (kind == u"nokey") {
            QFile::remove(fx.path("System/DownloadKey.pem"));
        } else if (kind == u"keysetting") {
            QTemporaryDir keys;
            // A fresh public key is written to System/Other.pem and the DownloadKey setting names
            // it, so the catalogue signed with the fixture's key fails against it.
            QVERIFY(signing::generateKeyPair(keys.filePath("p.pem"), fx.path("System/Other.pem")));
            WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"),
                               QStringLiteral("DownloadKey"), QStringLiteral("System/Other.pem"));
        }
        const QString local = fx.path("System/MoreTools/MoreToolsConfig.xml");
        writeFile(local, good); // from an earlier check
        TToolsUpdateManage manage(fx.store());
        manage.SetTimeout(5000);
        QVERIFY(!manage.CheckUpdate());
        // A failed check removes even the stale catalogue and signature written above, so a later
        // step never reads an old or unverified file.
        QVERIFY(!QFile::exists(local));
        QVERIFY(!QFile::exists(local + ".sig"));
    }

    // The check the more button runs: on the event loop, and it says which way it ended.
    // Whatever the server does, it ends within its deadline; only a check that found tools
    // leaves a catalogue behind.
    void checkOnTheLoop_data()
    {
        // Each row maps a server behaviour to the result finished must carry: NoConnection for a
        // refused, silent or dripping server, and NotVerified for an unsigned or empty catalogue.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("result");
        QTest::newRow("new tools") << "new" << int(TMoreToolsCheck::Found);
        QTest::newRow("everything installed") << "installed" << int(TMoreToolsCheck::NothingNew);
        QTest::newRow("server down") << "down" << int(TMoreToolsCheck::NoConnection);
        QTest::newRow("silent server") << "silent" << int(TMoreToolsCheck::NoConnection);
        QTest::newRow("dripping server") << "drip" << int(TMoreToolsCheck::NoConnection);
        QTest::newRow("unsigned") << "unsigned" << int(TMoreToolsCheck::NotVerified);
        QTest::newRow("empty catalogue") << "empty" << int(TMoreToolsCheck::NotVerified);
    }

    void checkOnTheLoop()
    {
        QFETCH(QString, kind);
        QFETCH(int, result);
        Fixture fx;
        QVERIFY(fx.ok);
        const QByteArray good = readFile(fx.catalogueOnServer());
        // faulty is contacted only by the silent and drip rows, which point DownloadUrl at its
        // address.
        faults::FaultServer faulty;
        const QByteArray cataloguePath = "/TVNUpdate/MoreTools/MoreToolsConfig.xml";
        if (kind == u"installed") {
            fx.setInstalled({{101, "1.0"}, {102, "1.0"}, {103, "1.0"}});
        } else if (kind == u"down") {
            // Listening on port 0 obtains a free port, and closing it at once leaves a port where
            // nothing listens, so the connection is refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            const quint16 port = closed.serverPort();
            closed.close();
            WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"),
                               QStringLiteral("DownloadUrl"),
                               QStringLiteral("http://127.0.0.1:%1").arg(port));
        } else if (kind == u"silent" || kind == u"drip") {
            faulty.set(cataloguePath,
                       kind == u"silent" ? faults::Fault::Silent : faults::Fault::Drip);
            WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"),
                               QStringLiteral("DownloadUrl"), faulty.baseUrl());
        } else if (kind == u"unsigned") {
            fx.serveCatalogue(good, false);
        } else if (kind == u"empty") {
            fx.serveCatalogue(QByteArray());
        }
        const QString local = fx.path("System/MoreTools/MoreToolsConfig.xml");
        writeFile(local, good); // from an earlier check

        TMoreToolsCheck check(fx.store());
        // Only the deadline can end the silent and the dripping server within the test.
        check.SetTimeout(60000);
        // With the timeout at 60000 and the deadline at 800, QTRY_COMPARE's default wait of five
        // seconds suffices only because the deadline fires first.
        check.SetDeadline(800);
        // The spy is attached before Start, so no emission of finished can be missed.
        QSignalSpy finished(&check, &TMoreToolsCheck::finished);
        check.Start();
        // Start returns with the check still running and nothing emitted; the result arrives only
        // through the event loop that QTRY_COMPARE spins.
        QVERIFY(check.IsRunning());
        QCOMPARE(finished.count(), 0);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), result);
        QCOMPARE(int(check.result()), result);
        QVERIFY(!check.IsRunning());
        // A found check leaves the rewritten catalogue with all three tools and RebarWeight's
        // picture; NothingNew is not asserted either way, and every other result must remove the
        // stale copy.
        if (result == TMoreToolsCheck::Found) {
            QCOMPARE(check.UpdateCount(), 3);
            TConfigViteItemList saved;
            TConfigViteItem::ReadViewItemsFile(local, saved);
            QCOMPARE(idsOf(saved), QList<int>({101, 102, 103}));
            QVERIFY(QFile::exists(fx.path("System/MoreTools/RebarWeight/RebarWeight.png")));
        } else if (result != TMoreToolsCheck::NothingNew) {
            QVERIFY(!QFile::exists(local));
            QVERIFY(!QFile::exists(local + ".sig"));
        }
        if (kind == u"silent" || kind == u"drip")
            QCOMPARE(faulty.hitCount(cataloguePath), 1);
        // Waiting a further 100 ms shows finished is emitted only once, even if the request itself
        // ends later.
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
    }

    // The key setting can name the key the catalogue is signed with.
    void keySettingUsed()
    {
        Fixture fx;
        QVERIFY(fx.ok);
        QTemporaryDir keys;
        QVERIFY(signing::generateKeyPair(keys.filePath("p.pem"), keys.filePath("k.pem")));
        const QByteArray good = readFile(fx.catalogueOnServer());
        // Re-signs the served catalogue with a fresh private key, so only the matching public key
        // named in DownloadKey can verify it.
        writeFile(fx.catalogueOnServer() + ".sig",
                  signing::signWithKeyFile(good, keys.filePath("p.pem")));
        WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"),
                           QStringLiteral("DownloadKey"), keys.filePath("k.pem"));
        // DownloadKeyFile returns the setting as written, here an absolute path outside the
        // fixture.
        QCOMPARE(DownloadKeyFile(), keys.filePath("k.pem"));
        TToolsUpdateManage manage(fx.store());
        QVERIFY(manage.CheckUpdate());
    }

    // A signed catalogue that is not XML ends the action with an error.
    void signedButNotXml()
    {
        Fixture fx;
        QVERIFY(fx.ok);
        // serveCatalogue signs by default, as the unsigned rows show by passing false.
        fx.serveCatalogue("this is not a catalogue");
        TToolsUpdateManage manage(fx.store());
        QVERIFY(manage.CheckUpdate());
        // Verification passes, so the failure comes from parsing and surfaces as an AppError
        // thrown from InitAddToolsConfig instead of a false return.
        QVERIFY_THROWS_EXCEPTION(AppError, manage.InitAddToolsConfig());
    }

    void plainNames_data()
    {
        // A plain name is one path component: not empty, not . or .., with no slash, backslash,
        // drive colon or control character and no trailing space; inner spaces, non-Latin letters
        // and a suffix such as .exe are allowed.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("word") << "RebarWeight" << true;
        QTest::newRow("Chinese with space") << "钢筋 计算" << true;
        QTest::newRow("with suffix") << "tool.exe" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("climbing") << "../../x" << false;
        QTest::newRow("backslash") << "..\\x" << false;
        QTest::newRow("absolute") << "/etc" << false;
        QTest::newRow("drive") << "C:" << false;
        QTest::newRow("control character") << "a\nb" << false;
        QTest::newRow("trailing space") << "tool " << false;
    }

    void plainNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(IsPlainName(name), plain);
    }

    void digests_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<bool>("matches");
        // abc is the expected lowercase hex digest the rows pair with the content "abc"; uppercase
        // must also match, while an empty, 63-character or non-hex digest never matches.
        const QString abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        QTest::newRow("equal") << QByteArray("abc") << abc << true;
        QTest::newRow("capital hex") << QByteArray("abc") << abc.toUpper() << true;
        QTest::newRow("other content") << QByteArray("abd") << abc << false;
        QTest::newRow("no digest") << QByteArray("abc") << QString() << false;
        QTest::newRow("digest cut short") << QByteArray("abc") << abc.left(63) << false;
        QTest::newRow("not hex") << QByteArray("abc") << QString(64, QLatin1Char('z')) << false;
    }

    void digests()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, digest);
        QFETCH(bool, matches);
        QTemporaryDir dir;
        writeFile(dir.filePath("f"), content);
        QCOMPARE(FileMatchesSha256(dir.filePath("f"), digest), matches);
        // A missing file never matches, whatever digest is given.
        QVERIFY(!FileMatchesSha256(dir.filePath("missing"), digest));
    }
};

QTEST_GUILESS_MAIN(TestMoreToolsCheck)
#include "tst_moretoolscheck.moc"
