/*
 * Tests InstallMoreTool, which takes an online entry and checks its package in
 * System/MoreTools/<folder> against the entry's Sha256. It then runs the package and adds or
 * replaces a TToolsMgr item pointing at the program under System/Tools. The packages here are
 * shell scripts from scriptPackage that append to a marker file, so a test can tell whether a
 * package ran. The private helpers build a manager over the fixture's catalogue and place package
 * and picture where the download leaves them. A final test covers RemoveInstalledEntries pruning
 * the more-tools catalogue.
 */
#include "MoreToolsFixture.h"
#include "catalogue/logic/ConfigViteItem.h"
#include "catalogue/logic/ToolsMgr.h"
#include "online/moretools/DownloadCheck.h"
#include "online/moretools/MoreToolsInstall.h"

#include <QCryptographicHash>
#include <QProcess>

using namespace MoreToolsTest;

namespace {

// Gives lowercase hex, the form these tests store in an entry's Sha256.
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A package that notes each run in `marker`, then installs `program` (a script) unless told
// to fail.
QByteArray scriptPackage(const QString &marker, const QString &program, int exitCode = 0)
{
    // The marker line runs first, so a package that then fails still leaves a trace; an empty
    // program writes no tool file, and exitCode becomes the script's exit status. Paths are
    // single-quoted for the shell.
    return "#!/bin/sh\necho ran >> '" + marker.toUtf8() + "'\n"
        + (program.isEmpty() ? QByteArray()
                             : "printf '#!/bin/sh\\nexit 0\\n' > '" + program.toUtf8()
                   + "'\nchmod 755 '" + program.toUtf8() + "'\n")
        + "exit " + QByteArray::number(exitCode) + "\n";
}

} // namespace

// The helpers are private members, not slots, so Qt Test does not run them as test functions.
class TestMoreToolsInstall : public QObject
{
    Q_OBJECT

    // The tool box manager over the fixture's catalogue.
    std::unique_ptr<TToolsMgr> manager(const Fixture &fx)
    {
        auto mgr = std::make_unique<TToolsMgr>(fx.path("System/ToolsConfig.xml"),
                                               fx.path("System/UserToolsConfig.xml"),
                                               fx.path("System/NoImage.png"));
        // Called here so every test receives a manager already initialised from the fixture's
        // files.
        mgr->InitConfigFile();
        return mgr;
    }

    // Puts a downloaded package and picture where the window leaves them.
    void download(const Fixture &fx, const QString &folder, const QByteArray &package,
                  bool picture = true)
    {
        // The package always lands at <folder>/<folder>.exe below System/MoreTools.
        writeFile(fx.path("System/MoreTools/" + folder + "/" + folder + ".exe"), package);
        // The picture is always RebarWeight's served image, whatever the folder; passing false
        // leaves no picture so the nopicture refusal can be tested.
        if (picture)
            writeFile(fx.path("System/MoreTools/" + folder + "/" + folder + ".png"),
                      readFile(fx.servedFile("TVNUpdate/MoreTools/RebarWeight/RebarWeight.png")));
    }

    // Both folders end in a slash, the form InstallMoreTool receives them in.
    QString moreTools(const Fixture &fx) { return fx.path("System/MoreTools") + "/"; }
    QString tools(const Fixture &fx) { return fx.path("System/Tools") + "/"; }

private slots:
    // The stand-in's real package: the tool box gains a tile whose program runs.
    void installsRealPackage()
    {
        Fixture fx;
        QVERIFY(fx.ok);
        TConfigViteItemList online;
        TConfigViteItem::ReadViewItemsFile(fx.catalogueOnServer(), online);
        const TConfigViteItem &rebar = *online.front();
        QCOMPARE(rebar.FolderName, QStringLiteral("RebarWeight"));
        // The real served package is put where the download leaves it, and the online entry
        // carries its digest.
        download(fx, rebar.FolderName,
                 readFile(fx.servedFile("TVNUpdate/MoreTools/RebarWeight/RebarWeight.exe")));

        auto mgr = manager(fx);
        const size_t before = mgr->FConfigViewItems.size();
        TConfigViteItem *added
            = InstallMoreTool(&rebar, cvitAdd, mgr.get(), moreTools(fx), tools(fx));
        QVERIFY(added);
        QCOMPARE(mgr->FConfigViewItems.size(), before + 1);
        QCOMPARE(mgr->FConfigViewItems.back().get(), added);
        const QString program
            = QFileInfo(fx.path("System/Tools/RebarWeight/RebarWeight")).absoluteFilePath();
        // ExeFileName becomes the absolute path of the installed program without the .exe suffix,
        // while the .exe package is also kept beside it.
        QCOMPARE(added->ExeFileName, program);
        QCOMPARE(added->ImageFileName,
                 QFileInfo(fx.path("System/Tools/RebarWeight/RebarWeight.png")).absoluteFilePath());
        QCOMPARE(added->ItemID, 101);
        QCOMPARE(added->Text, QStringLiteral("钢筋重量"));
        QVERIFY(QFileInfo(program).isExecutable());
        QVERIFY(QFile::exists(fx.path("System/Tools/RebarWeight/RebarWeight.exe")));
        QCOMPARE(readFile(fx.path("System/Tools/RebarWeight/calc.ini")),
                 QByteArray("[Calc]\nKind=rebar\nTitle=钢筋重量\n"));
        // The tool is a real program: it starts (and is stopped again here).
        QProcess tool;
        tool.setProgram(program);
        // The offscreen platform lets the tool open its window without a display.
        tool.setProcessEnvironment([] {
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            return env;
        }());
        tool.start();
        QVERIFY(tool.waitForStarted());
        QVERIFY(!tool.waitForFinished(1000)); // its window stays up
        tool.kill();
        tool.waitForFinished();
    }

    // An update takes the online entry's fields and keeps the installed tool's place.
    void updateKeepsIndex()
    {
        Fixture fx;
        QVERIFY(fx.ok);
        // Tool 7 is installed at version 1.2 with Index 5, while the entry below asks for Index
        // 99.
        fx.setInstalled({{7, "1.2", 5}});
        const QString marker = fx.path("ran.txt");
        const QByteArray package = scriptPackage(marker, "tool");
        download(fx, "Tool7", package);
        TConfigViteItem entry;
        entry.ItemID = 7;
        entry.Version = "1.10";
        entry.FolderName = "Tool7";
        entry.ExeName = "tool";
        entry.Text = "新版";
        entry.Index = 99;
        entry.Sha256 = sha256(package);
        auto mgr = manager(fx);
        TConfigViteItem *updated
            = InstallMoreTool(&entry, cvitUpdate, mgr.get(), moreTools(fx), tools(fx));
        QVERIFY(updated);
        // Index 99 from the entry is ignored, and the other fields come from the online entry.
        QCOMPARE(updated->Index, 5);
        QCOMPARE(updated->Version, QStringLiteral("1.10"));
        QCOMPARE(updated->Text, QStringLiteral("新版"));
        QCOMPARE(updated->ExeFileName,
                 QFileInfo(fx.path("System/Tools/Tool7/tool")).absoluteFilePath());
        // The marker holds a single line, so the package ran exactly once.
        QCOMPARE(readFile(marker), QByteArray("ran\n"));
        mgr->SaveXml();
        TConfigViteItemList saved;
        TConfigViteItem::ReadViewItemsFile(fx.path("System/ToolsConfig.xml"), saved);
        // After SaveXml there are still two entries, so the update replaced the installed one
        // instead of appending, and it keeps Index 5.
        QCOMPARE(saved.size(), size_t(2));
        QCOMPARE(saved.back()->Index, 5);
        QCOMPARE(saved.back()->Version, QStringLiteral("1.10"));
    }

    void refused_data()
    {
        // Only the rows whose package starts and then fails record a run; every other refusal
        // happens before the package is started.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ran"); // the package ran before the failure
        QTest::newRow("package tampered") << "tampered" << false;
        QTest::newRow("no digest in the catalogue") << "nodigest" << false;
        QTest::newRow("digest of another file") << "otherdigest" << false;
        QTest::newRow("package cut short") << "truncated" << false;
        QTest::newRow("picture missing") << "nopicture" << false;
        QTest::newRow("package missing") << "nopackage" << false;
        QTest::newRow("empty package") << "empty" << false;
        QTest::newRow("update of a tool not installed") << "noinstalled" << false;
        QTest::newRow("folder name climbing out") << "climbing" << false;
        QTest::newRow("program name with a folder") << "exepath" << false;
        QTest::newRow("package cannot start") << "cannotstart" << false;
        QTest::newRow("package fails") << "fails" << true;
        QTest::newRow("package leaves no program") << "noprogram" << true;
    }

    // Every refusal leaves the tool box as it was; what does not match the catalogue's digest
    // is neither copied nor run.
    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ran);
        Fixture fx;
        QVERIFY(fx.ok);
        const QString marker = fx.path("ran.txt");
        // The noprogram package writes no tool and the fails package exits with 1; the digest is
        // taken before the changes below, so tampered and truncated packages no longer match it.
        QByteArray package = scriptPackage(marker, kind == u"noprogram" ? QString() : "tool",
                                           kind == u"fails" ? 1 : 0);
        TConfigViteItem entry;
        entry.ItemID = 7;
        entry.FolderName = "Tool7";
        entry.ExeName = "tool";
        entry.Sha256 = sha256(package);
        TConfigViewItemType type = cvitAdd;
        bool picture = true;
        // nodigest and otherdigest break the entry's side instead, while empty and cannotstart
        // recompute the digest so that only later checks can refuse them.
        if (kind == u"tampered")
            package.replace("exit 0", "echo tampered >> '" + marker.toUtf8() + "'\nexit 0");
        else if (kind == u"nodigest")
            entry.Sha256.clear();
        else if (kind == u"otherdigest")
            entry.Sha256 = sha256("other");
        else if (kind == u"truncated")
            package.chop(5);
        else if (kind == u"nopicture")
            picture = false;
        else if (kind == u"empty")
            package.clear(), entry.Sha256 = sha256({});
        else if (kind == u"noinstalled")
            type = cvitUpdate;
        else if (kind == u"cannotstart")
            package = "\x01\x02 not a program", entry.Sha256 = sha256(package);
        // nopackage writes no package file at all.
        if (kind != u"nopackage")
            download(fx, "Tool7", package, picture);
        // The names change after the download, so the files sit in Tool7 while the entry names a
        // path leaving it.
        if (kind == u"climbing") {
            entry.FolderName = "../Tool7";
        } else if (kind == u"exepath") {
            entry.ExeName = "../tool";
        }

        auto mgr = manager(fx);
        const QByteArray catalogueBefore = readFile(fx.path("System/ToolsConfig.xml"));
        const size_t before = mgr->FConfigViewItems.size();
        // Every row must make InstallMoreTool return null while the manager's list and the saved
        // ToolsConfig.xml stay unchanged.
        QVERIFY(!InstallMoreTool(&entry, type, mgr.get(), moreTools(fx), tools(fx), 10000));
        QCOMPARE(mgr->FConfigViewItems.size(), before);
        QCOMPARE(readFile(fx.path("System/ToolsConfig.xml")), catalogueBefore);
        // The marker exists only when the package ran, matching the ran column.
        QCOMPARE(QFile::exists(marker), ran);
        // No half-installed tool is left, and nothing lands beside the tools folder.
        QVERIFY(!QFile::exists(fx.path("System/Tools/Tool7")));
        // System/Tool7 is where ../Tool7 would resolve relative to System/Tools/, the place a
        // climbing name would write to.
        QVERIFY(!QFile::exists(fx.path("System/Tool7")));
        // A package that does not match is not kept either.
        if (kind == u"tampered" || kind == u"otherdigest" || kind == u"truncated")
            QVERIFY(!QFile::exists(fx.path("System/MoreTools/Tool7/Tool7.exe")));
    }

    // Installed tools leave the more-tools catalogue; the rest stays as it was.
    void removeInstalledEntries()
    {
        Fixture fx;
        QVERIFY(fx.ok);
        const QString file = fx.path("System/MoreTools/MoreToolsConfig.xml");
        QVERIFY(QFile::copy(fx.catalogueOnServer(), file));
        // Removing 101 and 103 from the three served entries leaves only 102, with its Sha256 and
        // the XML declaration and root kept.
        RemoveInstalledEntries(file, {101, 103});
        TConfigViteItemList left;
        TConfigViteItem::ReadViewItemsFile(file, left);
        QCOMPARE(left.size(), size_t(1));
        QCOMPARE(left.front()->ItemID, 102);
        QVERIFY(!left.front()->Sha256.isEmpty());
        QVERIFY(readFile(file).startsWith(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MoreToolsConfig>"));

        // A missing file is left alone.
        QVERIFY(QFile::remove(file));
        RemoveInstalledEntries(file, {102});
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TestMoreToolsInstall)
#include "tst_moretoolsinstall.moc"
