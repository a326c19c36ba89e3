/*
 * Exercises the more-tools window end to end as a Qt widget test. Each slot gets a fresh Fixture
 * from init and usually runs the same check the tool box's more button runs, which fills the
 * more-tools catalogue. It then opens the window over a TToolsMgr read from the fixture's
 * catalogue files and clicks tiles in its list view. Tests wait on each tile's state and job, then
 * destroy the window and read the catalogue files back to see what was installed and what is still
 * offered. The fixture's test server can hold, cut short or release a package, and any message
 * reaching the app error handler fails the test in cleanup.
 */
#include "FaultServer.h"
#include "MoreToolsFixture.h"
#include "catalogue/logic/ToolsMgr.h"
#include "catalogue/ui/KVListView.h"
#include "catalogue/ui/MiniButton.h"
#include "catalogue/ui/ViewItem.h"
#include "catalogue/ui/frmTools.h"
#include "online/moretools/DownloadCheck.h"
#include "online/moretools/MultiDownLoader.h"
#include "online/moretools/ToolsUpdateManage.h"
#include "online/ui/AddMiniButton.h"
#include "online/ui/AddViewItem.h"
#include "online/ui/KVAddListView.h"
#include "online/ui/MoreToolsParts.h"
#include "online/ui/frmMoreTools.h"
#include "shell/GuardedAction.h"
#include "shell/SetTitlefame.h"
#include "support/BuildPaths.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QTest>

using namespace MoreToolsTest;

namespace {

// The check the more button runs; true when the window has something to list.
bool runCheck(const Fixture &fx)
{
    // The manager works on the fixture's store; because of the short-circuit, InitAddToolsConfig
    // runs only after CheckUpdate returns true, and a false from either skips the image and save
    // steps.
    TToolsUpdateManage manage(fx.store());
    if (!manage.CheckUpdate() || !manage.InitAddToolsConfig())
        return false;
    manage.InitAddToolsImage();
    manage.SaveMoreTools();
    return true;
}

// ReadViewItemsFile's return value is ignored, so callers see only whatever items it added to the
// fresh list; a catalogue that cannot be read makes the later byId checks fail rather than this
// call.
TConfigViteItemList readCatalogue(const QString &file)
{
    TConfigViteItemList items;
    TConfigViteItem::ReadViewItemsFile(file, items);
    return items;
}

// Linear search returning a non-owning pointer into the list, valid only while that list lives;
// the first match wins if ids repeat, and nullptr means no item has the id.
const TConfigViteItem *byId(const TConfigViteItemList &items, int id)
{
    for (const auto &item : items) {
        if (item->ItemID == id)
            return item.get();
    }
    return nullptr;
}

// Answers the more-tools window once it is up as the modal window: polled by a timer, so
// the check that runs before it (with its own waits) is never held up.
void whenWindowShown(QObject *context, std::function<void(TfrmMoreTools *)> answer)
{
    // Parented to the context object, so the timer is deleted with the test object even if no
    // window ever appears.
    auto *poll = new QTimer(context);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, context, [poll, answer] {
        // The window is created by the tool box page, not by the test, so it is found as the
        // active modal widget.
        auto *window = qobject_cast<TfrmMoreTools *>(QApplication::activeModalWidget());
        // Not created yet or still hidden: try again on the next 50 ms tick.
        if (!window || !window->isVisible())
            return;
        // Stopped before answer runs: answer may spin the event loop with QTRY waits, and a
        // running timer would then answer the same window twice; deleteLater because this is the
        // timer's own slot.
        poll->stop();
        poll->deleteLater();
        answer(window);
    });
    poll->start();
}

void saveShot(QWidget &window, const QString &name)
{
    // The screenshot folder is made each time; the result of save is not checked, so a failed
    // screenshot never fails a test.
    QDir().mkpath(TVN_SCREENSHOT_DIR);
    window.grab().save(TVN_SCREENSHOT_DIR + QStringLiteral("/") + name);
}

} // namespace

// Owns one fixture, manager and window per test slot; open replaces the manager and window, and
// cleanup tears them down.
class TestMoreToolsWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> m_fx;
    // The window is given m_mgr.get(), so the manager must outlive the window; cleanup resets the
    // window first for that reason.
    std::unique_ptr<TToolsMgr> m_mgr;
    std::unique_ptr<TfrmMoreTools> m_window;
    // Filled by the error handler installed in init; a non-empty list fails the test in cleanup.
    QStringList m_errors;

    // Builds the manager from the fixture's tools, user-tools and placeholder-image files, then a
    // window over it; empty is passed through, and emptyMode shows that true gives a window with
    // no tiles.
    TfrmMoreTools *open(bool empty)
    {
        m_mgr = std::make_unique<TToolsMgr>(m_fx->path("System/ToolsConfig.xml"),
                                            m_fx->path("System/UserToolsConfig.xml"),
                                            m_fx->path("System/NoImage.png"));
        m_mgr->InitConfigFile();
        m_window = std::make_unique<TfrmMoreTools>(nullptr, m_mgr.get(), empty, m_fx->store());
        // Installs get up to 60 s, matching the longest waits the tests use.
        m_window->SetInstallTimeout(60000);
        // The pointer is parked at the screen corner and the window placed at 300,200, so the
        // pointer starts outside the window.
        QCursor::setPos(0, 0);
        m_window->move(300, 200);
        m_window->show();
        // nullptr when the window is never exposed; every caller checks it with QVERIFY.
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        return m_window.get();
    }

    // Only valid after open has set m_window.
    TKVAddListView *view() const { return m_window->lstAddListView; }

    TAddViewItem *tileOf(const QString &caption) const
    {
        for (TAddViewItem *tile : view()->items()) {
            if (tile->Caption() == caption)
                return tile;
        }
        return nullptr;
    }

    // Points are in the view's coordinates: a normal click hits the tile's centre, while
    // CancelButtonRect is relative to the tile, so it is shifted by the tile's top-left; a tile at
    // (10,20) with a cancel centre of (50,8) is clicked at (60,28).
    void click(TAddViewItem *tile, bool cancel = false)
    {
        const QPoint at = cancel ? tile->BoundsRect().topLeft() + tile->CancelButtonRect().center()
                                 : tile->BoundsRect().center();
        QTest::mouseClick(view(), Qt::LeftButton, {}, at);
    }

    // nullptr when the tile has no job yet or its tag is not a TDownloadItem.
    TDownloadItem *jobOf(TAddViewItem *tile) const
    {
        return qobject_cast<TDownloadItem *>(tile->ProgressTag());
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<Fixture>();
        QVERIFY(m_fx->ok);
        m_errors.clear();
        // Collects each message instead of showing it; the widget argument is ignored.
        SetAppErrorHandler([this](QWidget *, const QString &message) { m_errors << message; });
    }

    void cleanup()
    {
        // Window before manager, since it holds a raw pointer to it; fixture last, since both use
        // its files.
        m_window.reset();
        m_mgr.reset();
        m_fx.reset();
        // Handler removed before the check so it no longer appends to this object; QVERIFY2 comes
        // last because a failing QVERIFY2 returns from the slot.
        SetAppErrorHandler({});
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
    }

    void emptyMode()
    {
        QVERIFY(runCheck(*m_fx));
        // Both catalogues are kept byte for byte to show that opening and closing an empty window
        // writes nothing.
        const QByteArray more = readFile(m_fx->path("System/MoreTools/MoreToolsConfig.xml"));
        const QByteArray tools = readFile(m_fx->path("System/ToolsConfig.xml"));
        TfrmMoreTools *window = open(true);
        QVERIFY(window);
        QCOMPARE(window->size(), QSize(628, 464));
        QCOMPARE(window->stlfm1->FormCaption->text(), QStringLiteral("更多小工具"));
        QCOMPARE(window->stlfm1->height(), 31);
        QCOMPARE(view()->size(), QSize(624, 429));
        // Seven columns by four rows of tiles, with no tiles and no page buttons in this mode.
        QCOMPARE(view()->ColCount(), 7);
        QCOMPARE(view()->RowCount(), 4);
        QCOMPARE(view()->count(), 0);
        QVERIFY(view()->pageButtons().isEmpty());
        window->stlfm1->btnClose->click();
        QVERIFY(!window->isVisible());
        QVERIFY(!window->ItemChanged());
        // Files are compared only after the window is destroyed, since that is when its changes
        // reach them.
        m_window.reset();
        QCOMPARE(readFile(m_fx->path("System/MoreTools/MoreToolsConfig.xml")), more);
        QCOMPARE(readFile(m_fx->path("System/ToolsConfig.xml")), tools);
    }

    // A click downloads, checks, installs: the tile shows "已添加", and when the window goes
    // the tool box's catalogue holds the tool with absolute paths while the more-tools
    // catalogue no longer offers it.
    void installNewTool()
    {
        QVERIFY(runCheck(*m_fx));
        TfrmMoreTools *window = open(false);
        QVERIFY(window);
        // The fixture's catalogue offers three tools, ids 101 to 103 as the checks below show.
        QCOMPARE(view()->count(), 3);
        TAddViewItem *tile = tileOf(QStringLiteral("钢筋重量"));
        QVERIFY(tile);
        // svitAdd because tool 101 is not installed; an installed older version shows svitUpdate
        // instead.
        QCOMPARE(tile->ShowViewItemType(), svitAdd);
        QCOMPARE(tile->Hint(), QStringLiteral("钢筋重量计算：按直径、长度和根数算出钢筋重量"));
        QCOMPARE(tile->Image().size(), QSize(64, 64));

        click(tile);
        // The click attaches the job to the tile at once, before any bytes arrive.
        QVERIFY(jobOf(tile));
        QTRY_COMPARE_WITH_TIMEOUT(tile->AddViewItemType(), avitDownloaded, 60000);
        QCOMPARE(tile->Progress(), 100);
        QVERIFY(window->ItemChanged());
        QCOMPARE(window->ChangeId(), QList<int> {101});
        // The tool box's manager has the tool already; the files get it at the end.
        QCOMPARE(m_mgr->FConfigViewItems.back()->ItemID, 101);
        saveShot(*window, QStringLiteral("moretools-installed.png"));

        window->stlfm1->btnClose->click();
        m_window.reset();
        // Read after the window is gone, when the tool box's catalogue has been written.
        const TConfigViteItemList tools = readCatalogue(m_fx->path("System/ToolsConfig.xml"));
        const TConfigViteItem *installed = byId(tools, 101);
        QVERIFY(installed);
        QCOMPARE(installed->ExeFileName,
                 QFileInfo(m_fx->path("System/Tools/RebarWeight/RebarWeight")).absoluteFilePath());
        QCOMPARE(
            installed->ImageFileName,
            QFileInfo(m_fx->path("System/Tools/RebarWeight/RebarWeight.png")).absoluteFilePath());
        QVERIFY(QFileInfo(installed->ExeFileName).isAbsolute());
        QVERIFY(QFileInfo(installed->ExeFileName).isExecutable());
        const TConfigViteItemList more
            = readCatalogue(m_fx->path("System/MoreTools/MoreToolsConfig.xml"));
        // Only the installed tool leaves the more-tools catalogue; the other two are still
        // offered.
        QVERIFY(!byId(more, 101));
        QVERIFY(byId(more, 102) && byId(more, 103));
    }

    // An update replaces the installed entry's fields and keeps its place.
    void updateKeepsIndex()
    {
        // Tool 102 starts installed at version 0.9; the checks below expect index 3 kept and
        // version 1.0 after the update.
        m_fx->setInstalled({{102, "0.9", 3}});
        QVERIFY(runCheck(*m_fx));
        QVERIFY(open(false));
        TAddViewItem *tile = tileOf(QStringLiteral("混凝土方量"));
        QVERIFY(tile);
        QCOMPARE(tile->ShowViewItemType(), svitUpdate);
        click(tile);
        QTRY_COMPARE_WITH_TIMEOUT(tile->AddViewItemType(), avitDownloaded, 60000);
        m_window->close();
        m_window.reset();
        const TConfigViteItemList tools = readCatalogue(m_fx->path("System/ToolsConfig.xml"));
        // The count together with the kept index shows the entry was replaced, not added.
        QCOMPARE(tools.size(), size_t(2));
        const TConfigViteItem *updated = byId(tools, 102);
        QVERIFY(updated);
        QCOMPARE(updated->Index, 3);
        QCOMPARE(updated->Version, QStringLiteral("1.0"));
        QCOMPARE(updated->Text, QStringLiteral("混凝土方量"));
        QCOMPARE(
            updated->ExeFileName,
            QFileInfo(m_fx->path("System/Tools/ConcreteVolume/ConcreteVolume")).absoluteFilePath());
    }

    // Cancel stops the job; the next click starts the same job again from 0 %.
    void cancelAndRestart()
    {
        QVERIFY(runCheck(*m_fx));
        const QString package = "/TVNUpdate/MoreTools/RebarWeight/RebarWeight.exe";
        // Switches the fixture to its own server, whose holdAfter and release control the package
        // download.
        m_fx->useTestServer();
        // Half of the package, whatever size the build gave it.
        const qint64 size
            = QFileInfo(m_fx->servedFile("TVNUpdate/MoreTools/RebarWeight/RebarWeight.exe")).size();
        // size > 2 keeps size / 2 strictly inside the file: a 3000-byte package is held after 1500
        // bytes.
        QVERIFY(size > 2);
        // The server sends the first half and then holds the connection open, so progress stops
        // between 0 and 100.
        m_fx->server.holdAfter(package, size / 2);
        TfrmMoreTools *window = open(false);
        QVERIFY(window);
        TAddViewItem *tile = tileOf(QStringLiteral("钢筋重量"));
        click(tile);
        QTRY_VERIFY_WITH_TIMEOUT(tile->Progress() > 0, 20000);
        QVERIFY(tile->Progress() < 100);
        QCOMPARE(tile->AddViewItemType(), avitDownloading);
        saveShot(*window, QStringLiteral("moretools-downloading.png"));
        TDownloadItem *job = jobOf(tile);
        QVERIFY(job && job->isRunning());

        // Cancel is handled synchronously: the tile is back to normal and the job stopped before
        // the next line.
        click(tile, true);
        QCOMPARE(tile->AddViewItemType(), avitNormal);
        QCOMPARE(job->status(), TDownloadItem::dsStopped);
        // The held connection is closed by the server side once the job stops.
        QTRY_COMPARE(m_fx->server.heldOpen(), 0);

        // Released before the second click, so the restarted download can complete.
        m_fx->server.release();
        QList<int> progress;
        connect(window->Downloader(), &TMultiDownLoader::progress, this,
                [&] { progress << tile->Progress(); });
        click(tile);
        // A restart reuses the tile's job and begins again at 0 rather than resuming.
        QCOMPARE(jobOf(tile), job); // the same job, started again
        QCOMPARE(tile->Progress(), 0);
        QCOMPARE(tile->AddViewItemType(), avitDownloading);
        QTRY_COMPARE_WITH_TIMEOUT(tile->AddViewItemType(), avitDownloaded, 60000);
        // Two requests for the package: one per start, none extra.
        QCOMPARE(m_fx->hits(package), 2);
        QVERIFY(!progress.isEmpty());
        // Progress recorded on every progress signal never goes down, so the restart did not carry
        // over the old value.
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
    }

    // A stalled server leaves the bar up; closing the window stops the download.
    void stallThenClose()
    {
        QVERIFY(runCheck(*m_fx));
        m_fx->useTestServer();
        // The server holds after 100 KB, leaving the tile downloading.
        m_fx->server.holdAfter("/TVNUpdate/MoreTools/SlopeCalc/SlopeCalc.exe", 100 * 1024);
        TfrmMoreTools *window = open(false);
        QVERIFY(window);
        TAddViewItem *tile = tileOf(QStringLiteral("坡度换算"));
        click(tile);
        QTRY_VERIFY_WITH_TIMEOUT(tile->Progress() > 0, 20000);
        // The tile is still downloading 300 ms later because nothing more arrives.
        QTest::qWait(300);
        QCOMPARE(tile->AddViewItemType(), avitDownloading);
        TDownloadItem *job = jobOf(tile);
        QVERIFY(job->isRunning());
        // Closing stops the job synchronously.
        window->close();
        QCOMPARE(job->status(), TDownloadItem::dsStopped);
        QTRY_COMPARE(m_fx->server.heldOpen(), 0);
        QVERIFY(!window->ItemChanged());
        // No package file is left in the more-tools folder after the stopped download.
        QVERIFY(!QFile::exists(m_fx->path("System/MoreTools/SlopeCalc/SlopeCalc.exe")));
    }

    void failed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("picture never downloaded") << "nopicture";
        QTest::newRow("package tampered on the server") << "tampered";
        QTest::newRow("package truncated on the server") << "truncated";
    }

    // These end with "重试"; nothing is installed or run, and a later click tries again.
    void failed()
    {
        // Each row alters the served package or the downloaded picture before the window opens.
        QFETCH(QString, kind);
        const QString served = m_fx->servedFile("TVNUpdate/MoreTools/RebarWeight/RebarWeight.exe");
        // The package bytes change while the catalogue served with them stays as it was.
        if (kind == u"tampered") {
            QByteArray bytes = readFile(served);
            bytes.replace("set -e\n", "set -e\necho tampered > /dev/null\n");
            writeFile(served, bytes);
        } else if (kind == u"truncated") {
            QByteArray bytes = readFile(served);
            writeFile(served, bytes.left(bytes.size() / 2));
        }
        // The check runs after the served package is altered; for nopicture the picture is removed
        // afterwards, once the check has fetched it.
        QVERIFY(runCheck(*m_fx));
        if (kind == u"nopicture")
            QVERIFY(QFile::remove(m_fx->path("System/MoreTools/RebarWeight/RebarWeight.png")));
        const QByteArray toolsBefore = readFile(m_fx->path("System/ToolsConfig.xml"));
        QVERIFY(open(false));
        TAddViewItem *tile = tileOf(QStringLiteral("钢筋重量"));
        click(tile);
        // The download itself succeeds, so the failure shows up after it.
        QTRY_COMPARE_WITH_TIMEOUT(tile->AddViewItemType(), avitDownloadeFailed, 60000);
        // The download went through: it is the installation that failed, and the tile says so.
        QCOMPARE(tile->FailText(), TfrmMoreTools::InstallFailedText());
        // Neither the program nor its ini file was installed.
        QVERIFY(!QFile::exists(m_fx->path("System/Tools/RebarWeight/RebarWeight")));
        QVERIFY(!QFile::exists(m_fx->path("System/Tools/RebarWeight/calc.ini")));
        QVERIFY(!m_window->ItemChanged());
        // A retry click starts downloading again at once and ends in the same failure.
        click(tile);
        QCOMPARE(tile->AddViewItemType(), avitDownloading);
        QTRY_COMPARE_WITH_TIMEOUT(tile->AddViewItemType(), avitDownloadeFailed, 60000);
        m_window->close();
        m_window.reset();
        // The tool box's catalogue is byte for byte what it was before the window opened.
        QCOMPARE(readFile(m_fx->path("System/ToolsConfig.xml")), toolsBefore);
    }

    // Closing while a package runs: the window stays and says why, then closes itself when
    // the installation has ended, and the tool box's catalogue has the tool.
    void closeWhileInstalling()
    {
        // A package that takes a while, listed with its digest in a newly signed catalogue.
        const QString served = m_fx->servedFile("TVNUpdate/MoreTools/RebarWeight/RebarWeight.exe");
        // The old digest is searched for as Latin-1 bytes, as it appears in the catalogue text.
        const QByteArray oldDigest = FileSha256(served).toLatin1();
        QByteArray package = readFile(served);
        QVERIFY(package.contains("set -e\n"));
        package.replace("set -e\n", "set -e\nsleep 2\n");
        writeFile(served, package);
        QByteArray catalogue = readFile(m_fx->catalogueOnServer());
        QVERIFY(catalogue.contains(oldDigest));
        // The catalogue's digest is updated to the changed package, so unlike the tampered case
        // the download is accepted.
        catalogue.replace(oldDigest, FileSha256(served).toLatin1());
        m_fx->serveCatalogue(catalogue);

        QVERIFY(runCheck(*m_fx));
        TfrmMoreTools *window = open(false);
        QVERIFY(window);
        TAddViewItem *tile = tileOf(QStringLiteral("钢筋重量"));
        QVERIFY(tile);
        click(tile);
        // Waits until the package has been downloaded and its installation is running.
        QTRY_VERIFY_WITH_TIMEOUT(window->Installing(), 60000);
        // The close is refused while installing: the window stays visible and shows the installing
        // message.
        window->stlfm1->btnClose->click();
        QVERIFY(window->isVisible());
        QCOMPARE(window->lblMessage->text(), TfrmMoreTools::InstallingText());
        QVERIFY(window->lblMessage->isVisible());
        // The window closes itself once the installation ends, within 30 s.
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 30000);
        QCOMPARE(tile->AddViewItemType(), avitDownloaded);
        m_window.reset();
        QVERIFY(byId(readCatalogue(m_fx->path("System/ToolsConfig.xml")), 101));
        QVERIFY(!byId(readCatalogue(m_fx->path("System/MoreTools/MoreToolsConfig.xml")), 101));
    }

    // Two tools at once: each tile its own progress and end.
    void twoAtOnce()
    {
        QVERIFY(runCheck(*m_fx));
        QVERIFY(open(false));
        TAddViewItem *first = tileOf(QStringLiteral("钢筋重量"));
        TAddViewItem *second = tileOf(QStringLiteral("坡度换算"));
        click(first);
        click(second);
        // Each tile gets its own job, and both run at once.
        QVERIFY(jobOf(first) != jobOf(second));
        QTRY_VERIFY_WITH_TIMEOUT(first->AddViewItemType() == avitDownloaded
                                     && second->AddViewItemType() == avitDownloaded,
                                 90000);
        // Compared as sets because the two installs may finish in either order.
        QCOMPARE(QSet<int>(m_window->ChangeId().cbegin(), m_window->ChangeId().cend()),
                 QSet<int>({101, 103}));
        // The untouched tile stays normal while the other two install.
        QCOMPARE(tileOf(QStringLiteral("混凝土方量"))->AddViewItemType(), avitNormal);
    }

    // The tool box's more button: the check, the window (modal), and after an install the
    // tool box shows the new tool as a tile that names the installed program.
    void toolBoxGainsTile()
    {
        TfrmToolBox page;
        // Gives the page the more-tools parts over the fixture's store, so its more button uses
        // the fixture.
        page.FMoreTools = MoreToolsParts(m_fx->store());
        QCursor::setPos(0, 0);
        page.resize(899, 459);
        page.move(200, 150);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        TKVListView *tools = page.frmTools1->lstTools;
        // The tool box starts with one tool.
        QTRY_COMPARE(tools->count(), 1);
        page.IniData();
        QVERIFY(tools->moreButton()->Visible());

        bool answered = false;
        // The answer is registered before the click because the window appears later, from the
        // event loop.
        whenWindowShown(this, [&](TfrmMoreTools *window) {
            // Closed however this ends, so a failure never leaves the modal window up.
            const auto closing = qScopeGuard([window] { window->stlfm1->btnClose->click(); });
            TKVAddListView *list = window->lstAddListView;
            QTRY_COMPARE(list->count(), 3);
            // The third tile is the one clicked; its caption is checked before the click.
            TAddViewItem *tile = list->item(2);
            QCOMPARE(tile->Caption(), QStringLiteral("坡度换算"));
            QTest::mouseClick(list, Qt::LeftButton, {}, tile->BoundsRect().center());
            QTRY_COMPARE_WITH_TIMEOUT(tile->AddViewItemType(), avitDownloaded, 60000);
            answered = true;
        });
        QTest::mouseClick(tools, Qt::LeftButton, {}, tools->moreButton()->BoundsRect().center());
        // The check runs on the loop: the page is back at once, the window follows.
        QVERIFY(page.MoreToolsChecking());
        // answered is set only at the end of the answer, so a failed check inside it leaves it
        // false and this wait times out.
        QTRY_VERIFY_WITH_TIMEOUT(answered, 90000);
        // The page gains the new tile after the modal window closes.
        QTRY_COMPARE(tools->count(), 2);
        QCOMPARE(tools->item(1)->Caption(), QStringLiteral("坡度换算"));
        const TConfigViteItem *item = tools->item(1)->DataObject();
        QVERIFY(item);
        QCOMPARE(item->ExeFileName,
                 QFileInfo(m_fx->path("System/Tools/SlopeCalc/SlopeCalc")).absoluteFilePath());
        // The tile's image is the catalogue entry's image file.
        QCOMPARE(tools->item(1)->ImageFile(), item->ImageFileName);
        QVERIFY(!byId(readCatalogue(m_fx->path("System/MoreTools/MoreToolsConfig.xml")), 103));

        // Nothing new next time: the window opens empty.
        answered = false;
        whenWindowShown(this, [&](TfrmMoreTools *window) {
            const auto closing = qScopeGuard([window] { window->close(); });
            QCOMPARE(window->lstAddListView->count(), 0);
            QVERIFY(window->lblMessage->isVisible());
            QCOMPARE(window->lblMessage->text(), TfrmMoreTools::NothingNewText());
            answered = true;
        });
        // All three tools are marked installed before the second click, so the check finds nothing
        // new.
        m_fx->setInstalled({{101, "1.0"}, {102, "1.0"}, {103, "1.0"}});
        QTest::mouseClick(tools, Qt::LeftButton, {}, tools->moreButton()->BoundsRect().center());
        QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
        // The tool box's tiles are unchanged by the empty window.
        QCOMPARE(tools->count(), 2);
    }

    // The window says why it lists nothing: no connection (a server that never answers ends
    // at the check's deadline), nothing new, or a catalogue that could not be verified.
    void emptyWindowSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("silent server") << "silent" << TfrmMoreTools::NoConnectionText();
        QTest::newRow("dripping server") << "drip" << TfrmMoreTools::NoConnectionText();
        QTest::newRow("nothing new") << "installed" << TfrmMoreTools::NothingNewText();
        QTest::newRow("unsigned catalogue") << "unsigned" << TfrmMoreTools::NotVerifiedText();
    }

    void emptyWindowSaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        faults::FaultServer faulty;
        if (kind == u"silent" || kind == u"drip") {
            // Only the catalogue path misbehaves: silent never answers and drip sends slowly.
            faulty.set("/TVNUpdate/MoreTools/MoreToolsConfig.xml",
                       kind == u"silent" ? faults::Fault::Silent : faults::Fault::Drip);
            // Points the download URL in the settings file at the misbehaving server.
            WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"),
                               QStringLiteral("DownloadUrl"), faulty.baseUrl());
        } else if (kind == u"installed") {
            m_fx->setInstalled({{101, "1.0"}, {102, "1.0"}, {103, "1.0"}});
        } else {
            // The same catalogue served again, with false for the unsigned case.
            m_fx->serveCatalogue(readFile(m_fx->catalogueOnServer()), false);
        }
        TfrmToolBox page;
        page.FMoreTools = MoreToolsParts(m_fx->store(), 800);
        page.resize(899, 459);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        TKVListView *tools = page.frmTools1->lstTools;
        // The page's tools are loaded before IniData.
        QTRY_VERIFY(tools->count() > 0);
        page.IniData();

        QString shown;
        bool visible = false;
        // Values are copied out and compared after the answer returns, so the window closes even
        // when they differ.
        whenWindowShown(this, [&](TfrmMoreTools *window) {
            const auto closing = qScopeGuard([window] { window->close(); });
            QCOMPARE(window->lstAddListView->count(), 0);
            visible = window->lblMessage->isVisible();
            shown = window->lblMessage->text();
            saveShot(*window, QStringLiteral("moretools-empty-%1.png").arg(kind));
        });
        QTest::mouseClick(tools, Qt::LeftButton, {}, tools->moreButton()->BoundsRect().center());
        // Meanwhile the page takes input: the check has not ended yet.
        QVERIFY(page.MoreToolsChecking());
        QTRY_COMPARE(shown, message);
        QVERIFY(visible);
        // The check ends after the window has been answered.
        QTRY_VERIFY(!page.MoreToolsChecking());
        // Checked here as well as in cleanup, so the failure is reported in this row.
        QVERIFY(m_errors.isEmpty());
    }

    // A download that stalls or breaks off says so on its tile; a click tries again, and the
    // same job then succeeds.
    void downloadFailureOnTheTile_data()
    {
        QTest::addColumn<bool>("stall");
        QTest::newRow("stalled") << true;
        QTest::newRow("cut short") << false;
    }

    void downloadFailureOnTheTile()
    {
        QFETCH(bool, stall);
        QVERIFY(runCheck(*m_fx));
        const QString package = "/TVNUpdate/MoreTools/RebarWeight/RebarWeight.exe";
        m_fx->useTestServer();
        if (stall)
            m_fx->server.holdAfter(package, 100 * 1024);
        else
            m_fx->server.truncateAt(package, 100 * 1024);
        TfrmMoreTools *window = open(false);
        QVERIFY(window);
        // A 500 ms timeout lets the stalled row end well within the 20 s wait.
        window->Downloader()->SetTimeout(500);
        TAddViewItem *tile = tileOf(QStringLiteral("钢筋重量"));
        click(tile);
        QTRY_COMPARE_WITH_TIMEOUT(tile->AddViewItemType(), avitDownloadeFailed, 20000);
        // A stall and a cut-short download give different tile texts, while both show the retry
        // badge.
        QCOMPARE(tile->FailText(),
                 stall ? TfrmMoreTools::StalledText() : TfrmMoreTools::DownloadFailedText());
        QCOMPARE(tile->BadgeText(), QStringLiteral("重试"));
        saveShot(*window, stall ? QStringLiteral("moretools-tile-stalled.png")
                                : QStringLiteral("moretools-tile-failed.png"));
        QVERIFY(!window->ItemChanged());

        // The stalled row releases the hold; the cut-short row passes -1, after which the package
        // is served whole, as the later success shows.
        if (stall)
            m_fx->server.release();
        else
            m_fx->server.truncateAt(package, -1);
        TDownloadItem *job = jobOf(tile);
        click(tile);
        // The retry reuses the same job and clears the failure text at once.
        QCOMPARE(jobOf(tile), job);
        QCOMPARE(tile->AddViewItemType(), avitDownloading);
        QVERIFY(tile->FailText().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(tile->AddViewItemType(), avitDownloaded, 60000);
        QVERIFY(window->ItemChanged());
    }
};

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestMoreToolsWindow)
#include "tst_moretoolswindow.moc"
