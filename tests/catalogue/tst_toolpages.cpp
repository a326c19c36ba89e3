/*
 * Drives the tool box and games pages end to end inside a scratch program directory. Each test
 * seeds a fresh System folder, shows a page at main-window size, then clicks, taps and drags on
 * its list view and checks the tiles, the catalogue XML files, the URLs handed to QDesktopServices
 * and the programs started. URL opening goes to a recorder object and the browser check answers
 * from a flag. Local programs are scripts written by the support helpers; each start adds a log
 * line whose second space-separated field is a pid and whose remainder is the working directory,
 * so the tests can count starts and later end those processes. init and cleanup reset the
 * directories, current directory, error list and recorder around every test. Errors sent to the
 * application error handler are collected so each test can assert how many appeared.
 */
#include "ListViewTestSupport.h"
#include "PageTestSupport.h"

#include "catalogue/logic/ConfigViteItem.h"
#include "catalogue/ui/KVListView.h"
#include "catalogue/ui/MiniButton.h"
#include "catalogue/logic/ToolsMgr.h"
#include "catalogue/ui/ViewItem.h"
#include "catalogue/ui/frmAddViewItem.h"
#include "catalogue/ui/frmGameBox.h"
#include "catalogue/ui/frmToolBox.h"
#include "catalogue/ui/frmTools.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "shell/KVSpeedButton.h"
#include "shell/SetTitlefame.h"
#include "shell/tvnMainFrm.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include <csignal>
#include <memory>

using namespace ListViewTest;
using namespace PageTest;

// Stands in for the browser and every other URL handler.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to QDesktopServices for the registered schemes, in order of opening; tests
    // compare it against an empty list to prove that nothing was opened.
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened.append(url.toString()); }
};

// QtTest runs each private slot as a test, calling init before and cleanup after every one; each
// _data slot supplies the rows for the slot of the same name.
class TestToolPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void toolBoxShowsShippedCatalogue();
    void gamesShowsShippedCatalogue();
    void missingDefaultCatalogueKeepsTiles();
    void mainWindowShowsBothPages();

    void clickStartsLocalProgramOnceWhileItRuns();
    void relativeProgramStartsFromProgramDirectory_data();
    void relativeProgramStartsFromProgramDirectory();
    void webAddressOpensOnlyHttp_data();
    void webAddressOpensOnlyHttp();
    void missingProgramIsNamed_data();
    void missingProgramIsNamed();
    void webAddressWithoutBrowserIsNamed();

    void deleteDefaultToolRemovesItFromDefaultFile();
    void editEndRewritesBothFilesInTileOrder();
    void addDialogStartsWithPageRunType_data();
    void addDialogStartsWithPageRunType();
    void addedWebAddressIsSavedAtEditEnd();
    void addedLocalProgramTakesItsName();

    void moreButtonWithoutOnlinePartOnlyEndsEditing();
    void moreButtonRunsCheckAndWindow_data();
    void moreButtonRunsCheckAndWindow();

    void failedSaveShowsErrorAndPageStaysUsable();
    void unreadablePictureLeavesOtherTiles();
    void pictureOfAnotherFormatThanItsNameShows();
    void halfFailedLoadLeavesNoTileOnDroppedItem();

private:
    // Valid only between init and cleanup, because init replaces m_dir with a new temporary
    // directory for every test.
    QString system(const QString &name) const
    {
        return m_dir->path() + QStringLiteral("/System/") + name;
    }
    // A page shown as the main window would show it: sized, then shown, which lays it out.
    template<typename Page> std::unique_ptr<Page> showPage()
    {
        // Created without a parent, so the page is a top-level window owned by the returned
        // pointer; the 899 x 459 size is what the loading tests then check the frames against.
        auto page = std::make_unique<Page>();
        page->resize(899, 459);
        // A null result makes the caller's QVERIFY fail instead of testing a page that never
        // showed.
        if (!showAwayFromCursor(*page))
            return nullptr;
        QTest::qWait(0); // errors of the first layout are shown from the event loop
        return page;
    }
    QString newProgram(const QString &directory, const QString &stem);
    void stopPrograms();
    QStringList captions(const TKVListView *view) const;
    // A separate press and release at the same point, in view coordinates.
    void tap(TKVListView *view, const QPoint &pos)
    {
        QTest::mousePress(view, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(view, Qt::LeftButton, {}, pos);
    }
    void tapEdit(TKVListView *view) { tap(view, view->editButton()->BoundsRect().center()); }
    void tapDelete(TKVListView *view, const TViewItem *tile)
    {
        // DeleteButtonRect is relative to its tile, so it is shifted by the tile's top-left corner
        // to get view coordinates.
        tap(view, tile->BoundsRect().topLeft() + tile->DeleteButtonRect().center());
    }
    // Fails unless the view has one tile per manager item and tile i points at item i; catches
    // tiles left on items the manager has dropped or reloaded.
    void checkTilesMatchManager(const TfrmTools *frame) const;

    // The program directory of the current test; init replaces it, and the old directory is
    // removed along with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A folder outside the program directory for program logs, programs placed elsewhere and
    // decoys.
    std::unique_ptr<QTemporaryDir> m_elsewhere;
    // Restored by cleanup, because init and some tests change the process's current directory.
    QString m_oldCurrent;
    // Messages sent to the application error handler; most tests end by requiring it to be empty.
    QStringList m_errors;
    // Log files of the programs this test started; stopPrograms reads them to end those processes.
    QStringList m_logs;
    UrlRecorder m_browser;
    // What the page's browser check answers; init sets it back to true before every test.
    bool m_browserFound = true;
    // Running count that keeps the names newProgram makes distinct within one run.
    int m_programs = 0;
    // Clicks the only tile of `page` and returns the text of the message box it opens.
    template<typename Page> QString clickForMessage(Page *page);
};

void TestToolPages::initTestCase()
{
    // Test mode keeps QStandardPaths from using the user's real locations.
    QStandardPaths::setTestModeEnabled(true);
    m_oldCurrent = QDir::currentPath();
    // The handler only records, so no error dialog blocks a test and each test can count messages.
    SetAppErrorHandler([this](QWidget *, const QString &message) { m_errors.append(message); });
    // The non-http schemes are routed to the recorder too, so an address opened with file:,
    // mailto: or javascript: would show up in opened and fail webAddressOpensOnlyHttp.
    for (const char *scheme : {"http", "https", "file", "mailto", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_browser, "open");
    // The recorder above is the browser here, whatever the machine has installed.
    TfrmTools::SetBrowserCheck([this](const QUrl &) { return m_browserFound; });
}

void TestToolPages::init()
{
    // Assigning new directories deletes the previous test's ones, so no catalogue edit carries
    // over.
    m_dir = std::make_unique<QTemporaryDir>();
    m_elsewhere = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_elsewhere->isValid());
    // Copies the catalogues and pictures the tests read into System; a failure here fails the test
    // before any page is shown.
    QVERIFY(seedSystem(m_dir->path()));
    SetProgramDirectory(m_dir->path());
    // As the program runs: in its program directory.
    QDir::setCurrent(m_dir->path());
    m_errors.clear();
    m_browser.opened.clear();
    m_browserFound = true;
}

void TestToolPages::cleanup()
{
    // Processes are ended before the directories change, while the logs naming them still exist.
    stopPrograms();
    QDir::setCurrent(m_oldCurrent);
    // A dialog left open would hold a modal loop into the next test.
    QVERIFY2(QApplication::activeModalWidget() == nullptr, "a modal window was left open");
}

void TestToolPages::cleanupTestCase()
{
    // Undoes every global registration from initTestCase so no handler keeps pointing at this
    // object after the run.
    for (const char *scheme : {"http", "https", "file", "mailto", "javascript"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    SetAppErrorHandler({});
    TfrmTools::SetBrowserCheck({});
    SetProgramDirectory(QString());
}

// Returns an empty string when the script cannot be written; callers QVERIFY on that. Example:
// stem "tvntool", process id 4242 and the third program give "tvntool_4242_3.sh", logging to
// "tvntool_4242_3.sh.log" in m_elsewhere.
QString TestToolPages::newProgram(const QString &directory, const QString &stem)
{
    // A name no other process on the machine has.
    const QString name = QStringLiteral("%1_%2_%3.sh")
                             .arg(stem)
                             .arg(QCoreApplication::applicationPid())
                             .arg(++m_programs);
    const QString path = directory + QLatin1Char('/') + name;
    const QString log = m_elsewhere->path() + QLatin1Char('/') + name + QStringLiteral(".log");
    if (!writeProgram(path, log))
        return {};
    // Only a program that was written is recorded for stopPrograms.
    m_logs.append(log);
    return path;
}

void TestToolPages::stopPrograms()
{
    // Only the stand-ins this test started, by the ids they wrote down.
    for (const QString &log : std::as_const(m_logs)) {
        for (const QString &line : programLog(log)) {
            // The second field is taken as the pid; for a line of the form "<word> 1234 /some/dir"
            // this gives 1234, and a field that does not parse gives 0.
            const qint64 pid = line.section(QLatin1Char(' '), 1, 1).toLongLong();
            // Rejects 0 and 1: kill with 0 would signal the whole process group, and 1 is the init
            // process.
            if (pid > 1)
                ::kill(pid_t(pid), SIGTERM);
        }
    }
    // Cleared so that a later call does not signal the same ids again; tests that keep reading a
    // log append it again afterwards.
    m_logs.clear();
}

QStringList TestToolPages::captions(const TKVListView *view) const
{
    QStringList list;
    for (const TViewItem *tile : view->items())
        list.append(tile->Caption());
    return list;
}

void TestToolPages::checkTilesMatchManager(const TfrmTools *frame) const
{
    // The manager holds its items through smart pointers, so they are compared by raw pointer with
    // get().
    const auto &items = frame->FToolsMgr->FConfigViewItems;
    QCOMPARE(frame->lstTools->count(), int(items.size()));
    for (int i = 0; i < frame->lstTools->count(); ++i)
        QCOMPARE(frame->lstTools->item(i)->DataObject(), items.at(i).get());
}

// ---- loading ---------------------------------------------------------------------------------

void TestToolPages::toolBoxShowsShippedCatalogue()
{
    auto page = showPage<TfrmToolBox>();
    QVERIFY(page);
    TKVListView *view = page->frmTools1->lstTools;
    // The tool frame takes 649 of the 899 width and the right panel the remaining 250.
    QCOMPARE(page->frmTools1->geometry(), QRect(0, 0, 649, 459));
    QCOMPARE(view->geometry(), QRect(0, 0, 649, 459));
    QCOMPARE(page->pnlRight->geometry(), QRect(649, 0, 250, 459));
    QCOMPARE(page->pnlLoginBox->height(), 160);
    QVERIFY(page->pnlLogin->isVisible() && page->pnlWebShare->isVisible());
    QVERIFY(page->pnlNews->isVisible());
    QVERIFY(page->pnlNews->geometry().top() >= page->pnlLoginBox->geometry().bottom());
    QCOMPARE(page->findChild<TKVListView *>(QStringLiteral("lstTools")), view);
    // Run type 0 on the tool box page; the games page uses 1, and catalogue entries use the same
    // numbers.
    QCOMPARE(page->frmTools1->FRunType, 0);
    QVERIFY(m_errors.isEmpty());

    // The shipped tools, in catalogue order, each with its own picture.
    const QString config = system(QStringLiteral("ToolsConfig.xml"));
    // Tiles follow the Text fields of the shipped catalogue, in file order.
    QCOMPARE(captions(view), fieldValues(config, QStringLiteral("Text")));
    QVERIFY(view->count() >= 5);
    const QStringList pictures = fieldValues(config, QStringLiteral("ImageFileName"));
    // One grab serves the pixel checks of every tile.
    const QImage shot = view->grab().toImage();
    for (int i = 0; i < view->count(); ++i) {
        const TViewItem *tile = view->item(i);
        QVERIFY2(!tile->Image().isNull(), qPrintable(tile->Caption()));
        QVERIFY(
            tile->ImageFile().endsWith(QFileInfo(pictures.at(i)).fileName(), Qt::CaseInsensitive));
        QCOMPARE(tile->BoundsRect().size(), QSize(90, 105));
        // Painted: most of the picture's place is not the white background.
        const QRect picture = tile->ImageRect().translated(tile->BoundsRect().topLeft());
        int coloured = 0;
        for (int y = picture.top(); y <= picture.bottom(); ++y) {
            for (int x = picture.left(); x <= picture.right(); ++x)
                coloured += shot.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
        }
        // More than half the picture's place must differ from white; for a 72 x 72 place (5184
        // pixels) that means at least 2593 coloured pixels.
        QVERIFY2(coloured > picture.width() * picture.height() / 2, qPrintable(tile->Caption()));
    }
    // Tiles 90 wide start at x 2 and the next at x 94, which leaves a 2-pixel gap.
    QCOMPARE(view->item(0)->BoundsRect().topLeft(), QPoint(2, 2));
    if (view->count() > 1)
        QCOMPARE(view->item(1)->BoundsRect().topLeft(), QPoint(94, 2));

    // The first layout created the user catalogue, without items.
    const QString user = system(QStringLiteral("UserToolsConfig.xml"));
    QVERIFY(QFileInfo::exists(user));
    QVERIFY(fieldValues(user, QStringLiteral("Text")).isEmpty());

    // The more button shows from the first initialisation on; later ones do nothing.
    QVERIFY(!view->moreButton()->Visible());
    QVERIFY(page->FFirstInit);
    page->IniData();
    QVERIFY(!page->FFirstInit);
    QVERIFY(view->moreButton()->Visible());
    QCOMPARE(view->moreButton()->MoreCount(), -1);
    // With a count of zero the next IniData leaves the more button hidden.
    page->SetMoreToolsCount(0);
    page->IniData();
    QVERIFY(!view->moreButton()->Visible());
}

void TestToolPages::gamesShowsShippedCatalogue()
{
    auto page = showPage<TfrmGameBox>();
    QVERIFY(page);
    TKVListView *view = page->frmTools1->lstTools;
    QCOMPARE(view->geometry(), QRect(0, 0, 899, 459));
    // Ten columns of 87-wide tiles stepping by 89 (the second starts at 91) take 890 of the 899
    // width.
    QCOMPARE(view->ColCount(), 10);
    QCOMPARE(view->RowCount(), 4);
    QCOMPARE(page->frmTools1->FRunType, 1);
    QCOMPARE(captions(view),
             fieldValues(system(QStringLiteral("GamesConfig.xml")), QStringLiteral("Text")));
    QVERIFY(view->count() >= 2);
    for (const TViewItem *tile : view->items()) {
        QVERIFY2(!tile->Image().isNull(), qPrintable(tile->Caption()));
        QCOMPARE(tile->BoundsRect().size(), QSize(87, 105));
    }
    QCOMPARE(view->item(1)->BoundsRect().topLeft(), QPoint(91, 2));
    QVERIFY(!view->moreButton()->Visible());
    QVERIFY(QFileInfo::exists(system(QStringLiteral("UserGamesConfig.xml"))));
    QVERIFY(m_errors.isEmpty());
}

void TestToolPages::missingDefaultCatalogueKeepsTiles()
{
    auto page = showPage<TfrmToolBox>();
    QVERIFY(page);
    TKVListView *view = page->frmTools1->lstTools;
    const QStringList before = captions(view);
    QVERIFY(!before.isEmpty());
    // The default catalogue disappears while its tiles are shown.
    QVERIFY(QFile::remove(system(QStringLiteral("ToolsConfig.xml"))));
    // A one-pixel resize gives the page a new layout; qWait lets the resize events run.
    page->resize(899, 460);
    QTest::qWait(0);
    // A reload without a default file keeps the tiles it has, reports nothing and does not write
    // the file again.
    page->FrameResize();
    QCOMPARE(captions(view), before);
    checkTilesMatchManager(page->frmTools1);
    QVERIFY(m_errors.isEmpty());
    QVERIFY(!QFileInfo::exists(system(QStringLiteral("ToolsConfig.xml"))));
}

void TestToolPages::mainWindowShowsBothPages()
{
    MainWindowParts parts;
    // The main window builds its pages through these factories, so the test chooses the real page
    // types.
    parts.toolBox = [](QWidget *parent) -> ShellPage * { return new TfrmToolBox(parent); };
    parts.games = [](QWidget *parent) -> ShellPage * { return new TfrmGameBox(parent); };
    // Usage reports do nothing here.
    parts.sendUsageReport = [] {};
    parts.showError = [this](const QString &message) { m_errors.append(message); };
    TtvnMainFrm window(std::move(parts));
    auto *toolBox = qobject_cast<TfrmToolBox *>(window.frmToolBox);
    QVERIFY(toolBox);
    // The games page waits for the first painting.
    QVERIFY(!window.frmGameBox1);
    // Stopped before showing, so its timeouts do not run during the test.
    window.tmrThreadUpdate->stop();
    QVERIFY(showAwayFromCursor(window));
    // QTRY polls until the games page exists after the first painting.
    QTRY_VERIFY(window.frmGameBox1);
    auto *games = qobject_cast<TfrmGameBox *>(window.frmGameBox1);
    QVERIFY(games);

    // Laid out before the first initialisation: the tiles are there and the more button
    // shows from the start.
    TKVListView *tools = toolBox->frmTools1->lstTools;
    QCOMPARE(captions(tools),
             fieldValues(system(QStringLiteral("ToolsConfig.xml")), QStringLiteral("Text")));
    // The frames are 899 x 459 at the top of the 483-high page area: the bar of the view's
    // small buttons stands at y 547 of the window.
    QCOMPARE(window.PageShow->height(), 483);
    QCOMPARE(tools->size(), QSize(649, 459));
    QCOMPARE(toolBox->pnlRight->geometry(), QRect(649, 0, 250, 459));
    // Maps a small button's top-left from the view into window coordinates, to compare against y
    // 547.
    const auto windowY = [&](TKVListView *view, TMiniButton *button) {
        return view->mapTo(&window, button->BoundsRect().topLeft()).y();
    };
    QCOMPARE(windowY(tools, tools->editButton()), 547);
    QCOMPARE(windowY(tools, tools->moreButton()), 547);
    QVERIFY(tools->moreButton()->Visible());
    QVERIFY(!toolBox->FFirstInit);

    // Switches the page area to the games page, which lays out its tiles at the full page width.
    QTest::mouseClick(window.btnPlay, Qt::LeftButton);
    QCOMPARE(window.PageShow->currentWidget(), games);
    QTest::qWait(0);
    QCOMPARE(captions(games->frmTools1->lstTools),
             fieldValues(system(QStringLiteral("GamesConfig.xml")), QStringLiteral("Text")));
    QCOMPARE(games->frmTools1->lstTools->size(), QSize(899, 459));
    QCOMPARE(windowY(games->frmTools1->lstTools, games->frmTools1->lstTools->editButton()), 547);
    // Every page button stands on the same bar as the edit button.
    for (TMiniButton *page : games->frmTools1->lstTools->pageButtons())
        QCOMPARE(windowY(games->frmTools1->lstTools, page), 547);
    QVERIFY(m_errors.isEmpty());
}

// ---- starting ----------------------------------------------------------------------------------

void TestToolPages::clickStartsLocalProgramOnceWhileItRuns()
{
    const QString program = newProgram(m_elsewhere->path(), QStringLiteral("tvntool"));
    QVERIFY(!program.isEmpty());
    // The log of the program newProgram has just written.
    const QString log = m_logs.constLast();
    // One default entry: index 1, a caption, run type 0 and the program's path.
    QVERIFY(writeFile(system(QStringLiteral("ToolsConfig.xml")),
                      catalogue({{1, QStringLiteral("工具"), 0, program}})));
    auto page = showPage<TfrmToolBox>();
    QVERIFY(page);
    TKVListView *view = page->frmTools1->lstTools;
    QCOMPARE(view->count(), 1);
    const QPoint tile = centre(view->item(0));

    QTest::mouseClick(view, Qt::LeftButton, {}, tile);
    // QTRY waits for the detached start to write its line.
    QTRY_COMPARE(programLog(log).size(), 1);
    // Started in the program directory.
    const QString directory = programLog(log).constFirst().section(QLatin1Char(' '), 2);
    // Canonical paths are compared so symbolic links in the temporary path do not cause a
    // mismatch.
    QCOMPARE(QDir(directory).canonicalPath(), QDir(m_dir->path()).canonicalPath());

    // Not a second time while it runs.
    QTest::mouseClick(view, Qt::LeftButton, {}, tile);
    // Gives a second start time to happen before the count is checked again.
    QTest::qWait(600);
    QCOMPARE(programLog(log).size(), 1);

    // A running copy of the same name from another folder counts as well.
    stopPrograms();
    // stopPrograms cleared the list, so the log is added back to keep the next start countable and
    // stoppable.
    m_logs.append(log);
    const QString name = QFileInfo(program).fileName();
    // A new copy of the same file name must not be confused with the one just ended.
    QTRY_VERIFY(!IsProcessRunning(name));
    QTemporaryDir other;
    const QString copy = other.path() + QLatin1Char('/') + name;
    const QString copyLog = m_elsewhere->path() + QStringLiteral("/copy.log");
    QVERIFY(writeProgram(copy, copyLog));
    m_logs.append(copyLog);
    // The copy lies in another folder under the same file name; a click must still start nothing,
    // so the running check goes by name.
    QVERIFY(QProcess::startDetached(copy, {}));
    QTRY_COMPARE(programLog(copyLog).size(), 1);
    QTest::mouseClick(view, Qt::LeftButton, {}, tile);
    QTest::qWait(600);
    QCOMPARE(programLog(log).size(), 1);

    // Once no copy runs, a click starts it again.
    stopPrograms();
    m_logs.append(log);
    QTRY_VERIFY(!IsProcessRunning(name));
    QTest::mouseClick(view, Qt::LeftButton, {}, tile);
    // With no copy running, the second start appears as a second log line.
    QTRY_COMPARE(programLog(log).size(), 2);
    QVERIFY(m_errors.isEmpty());
}

void TestToolPages::relativeProgramStartsFromProgramDirectory_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("written");

    // Both rows name a program relative to the program directory.
    QTest::newRow("as written") << QStringLiteral("MyTools") << QStringLiteral("MyTools/%1");
    // Backslashes and a differently cased folder name must still lead to the MyTools folder under
    // the program directory.
    QTest::newRow("backslashes, other case")
        << QStringLiteral("MyTools") << QStringLiteral("mytools\\%1");
}

void TestToolPages::relativeProgramStartsFromProgramDirectory()
{
    QFETCH(QString, folder);
    QFETCH(QString, written);

    // The process runs elsewhere, where a program of the same relative name lies.
    QDir::setCurrent(m_elsewhere->path());
    QVERIFY(QDir(m_elsewhere->path()).mkpath(folder));
    const QString decoy
        = newProgram(m_elsewhere->path() + QLatin1Char('/') + folder, QStringLiteral("tvnrel"));
    QVERIFY(!decoy.isEmpty());
    const QString decoyLog = m_logs.constLast();
    const QString name = QFileInfo(decoy).fileName();
    const QString entry = written.arg(name);
    QVERIFY(writeFile(system(QStringLiteral("ToolsConfig.xml")),
                      catalogue({{1, QStringLiteral("相对"), 0, entry}})));
    auto page = showPage<TfrmToolBox>();
    QVERIFY(page);
    TKVListView *view = page->frmTools1->lstTools;
    QCOMPARE(view->count(), 1);

    // Not below the program directory: nothing starts, and the message names what is missing.
    const QString message = clickForMessage(page.get());
    QVERIFY2(message.contains(QStringLiteral("找不到程序")), qPrintable(message));
    QVERIFY2(message.contains(name), qPrintable(message));
    QVERIFY(programLog(decoyLog).isEmpty());

    // Below the program directory: that one starts, there.
    const QString log = m_elsewhere->path() + QStringLiteral("/real.log");
    // Written after the page was loaded; the next click finds it, so the program is looked up when
    // clicked.
    QVERIFY(writeProgram(m_dir->path() + QLatin1Char('/') + folder + QLatin1Char('/') + name, log));
    m_logs.append(log);
    QTest::mouseClick(view, Qt::LeftButton, {}, centre(view->item(0)));
    QTRY_COMPARE(programLog(log).size(), 1);
    const QString directory = programLog(log).constFirst().section(QLatin1Char(' '), 2);
    QCOMPARE(QDir(directory).canonicalPath(), QDir(m_dir->path()).canonicalPath());
    QVERIFY(programLog(decoyLog).isEmpty());
    QVERIFY(m_errors.isEmpty());
}

void TestToolPages::webAddressOpensOnlyHttp_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened");

    // The second column is what the recorder must receive; an empty one means nothing may open.
    QTest::newRow("https") << QStringLiteral("https://example.com/a?b=1")
                           << QStringLiteral("https://example.com/a?b=1");
    QTest::newRow("http") << QStringLiteral("http://example.com/")
                          << QStringLiteral("http://example.com/");
    QTest::newRow("www") << QStringLiteral("www.example.com")
                         << QStringLiteral("http://www.example.com");
    QTest::newRow("file") << QStringLiteral("file:///etc/hostname") << QString();
    QTest::newRow("mailto") << QStringLiteral("mailto:a@example.com") << QString();
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QString();
    QTest::newRow("empty") << QString() << QString();
    // Replaced by a real program's path, so a run-type 1 tile naming a local file must neither
    // open it nor run it.
    QTest::newRow("local program") << QStringLiteral("%PROGRAM%") << QString();
}

void TestToolPages::webAddressOpensOnlyHttp()
{
    QFETCH(QString, address);
    QFETCH(QString, opened);

    const QString program = newProgram(m_elsewhere->path(), QStringLiteral("tvnweb"));
    QVERIFY(!program.isEmpty());
    address.replace(QStringLiteral("%PROGRAM%"), program);
    QVERIFY(writeFile(system(QStringLiteral("GamesConfig.xml")),
                      catalogue({{1, QStringLiteral("网址"), 1, address}})));
    auto page = showPage<TfrmGameBox>();
    QVERIFY(page);
    TKVListView *view = page->frmTools1->lstTools;
    QCOMPARE(view->count(), 1);
    QTest::mouseClick(view, Qt::LeftButton, {}, centre(view->item(0)));
    // When nothing may open, 300 ms give a late open time to appear; an expected open must already
    // have happened during the click.
    QTest::qWait(opened.isEmpty() ? 300 : 0);
    QCOMPARE(m_browser.opened, opened.isEmpty() ? QStringList() : QStringList {opened});
    // The program log stays empty in every row, so no row runs the local program.
    QVERIFY(programLog(m_logs.constLast()).isEmpty());
    QVERIFY(m_errors.isEmpty());
}

template<typename Page> QString TestToolPages::clickForMessage(Page *page)
{
    TKVListView *view = page->frmTools1->lstTools;
    QString text;
    QString caption;
    // whenModal sets up the callback before the click: it takes the box's text and title, then
    // presses OK so the modal loop ends.
    whenModal<QMessageBox>(page, [&](QMessageBox *box) {
        text = box->text();
        caption = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(view, Qt::LeftButton, {}, centre(view->item(0)));
    // Waits up to 5 s; "no message" then makes the caller's contains check fail with readable
    // output.
    if (!QTest::qWaitFor([&] { return !text.isEmpty(); }, 5000))
        return QStringLiteral("no message");
    // A box with a different title returns "caption " plus that title, so the caller's check fails
    // and shows the title.
    return caption == QStringLiteral("提示") ? text : QStringLiteral("caption ") + caption;
}

void TestToolPages::missingProgramIsNamed_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("package");

    // The default tiles' programs, as the shipped catalogues name them.
    QTest::newRow("calculator") << QStringLiteral("/usr/bin/gnome-calculator")
                                << QStringLiteral("gnome-calculator");
    QTest::newRow("solitaire") << QStringLiteral("/usr/games/sol") << QStringLiteral("aisleriot");
    QTest::newRow("chess") << QStringLiteral("/usr/games/gnome-chess")
                           << QStringLiteral("gnome-chess");
    // A program of the user's own: no package is known.
    QTest::newRow("own program") << QStringLiteral("%ELSEWHERE%/gone/tool.sh") << QString();
}

void TestToolPages::missingProgramIsNamed()
{
    QFETCH(QString, program);
    QFETCH(QString, package);
    program.replace(QStringLiteral("%ELSEWHERE%"), m_elsewhere->path());
    // The message is only shown when the program is absent.
    if (QFileInfo::exists(program))
        QSKIP("the program is installed on this machine");
    QVERIFY(writeFile(system(QStringLiteral("GamesConfig.xml")),
                      catalogue({{1, QStringLiteral("游戏"), 0, program}})));
    auto page = showPage<TfrmGameBox>();
    QVERIFY(page);
    const QString message = clickForMessage(page.get());
    // The message begins with the fixed text followed by the full program path in quotation marks.
    QVERIFY2(message.startsWith(QStringLiteral("找不到程序“%1”").arg(program)),
             qPrintable(message));
    // A package name appears only for programs with a known package.
    if (package.isEmpty())
        QVERIFY2(!message.contains(QStringLiteral("软件包")), qPrintable(message));
    else
        QVERIFY2(message.contains(QStringLiteral("软件包 %1").arg(package)), qPrintable(message));
    QVERIFY(m_errors.isEmpty());
}

void TestToolPages::webAddressWithoutBrowserIsNamed()
{
    // The browser check now fails for every address.
    m_browserFound = false;
    QVERIFY(writeFile(system(QStringLiteral("ToolsConfig.xml")),
                      catalogue({{1, QStringLiteral("网址"), 1, QStringLiteral("https://example.com/规范")}})));
    auto page = showPage<TfrmToolBox>();
    QVERIFY(page);
    const QString message = clickForMessage(page.get());
    QVERIFY2(message.contains(QStringLiteral("浏览器")), qPrintable(message));
    // The address is named in its percent-encoded form, not with the raw characters written in the
    // catalogue.
    QVERIFY2(message.contains(QStringLiteral("https://example.com/%E8%A7%84%E8%8C%83")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("软件包 firefox-esr")), qPrintable(message));
    // With no browser, nothing reaches the URL handlers.
    QCOMPARE(m_browser.opened, QStringList());

    // A refused address stays silent, as before.
    m_browserFound = false;
    QVERIFY(writeFile(system(QStringLiteral("ToolsConfig.xml")),
                      catalogue({{1, QStringLiteral("网址"), 1, QStringLiteral("file:///etc/hostname")}})));
    auto other = showPage<TfrmToolBox>();
    QVERIFY(other);
    QTest::mouseClick(other->frmTools1->lstTools, Qt::LeftButton, {},
                      centre(other->frmTools1->lstTools->item(0)));
    QTest::qWait(300);
    // A non-http address opens no message box, whether or not a browser is found.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(m_errors.isEmpty());
}

// ---- editing -----------------------------------------------------------------------------------

void TestToolPages::deleteDefaultToolRemovesItFromDefaultFile()
{
    auto page = showPage<TfrmToolBox>();
    QVERIFY(page);
    TKVListView *view = page->frmTools1->lstTools;
    const QString config = system(QStringLiteral("ToolsConfig.xml"));
    QStringList expected = fieldValues(config, QStringLiteral("Text"));
    QVERIFY(expected.size() >= 2);
    // The second tile's caption is removed from the expected list and kept to compare.
    const QString deleted = expected.takeAt(1);

    tapEdit(view);
    QVERIFY(view->Editing());
    QCOMPARE(view->item(1)->Caption(), deleted);
    tapDelete(view, view->item(1));
    // The manager drops the item at once, while the files still hold it.
    QCOMPARE(int(page->frmTools1->FToolsMgr->FConfigViewItems.size()), expected.size());
    // The files change only when editing ends.
    QVERIFY(fieldValues(config, QStringLiteral("Text")).contains(deleted));
    tapEdit(view);
    QVERIFY(!view->Editing());

    // Ending editing rewrites the default file without the item and renumbers the rest 1 to n.
    QCOMPARE(fieldValues(config, QStringLiteral("Text")), expected);
    QStringList numbers;
    for (int i = 1; i <= expected.size(); ++i)
        numbers.append(QString::number(i));
    QCOMPARE(fieldValues(config, QStringLiteral("Index")), numbers);
    QVERIFY(fieldValues(system(QStringLiteral("UserToolsConfig.xml")), QStringLiteral("Text"))
                .isEmpty());

    // For good: a new load does not bring it back.
    page->FrameResize();
    QCOMPARE(captions(view), expected);
    QVERIFY(m_errors.isEmpty());
}

void TestToolPages::editEndRewritesBothFilesInTileOrder()
{
    // Gaps in the numbers, and items in the file their IsUser does not name.
    QVERIFY(writeFile(
        system(QStringLiteral("ToolsConfig.xml")),
        catalogue({{5, QStringLiteral("甲"), 1, QStringLiteral("https://a.example/")},
                   {30, QStringLiteral("丙"), 1, QStringLiteral("https://c.example/")},
                   {7, QStringLiteral("戊"), 1, QStringLiteral("https://e.example/"), true}})));
    QVERIFY(writeFile(
        system(QStringLiteral("UserToolsConfig.xml")),
        catalogue({{20, QStringLiteral("乙"), 1, QStringLiteral("https://b.example/"), true},
                   {40, QStringLiteral("丁"), 1, QStringLiteral("https://d.example/")}})));
    auto page = showPage<TfrmToolBox>();
    QVERIFY(page);
    TKVListView *view = page->frmTools1->lstTools;
    // Tiles are ordered by Index across both files: 甲 5, 戊 7, 乙 20, 丙 30, 丁 40.
    QCOMPARE(captions(view), QStringList({"甲", "戊", "乙", "丙", "丁"}));

    // Without any change: both files are rewritten, numbered 1 ... n in tile order.
    tapEdit(view);
    tapEdit(view);
    const QString config = system(QStringLiteral("ToolsConfig.xml"));
    const QString user = system(QStringLiteral("UserToolsConfig.xml"));
    // Each item is saved to the file its IsUser names: 戊 moves to the user file and 丁 to the
    // default file. The numbers are tile positions 1 to 5, so the default file gets 1, 4 and 5 and
    // the user file 2 and 3.
    QCOMPARE(fieldValues(config, QStringLiteral("Text")), QStringList({"甲", "丙", "丁"}));
    QCOMPARE(fieldValues(config, QStringLiteral("Index")), QStringList({"1", "4", "5"}));
    QCOMPARE(fieldValues(user, QStringLiteral("Text")), QStringList({"戊", "乙"}));
    QCOMPARE(fieldValues(user, QStringLiteral("Index")), QStringList({"2", "3"}));

    // A tile dragged onto another takes its place, and its number.
    tapEdit(view);
    const QPoint from = centre(view->item(0));
    const QPoint to = centre(view->item(2));
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    // Eight intermediate moves let the view see a drag rather than a click.
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(view, from + (to - from) * step / 8);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    // 甲 takes the place of tile 2 and the two before it move up; only the first five are compared,
    // because the add tile follows while editing.
    QCOMPARE(captions(view).mid(0, 5), QStringList({"戊", "乙", "甲", "丙", "丁"}));
    tapEdit(view);
    // The new positions give 甲 3, 丙 4, 丁 5 in the default file and 戊 1, 乙 2 in the user file.
    QCOMPARE(fieldValues(config, QStringLiteral("Index")), QStringList({"3", "4", "5"}));
    QCOMPARE(fieldValues(user, QStringLiteral("Index")), QStringList({"1", "2"}));
    QVERIFY(m_errors.isEmpty());
}

void TestToolPages::addDialogStartsWithPageRunType_data()
{
    QTest::addColumn<bool>("games");
    QTest::addColumn<bool>("closeByTitle");
    QTest::addColumn<QString>("kind");

    // The dialog's run-type text must follow the page's run type, and both ways of closing must
    // discard what was typed.
    QTest::newRow("tool box, 取消") << false << false << QStringLiteral("本地程序");
    QTest::newRow("games, 取消") << true << false << QStringLiteral("网络路径");
    QTest::newRow("tool box, title close") << false << true << QStringLiteral("本地程序");
    QTest::newRow("games, title close") << true << true << QStringLiteral("网络路径");
}

void TestToolPages::addDialogStartsWithPageRunType()
{
    QFETCH(bool, games);
    QFETCH(bool, closeByTitle);
    QFETCH(QString, kind);

    // Held through the ShellPage base, so either page type fits; frame and config point into the
    // chosen page.
    std::unique_ptr<ShellPage> page;
    TfrmTools *frame = nullptr;
    QString config;
    if (games) {
        auto gamesPage = showPage<TfrmGameBox>();
        QVERIFY(gamesPage);
        frame = gamesPage->frmTools1;
        page = std::move(gamesPage);
        config = system(QStringLiteral("GamesConfig.xml"));
    } else {
        auto toolBox = showPage<TfrmToolBox>();
        QVERIFY(toolBox);
        frame = toolBox->frmTools1;
        page = std::move(toolBox);
        config = system(QStringLiteral("ToolsConfig.xml"));
    }
    TKVListView *view = frame->lstTools;
    const QStringList before = captions(view);
    const qsizetype items = frame->FToolsMgr->FConfigViewItems.size();

    tapEdit(view);
    // While editing, the last tile is the add tile.
    const TViewItem *addTile = view->item(view->count() - 1);
    QCOMPARE(addTile->ViewItemType(), vitAdd);
    QString shownKind;
    bool selectFileVisible = false;
    bool addressReadOnly = false;
    QString title;
    // The callback reads the dialog's state before closing it, and types a name that must never
    // reach a file.
    whenModal<TfrmAddViewItem>([&](TfrmAddViewItem *dialog) {
        shownKind = dialog->cbbRunType->currentText();
        selectFileVisible = dialog->btnSelectFile->isVisible();
        addressReadOnly = dialog->edtFile->isReadOnly();
        title = dialog->SetTitlefame1->FormCaption->text();
        dialog->edtMC->setText(QStringLiteral("不要"));
        dialog->edtFile->setText(QStringLiteral("https://example.com/"));
        if (closeByTitle)
            dialog->SetTitlefame1->btnClose->click();
        else
            dialog->btnCancel->click();
    });
    tap(view, centre(addTile));

    QCOMPARE(shownKind, kind);
    // On the tool box the select-file button shows and the address is read-only; on the games page
    // it is hidden and the address can be typed.
    QCOMPARE(selectFileVisible, !games);
    QCOMPARE(addressReadOnly, !games);
    QCOMPARE(title, QStringLiteral("添加应用程序"));
    // Nothing was added: no tile, no item, nothing in the files.
    QCOMPARE(view->count(), before.size() + 1);
    QCOMPARE(view->item(view->count() - 1)->ViewItemType(), vitAdd);
    QCOMPARE(frame->FToolsMgr->FConfigViewItems.size(), items);
    // Ending editing rewrites the file, which must not contain the typed name.
    tapEdit(view);
    QCOMPARE(captions(view), before);
    QCOMPARE(fieldValues(config, QStringLiteral("Text")), before);
    QVERIFY(!QString::fromUtf8(readFile(config)).contains(QStringLiteral("不要")));
    QVERIFY(m_errors.isEmpty());
}

void TestToolPages::addedWebAddressIsSavedAtEditEnd()
{
    auto page = showPage<TfrmGameBox>();
    QVERIFY(page);
    TKVListView *view = page->frmTools1->lstTools;
    const QStringList before = captions(view);

    tapEdit(view);
    whenModal<TfrmAddViewItem>([](TfrmAddViewItem *dialog) {
        // Seven characters are typed; the tile's caption keeps the first six and its hint keeps
        // all seven.
        dialog->edtMC->setText(QStringLiteral("一二三四五六七"));
        dialog->edtFile->setText(QStringLiteral("https://example.com/game"));
        dialog->btnOK->click();
    });
    tap(view, centre(view->item(view->count() - 1)));

    // The new tile stands before the add tile and shows a new user item.
    QCOMPARE(view->count(), before.size() + 2);
    const TViewItem *tile = view->item(before.size());
    QCOMPARE(tile->Caption(), QStringLiteral("一二三四五六"));
    QCOMPARE(tile->Hint(), QStringLiteral("一二三四五六七"));
    QVERIFY(!tile->Image().isNull()); // the NoImage picture
    const TConfigViteItem *item = page->frmTools1->ItemOf(tile);
    QVERIFY(item);
    QVERIFY(item->IsUser);
    QCOMPARE(item->RunType, 1);
    // A new item has Index 0 until saved; the save numbers it by tile position, e.g. 4 existing
    // tiles make it 5.
    QCOMPARE(item->Index, 0);

    tapEdit(view);
    const QString user = system(QStringLiteral("UserGamesConfig.xml"));
    QCOMPARE(fieldValues(user, QStringLiteral("Text")),
             QStringList {QStringLiteral("一二三四五六")});
    QCOMPARE(fieldValues(user, QStringLiteral("Index")),
             QStringList {QString::number(before.size() + 1)});
    QCOMPARE(fieldValues(user, QStringLiteral("ExeFileName")),
             QStringList {QStringLiteral("https://example.com/game")});
    QCOMPARE(fieldValues(system(QStringLiteral("GamesConfig.xml")), QStringLiteral("Text")),
             before);

    // The new tile opens its address through the URL handler.
    QTest::mouseClick(view, Qt::LeftButton, {}, centre(view->item(before.size())));
    QCOMPARE(m_browser.opened, QStringList {QStringLiteral("https://example.com/game")});

    // Found again after a new load.
    page->FrameResize();
    QCOMPARE(captions(view), before + QStringList {QStringLiteral("一二三四五六")});
    QVERIFY(m_errors.isEmpty());
}

void TestToolPages::addedLocalProgramTakesItsName()
{
    const QString program = newProgram(m_elsewhere->path(), QStringLiteral("tvnadd"));
    QVERIFY(!program.isEmpty());
    auto page = showPage<TfrmToolBox>();
    QVERIFY(page);
    TKVListView *view = page->frmTools1->lstTools;
    const int before = view->count();

    tapEdit(view);
    QString name;
    QString address;
    whenModal<TfrmAddViewItem>([&](TfrmAddViewItem *dialog) {
        // The typed name is replaced when a file is chosen.
        dialog->edtMC->setText(QStringLiteral("typed first"));
        // Set up before the button is pressed, because the file dialog opens modally from that
        // click.
        whenModal<QFileDialog>([&](QFileDialog *files) { chooseFile(files, program); });
        dialog->btnSelectFile->click();
        name = dialog->edtMC->text();
        address = dialog->edtFile->text();
        dialog->btnOK->click();
    });
    tap(view, centre(view->item(view->count() - 1)));
    QCOMPARE(address, program);
    // The name becomes the file name without its extensions, e.g. "tvnadd_4242_1.sh" gives
    // "tvnadd_4242_1".
    QCOMPARE(name, QFileInfo(program).completeBaseName());
    QCOMPARE(view->count(), before + 2);
    tapEdit(view);

    const QString user = system(QStringLiteral("UserToolsConfig.xml"));
    QCOMPARE(fieldValues(user, QStringLiteral("ExeFileName")), QStringList {program});
    QCOMPARE(fieldValues(user, QStringLiteral("RunType")), QStringList {QStringLiteral("0")});
    QCOMPARE(fieldValues(user, QStringLiteral("Description")), QStringList {name});
    // A script has no icon: the tile shows the NoImage picture.
    QVERIFY(fieldValues(user, QStringLiteral("ImageFileName"))
                .constFirst()
                .endsWith(QStringLiteral("NoImage.png")));

    // Once editing has ended, the new tile sits at index before, after the original tiles.
    QTest::mouseClick(view, Qt::LeftButton, {}, centre(view->item(before)));
    QTRY_COMPARE(programLog(m_logs.constLast()).size(), 1);
    QVERIFY(m_errors.isEmpty());
}

// ---- more button -------------------------------------------------------------------------------

void TestToolPages::moreButtonWithoutOnlinePartOnlyEndsEditing()
{
    auto page = showPage<TfrmToolBox>();
    QVERIFY(page);
    // The first initialisation makes the more button visible.
    page->IniData();
    TKVListView *view = page->frmTools1->lstTools;
    QVERIFY(view->moreButton()->Visible());
    QStringList expected = captions(view);
    expected.removeFirst();

    tapEdit(view);
    tapDelete(view, view->item(0));
    // The press while editing ends editing and saves the deletion, and no modal window opens.
    tap(view, view->moreButton()->BoundsRect().center());
    QVERIFY(!view->Editing());
    QCOMPARE(captions(view), expected);
    QCOMPARE(fieldValues(system(QStringLiteral("ToolsConfig.xml")), QStringLiteral("Text")),
             expected);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(m_errors.isEmpty());
}

void TestToolPages::moreButtonRunsCheckAndWindow_data()
{
    QTest::addColumn<bool>("newTools");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("calls");

    // calls is the expected hook log joined with semicolons.
    QTest::newRow("nothing new") << false << false << QStringLiteral("check;window nothing new");
    QTest::newRow("new, none installed") << true << false << QStringLiteral("check;window found");
    QTest::newRow("new, installed") << true << true << QStringLiteral("check;window found");
}

void TestToolPages::moreButtonRunsCheckAndWindow()
{
    QFETCH(bool, newTools);
    QFETCH(bool, installed);
    QFETCH(QString, calls);

    auto page = showPage<TfrmToolBox>();
    QVERIFY(page);
    page->IniData();
    TKVListView *view = page->frmTools1->lstTools;
    const QStringList before = captions(view);
    QStringList log;
    using Check = TfrmToolBox::MoreToolsCheck;
    std::function<void()> finishCheck;
    // The check hook only records itself and keeps a continuation, so the test decides when the
    // answer comes.
    page->FMoreTools.checkUpdate = [&](QWidget *owner, std::function<void(Check)> done) {
        log.append(QStringLiteral("check"));
        // The check answers later, as the network does.
        finishCheck = [&, owner, done] {
            done(owner == page.get() && newTools ? Check::Found : Check::NothingNew);
        };
    };
    // Reports a different owner or manager as a failure, so calls from the wrong page are caught.
    page->FMoreTools.showWindow = [&](QWidget *owner, TToolsMgr *manager, Check check) {
        log.append(check == Check::Found ? QStringLiteral("window found")
                                         : QStringLiteral("window nothing new"));
        if (owner != page.get() || manager != page->frmTools1->FToolsMgr)
            return false;
        if (installed) {
            // What the window does: a tool into the manager, saved when it closes.
            TConfigViteItem tool;
            // A web item numbered so that it lands after the existing tiles.
            tool.ItemID = 77;
            tool.Index = 99;
            tool.Text = QStringLiteral("新工具");
            tool.RunType = 1;
            tool.ExeFileName = QStringLiteral("https://tool.example/");
            manager->AddedViewItem(&tool);
            manager->SaveXml();
        }
        // The return value reports whether something was installed.
        return installed;
    };
    // A tile's hint marks the tiles as they were: a reload makes new ones.
    view->item(0)->setHint(QStringLiteral("marker"));

    tap(view, view->moreButton()->BoundsRect().center());
    // The check stays open until finishCheck runs.
    QVERIFY(page->MoreToolsChecking());
    // A second press while the check runs starts no second check.
    tap(view, view->moreButton()->BoundsRect().center());
    QCOMPARE(log, QStringList {QStringLiteral("check")});
    QVERIFY(finishCheck);
    // The delayed answer arrives; the window hook then runs from it.
    finishCheck();
    // QTRY, because the window may be shown from the event loop.
    QTRY_COMPARE(log.join(QLatin1Char(';')), calls);
    QVERIFY(!page->MoreToolsChecking());
    if (installed) {
        QCOMPARE(captions(view), before + QStringList {QStringLiteral("新工具")});
        // A changed hint shows the tiles were rebuilt after an installation; without one the old
        // tiles stay.
        QVERIFY(view->item(0)->Hint() != QStringLiteral("marker"));
    } else {
        QCOMPARE(captions(view), before);
        QCOMPARE(view->item(0)->Hint(), QStringLiteral("marker"));
    }
    checkTilesMatchManager(page->frmTools1);
    QVERIFY(m_errors.isEmpty());
}

// ---- failures ----------------------------------------------------------------------------------

void TestToolPages::failedSaveShowsErrorAndPageStaysUsable()
{
    auto page = showPage<TfrmToolBox>();
    QVERIFY(page);
    TKVListView *view = page->frmTools1->lstTools;
    const QStringList before = captions(view);
    // The user catalogue cannot be written: a folder stands in its place.
    const QString user = system(QStringLiteral("UserToolsConfig.xml"));
    // A folder of the same name makes writing the user catalogue fail.
    QVERIFY(QFile::remove(user));
    QVERIFY(QDir().mkdir(user));

    tapEdit(view);
    tapDelete(view, view->item(0));
    tapEdit(view);
    // Exactly one error, and it names the file that could not be written.
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.constFirst().contains(QStringLiteral("UserToolsConfig.xml")),
             qPrintable(m_errors.constFirst()));

    // Still usable: the tiles are there, editing starts and ends, tiles start their items.
    QVERIFY(!view->Editing());
    // The deletion stays in the tiles and in the manager although the save failed.
    QCOMPARE(captions(view), before.mid(1));
    checkTilesMatchManager(page->frmTools1);
    QTest::mouseClick(view, Qt::LeftButton, {}, centre(view->item(0)));
    QCOMPARE(m_browser.opened.size(), 1);
    // With the folder gone, the next end of editing writes the file again and reports no further
    // error.
    QVERIFY(QDir().rmdir(user));
    tapEdit(view);
    QVERIFY(view->Editing());
    tapEdit(view);
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(fieldValues(system(QStringLiteral("ToolsConfig.xml")), QStringLiteral("Text")),
             before.mid(1));
    QVERIFY(QFileInfo(user).isFile());
}

void TestToolPages::unreadablePictureLeavesOtherTiles()
{
    const QString config = system(QStringLiteral("ToolsConfig.xml"));
    const QStringList pictures = fieldValues(config, QStringLiteral("ImageFileName"));
    QVERIFY(pictures.size() >= 3);
    // The second tile's picture now holds text instead of image data.
    QVERIFY(writeFile(m_dir->path() + QLatin1Char('/') + pictures.at(1), "not a picture"));

    auto page = showPage<TfrmToolBox>();
    QVERIFY(page);
    TKVListView *view = page->frmTools1->lstTools;
    // Shown once, from the event loop; every tile is made.
    QTRY_COMPARE(m_errors.size(), 1);
    QCOMPARE(captions(view), fieldValues(config, QStringLiteral("Text")));
    checkTilesMatchManager(page->frmTools1);
    // Only tile 1 has no picture; the others load as usual.
    for (int i = 0; i < view->count(); ++i)
        QCOMPARE(view->item(i)->Image().isNull(), i == 1);
}

void TestToolPages::pictureOfAnotherFormatThanItsNameShows()
{
    const QString config = system(QStringLiteral("ToolsConfig.xml"));
    const QString picture = m_dir->path() + QLatin1Char('/')
        + fieldValues(config, QStringLiteral("ImageFileName")).constFirst();
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    // BMP data under a name whose extension may say otherwise; the tile must still show it.
    QVERIFY(image.save(picture, "BMP"));

    auto page = showPage<TfrmToolBox>();
    QVERIFY(page);
    const TViewItem *tile = page->frmTools1->lstTools->item(0);
    // The loaded picture keeps its own size and colour.
    QCOMPARE(tile->Image().size(), QSize(40, 30));
    QCOMPARE(tile->Image().pixelColor(20, 15), QColor(10, 200, 30));
    QVERIFY(m_errors.isEmpty());
}

void TestToolPages::halfFailedLoadLeavesNoTileOnDroppedItem()
{
    auto page = showPage<TfrmToolBox>();
    QVERIFY(page);
    TKVListView *view = page->frmTools1->lstTools;
    QVERIFY(view->count() >= 2);

    // A default catalogue that fails after its first item: the manager drops every item it
    // held and keeps that one.
    QByteArray broken
        = catalogue({{1, QStringLiteral("甲"), 1, QStringLiteral("https://a.example/")},
                     {2, QStringLiteral("乙"), 1, QStringLiteral("https://b.example/")}});
    // The last IsUser value is made unreadable, so loading fails on the second item after the
    // first has been read.
    broken.replace("<IsUser>false</IsUser></ViewItem></ViewItems>",
                   "<IsUser>yes</IsUser></ViewItem></ViewItems>");
    QVERIFY(writeFile(system(QStringLiteral("ToolsConfig.xml")), broken));
    // The resize makes the page reload the catalogues, which reports one error.
    page->resize(899, 460);
    QTRY_COMPARE(m_errors.size(), 1);
    checkTilesMatchManager(page->frmTools1);
    // Only the item read before the failure keeps a tile.
    QCOMPARE(captions(view), QStringList {QStringLiteral("甲")});

    // Each remaining tile works, and editing cannot save over the unread items.
    QTest::mouseClick(view, Qt::LeftButton, {}, centre(view->item(0)));
    QCOMPARE(m_browser.opened, QStringList {QStringLiteral("https://a.example/")});
    // Ending editing after a failed load must not save: a second error is reported and the broken
    // file stays byte for byte as written.
    tapEdit(view);
    tapEdit(view);
    QCOMPARE(m_errors.size(), 2);
    QCOMPARE(readFile(system(QStringLiteral("ToolsConfig.xml"))), broken);
}

// Creates the application object and runs every test slot of TestToolPages in order.
QTEST_MAIN(TestToolPages)
#include "tst_toolpages.moc"
