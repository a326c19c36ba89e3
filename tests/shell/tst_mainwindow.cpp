/*
 * Tests TtvnMainFrm, the frameless main window, by building it from MainWindowParts whose
 * factories are swapped for recorders. Pages log each call as "name.Method" to m_log, the
 * update-thread factory counts in m_threads and its thread logs when freed, usage reports log a
 * line, and shown errors go to m_errors. init gives each test a fresh temporary program directory
 * containing System/Skin/ModelButtons and removes the stored user file. Pictures, version and skin
 * choice therefore come only from what a test writes. Shell scripts from writeProgram log each
 * start to a .log file so launches can be counted. Many checks wait with QTRY because some page
 * work happens after the first painting.
 */
#include "shell/BuiltinPicture.h"
#include "shell/Common.h"
#include "shell/ContractFrme.h"
#include "shell/KVSpeedButton.h"
#include "shell/KvUrlLabel.h"
#include "shell/SetSkinFrm.h"
#include "shell/SetTitlefame.h"
#include "shell/ShellPage.h"
#include "shell/tvnMainFrm.h"

#include "platform/core/RegistryStore.h"

#include "platform/core/AppError.h"

#include <QApplication>
#include <QDir>
#include <QUrl>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QMessageBox>
#include <QPointer>

#include <atomic>

namespace {

// A page that writes down every call the main window makes.
class RecordingPage : public ShellPage
{
public:
    // log belongs to the test and must outlive the page; the page only appends to it.
    RecordingPage(QString name, QStringList *log, QWidget *parent)
        : ShellPage(parent), m_name(std::move(name)), m_log(log)
    {
    }
    // Every override appends the page name plus the method, so m_log shows the window's calls in
    // order.
    void IniData() override { m_log->append(m_name + QStringLiteral(".IniData")); }
    void InitData() override { m_log->append(m_name + QStringLiteral(".InitData")); }
    void InitNews() override { m_log->append(m_name + QStringLiteral(".InitNews")); }
    void InitWebGuide() override { m_log->append(m_name + QStringLiteral(".InitWebGuide")); }
    void FreeMonthWeekList() override { m_log->append(m_name + QStringLiteral(".FreeMonthWeekList")); }

private:
    QString m_name;
    QStringList *m_log;
};

// A page whose data cannot be read once it is armed.
class FailingPage : public ShellPage
{
public:
    using ShellPage::ShellPage;
    // Off at first, so the initialisation that follows the first painting succeeds.
    bool armed = false;
    // Counts every IniData call, including the ones that throw.
    int calls = 0;
    void IniData() override
    {
        ++calls;
        // The AppError leaves IniData; errorInPageActionIsShownAndProgramGoesOn checks that its
        // text reaches the error box and that the window goes on.
        if (armed)
            throw AppError(QStringLiteral("工具目录无法读取"));
    }
};

// Ignores every request to end until it is released.
class StuckThread : public QThread
{
public:
    // Atomic because the test thread sets it while run polls it on the thread.
    std::atomic<bool> released{false};

protected:
    void run() override
    {
        // Checks only released and ignores requestInterruption and quit. Only the test can end it.
        while (!released)
            msleep(5);
    }
};

// Runs until it is asked to end, like the real update thread.
class RecordingThread : public QThread
{
public:
    explicit RecordingThread(QStringList *log) : m_log(log) {}
    // Logging on destruction lets destructionOrder see when the window frees its thread.
    ~RecordingThread() override { m_log->append(QStringLiteral("thread freed")); }

protected:
    void run() override
    {
        // Ends within about 5 ms of requestInterruption.
        while (!isInterruptionRequested())
            msleep(5);
    }

private:
    QStringList *m_log;
};

// Writes a picture filled with a single colour, so a test can check any one pixel of what the
// window loaded.
void writePicture(const QString &path, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    // Parent folders are created first; QImage::save does not create them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, "PNG");
}

// A stand-in program that appends its first argument to <its own path>.log.
void writeProgram(const QString &path, int seconds = 0)
{
    // Creates the script's folder, so a test can write a program under System before the window
    // runs it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script appends "started <first argument>" to the path plus ".log", then sleeps. For
    // example, System/TvNUpdate started with the argument True writes "started True" to
    // System/TvNUpdate.log. With seconds at 3 the process stays alive long enough for the
    // IsProcessRunning checks and second clicks.
    file.write(QStringLiteral("#!/bin/sh\necho \"started $1\" >> \"%1.log\"\nsleep %2\n")
                   .arg(path)
                   .arg(seconds)
                   .toUtf8());
    file.close();
    // The owner execute bit lets the window start the file; the /bin/sh line makes the shell run
    // it.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// One entry per logged start. A missing log file means the program never started and gives an
// empty list.
QStringList programLog(const QString &path)
{
    QFile file(path + QStringLiteral(".log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Sends a move at (20, 10) with no button changing and buttons held. It is sent straight to the
// widget, so the window need not be shown.
void moveWith(QWidget *widget, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 10), widget->mapToGlobal(QPointF(20, 10)),
                     Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Keeps QStandardPaths, and so the stored user file, away from the user's real locations.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // Resetting deletes the previous test's directory and its files.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("System/Skin/ModelButtons")));
        // Paths built with ProgramPath in these tests land inside the temporary directory.
        SetProgramDirectory(m_dir->path());
        m_log.clear();
        m_errors.clear();
        // Removes stored values such as "Ver" from earlier tests, so firstShowing's no-version row
        // really has none.
        QFile::remove(platform::RegistryStore::defaultUserFile());
    }

    // Points the program directory away from the last temporary directory.
    void cleanupTestCase() { SetProgramDirectory(QString()); }

    void windowLayout()
    {
        TtvnMainFrm frm(parts());
        // For an available area of 1920x1040 at the origin, the expected position is
        // ((1920-899)/2, (1040-630)/2) = (510, 205).
        QCOMPARE(frm.size(), QSize(899, 630));
        QVERIFY(frm.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(frm.windowTitle(), QStringLiteral("Tovarin"));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(frm.pos(), QPoint(screen.x() + (screen.width() - 899) / 2,
                                   screen.y() + (screen.height() - 630) / 2));

        QCOMPARE(frm.imgtop->geometry(), QRect(0, 0, 899, 118));
        QVERIFY(frm.imgtop->hasScaledContents());
        QCOMPARE(frm.cxLabel1->pos(), QPoint(6, 5));
        QCOMPARE(frm.cxLabel1->text(), QStringLiteral("Tovarin"));
        QCOMPARE(frm.cxLabel1->font().pixelSize(), 14);
        QCOMPARE(frm.cxLabel1->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(frm.img1->geometry(), QRect(726, 51, 171, 64));

        // The top image covers 0–118, the page stack 118–601 and the bottom bar 601–630. Together
        // they fill the 630 px height.
        QCOMPARE(frm.PageShow->geometry(), QRect(0, 118, 899, 483));
        QCOMPARE(frm.PageShow->count(), 5);
        QCOMPARE(frm.PageShow->widget(0)->objectName(), QStringLiteral("frmToolBox"));
        QCOMPARE(frm.PageShow->widget(1)->objectName(), QStringLiteral("FrameWeatherGlassfrme1"));
        QCOMPARE(frm.PageShow->widget(2)->objectName(), QStringLiteral("frmGameBox1"));
        QCOMPARE(frm.PageShow->widget(3)->objectName(), QStringLiteral("WebGuideFrme1"));
        // The contact page is the plain widget pnlContract, not a ShellPage.
        QCOMPARE(frm.PageShow->widget(4), frm.pnlContract);
        QCOMPARE(frm.ContractFrme1->geometry(), QRect(258, 57, 471, 387));
        QCOMPARE(frm.img2->geometry(), QRect(727, 359, 170, 100));
        QCOMPARE(frm.pnlContract->palette().color(QPalette::Window), QColor(Qt::white));

        QCOMPARE(frm.pnlBottom->geometry(), QRect(0, 601, 899, 29));
        QCOMPARE(frm.imgbottom->geometry(), QRect(0, 0, 899, 29));
        QCOMPARE(frm.Label2->pos(), QPoint(11, 6));
        QCOMPARE(frm.Label3->pos(), QPoint(157, 6));
        QCOMPARE(frm.Label3->text(), QStringLiteral("检测更新"));
        QCOMPARE(frm.Label3->cursor().shape(), Qt::PointingHandCursor);

        // Found by its object name. It is already running after construction, before any show.
        QTimer *timer = frm.findChild<QTimer *>(QStringLiteral("tmrThreadUpdate"));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 3000);
        QVERIFY(timer->isActive());
    }

    // Six page buttons sit in a row at y 32, each 85x85, with group 1 and layout 2. Three
    // caption-less window buttons sit at the top right, each 32x35, with group 0 and layout 0.
    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("layout");
        const auto page = [](const char *name, int x, const char *caption) {
            QTest::newRow(name) << QString::fromLatin1(name) << QRect(x, 32, 85, 85)
                                << QString::fromUtf8(caption) << 1 << 2;
        };
        page("btnToolBox", 10, "工具箱");
        page("btnBuildSelect", 97, "建筑精选");
        page("btnWeather", 184, "晴雨表");
        page("btnPlay", 271, "游戏娱乐");
        page("btnNet", 354, "网站导航");
        page("btnLink", 445, "合作联系");
        const auto window = [](const char *name, int x) {
            QTest::newRow(name) << QString::fromLatin1(name) << QRect(x, 1, 32, 35) << QString()
                                << 0 << 0;
        };
        window("btnskin", 799);
        window("btnMin", 832);
        window("btnClose", 865);
    }

    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(int, group);
        QFETCH(int, layout);
        TtvnMainFrm frm(parts());
        auto *button = frm.findChild<TKVSpeedButton *>(name);
        QVERIFY(button);
        QCOMPARE(button->geometry(), geometry);
        QCOMPARE(button->Caption(), caption);
        QCOMPARE(button->GroupIndex(), group);
        QCOMPARE(button->ButtonLayout(), layout);
        QVERIFY(button->DrawFrame());
        // Font and colour are checked only for the captioned page buttons.
        if (!caption.isEmpty()) {
            QCOMPARE(button->font().pixelSize(), 14);
            QCOMPARE(button->palette().color(QPalette::WindowText), QColor(Qt::white));
        }
        // btnToolBox is the only button down when the window is built.
        QCOMPARE(button->DefaultDown(), name == QLatin1String("btnToolBox"));
    }

    void firstShowing_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("caption");
        QTest::newRow("installed version") << QStringLiteral("2.3.1") << QStringLiteral("版本号：2.3.1");
        QTest::newRow("no version value") << QString() << QStringLiteral("版本号：");
    }

    void firstShowing()
    {
        QFETCH(QString, version);
        QFETCH(QString, caption);
        // With no version the store stays empty, because init removed the user file, and the
        // caption ends right after the prefix.
        if (!version.isEmpty())
            platform::RegistryStore().write(QStringLiteral("Ver"), version);
        // The green glyph and the dark cyan skin picture differ from the built-in pictures, so the
        // pixel checks prove the files were loaded.
        writePicture(ProgramPath(QStringLiteral("System/Skin/ModelButtons/Weather.png")), {48, 48}, Qt::green);
        writePicture(ProgramPath(QStringLiteral("System/Skin/img1.png")), {40, 10}, Qt::darkCyan);

        TtvnMainFrm frm(parts());
        // The window starts on page 3, yet the showing must bring it back to page 0.
        frm.PageShow->setCurrentIndex(3);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        // The tool box page's first initialisation follows the first painting.
        QTRY_COMPARE(m_log, QStringList{QStringLiteral("toolBox.IniData")});
        QCOMPARE(frm.PageShow->currentIndex(), 0);
        QVERIFY(frm.btnToolBox->DefaultDown());
        QCOMPARE(frm.Label2->text(), caption);
        QCOMPARE(frm.btnWeather->Glyph(), ProgramPath(QStringLiteral("System/Skin/ModelButtons/Weather.png")));
        QCOMPARE(frm.btnWeather->GlyphPicture().toImage().pixelColor(1, 1), QColor(Qt::green));
        QCOMPARE(frm.imgtop->pixmap().toImage().pixelColor(1, 1), QColor(Qt::darkCyan));
        QCOMPARE(frm.imgbottom->pixmap().toImage().pixelColor(1, 1), QColor(Qt::darkCyan));
        QVERIFY(m_errors.isEmpty());

        // The logos keep their menus to themselves.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5));
        // Ignored first, so isAccepted afterwards proves the logo accepted the event itself.
        menu.ignore();
        QApplication::sendEvent(frm.img1, &menu);
        QVERIFY(menu.isAccepted());

        // The painted window: the bars' picture, caption and page buttons are on screen.
        const QImage shot = frm.grab().toImage();
        // y 10 lies in imgtop (0–118) and y 620 in the bottom bar (601–630); both show the dark
        // cyan skin.
        QCOMPARE(shot.pixelColor(300, 10), QColor(Qt::darkCyan));
        QCOMPARE(shot.pixelColor(300, 620), QColor(Qt::darkCyan));
        // The point is (213, 49), inside btnWeather, whose frame starts at (184, 32).
        QCOMPARE(shot.pixelColor(184 + 19 + 10, 32 + 7 + 10), QColor(Qt::green));
    }

    void missingAndBrokenPictures()
    {
        // Writes a ToolBox.png that is not a loadable picture, while Play.png is a good one.
        QFile broken(ProgramPath(QStringLiteral("System/Skin/ModelButtons/ToolBox.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\x89PNG broken");
        broken.close();
        writePicture(ProgramPath(QStringLiteral("System/Skin/ModelButtons/Play.png")), {48, 48}, Qt::yellow);

        TtvnMainFrm frm(parts());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        // The broken picture is reported; the rest of the showing ran.
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains(QLatin1String("ToolBox.png")), qPrintable(m_errors.first()));
        QCOMPARE(frm.btnPlay->GlyphPicture().toImage().pixelColor(1, 1), QColor(Qt::yellow));
        QTRY_COMPARE(m_log, QStringList{QStringLiteral("toolBox.IniData")});
        QVERIFY(frm.Label2->text().startsWith(QStringLiteral("版本号：")));
        // Missing and broken files leave the pictures built into the window.
        const auto same = [](const QPixmap &a, const QPixmap &b) {
            return a.toImage().convertToFormat(QImage::Format_ARGB32)
                == b.toImage().convertToFormat(QImage::Format_ARGB32);
        };
        QVERIFY(frm.btnNet->Glyph().isEmpty());
        QVERIFY(same(frm.btnNet->GlyphPicture(), BuiltinPicture(QStringLiteral("btn_Net.png"))));
        QVERIFY(same(frm.btnToolBox->GlyphPicture(), BuiltinPicture(QStringLiteral("btn_ToolBox.png"))));
        QVERIFY(same(frm.imgtop->pixmap(), BuiltinPicture(QStringLiteral("skin_default.png"))));
        QVERIFY(same(frm.imgbottom->pixmap(), BuiltinPicture(QStringLiteral("skin_default.png"))));
        // Without the resource the built-in pictures are null on both sides; same() still holds,
        // but the non-null checks would not.
        if (QFile::exists(QStringLiteral(":/builtin/skin_default.png"))) {
            QVERIFY(!frm.imgtop->pixmap().isNull());
            QVERIFY(!frm.btnNet->GlyphPicture().isNull());
        }
    }

    void storedSkinOutOfRangeUsesFirst()
    {
        // Stored index 9 is out of range. img9.png exists but is blue, so a red top bar shows that
        // the first skin was used instead.
        WriteSettingsValue(SettingsFilePath(), QStringLiteral("Skin"), QStringLiteral("index"), 9);
        writePicture(ProgramPath(QStringLiteral("System/Skin/img1.png")), {40, 10}, Qt::red);
        writePicture(ProgramPath(QStringLiteral("System/Skin/img9.png")), {40, 10}, Qt::blue);
        TtvnMainFrm frm(parts());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QCOMPARE(frm.imgtop->pixmap().toImage().pixelColor(1, 1), QColor(Qt::red));
    }

    // Each row lists the buttons clicked, the page shown afterwards and the page calls logged.
    // Weather initialises only once, web guide loads on each click, and building selection leaves
    // the current page as it was.
    void pageSwitching_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("weather initialised once")
            << QStringList{"btnWeather", "btnWeather"} << 1 << QStringList{"weather.InitData"};
        QTest::newRow("web guide loads on every click")
            << QStringList{"btnNet", "btnNet"} << 3
            << QStringList{"webGuide.IniData", "webGuide.IniData"};
        QTest::newRow("games") << QStringList{"btnPlay"} << 2 << QStringList{};
        QTest::newRow("contact") << QStringList{"btnLink"} << 4 << QStringList{};
        QTest::newRow("tool box again")
            << QStringList{"btnPlay", "btnToolBox"} << 0 << QStringList{"toolBox.IniData"};
        QTest::newRow("building selection keeps the page")
            << QStringList{"btnNet", "btnBuildSelect"} << 3 << QStringList{"webGuide.IniData"};
    }

    void pageSwitching()
    {
        QFETCH(QStringList, clicks);
        QFETCH(int, page);
        QFETCH(QStringList, calls);
        TtvnMainFrm frm(parts());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        // The tool box page's first initialisation follows the first painting.
        QTRY_VERIFY(m_log.contains(QStringLiteral("toolBox.IniData")));
        m_log.clear();
        for (const QString &name : clicks) {
            auto *button = frm.findChild<TKVSpeedButton *>(name);
            // (40, 40) lies inside every 85x85 page button.
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(40, 40));
        }
        QCOMPARE(frm.PageShow->currentIndex(), page);
        QCOMPARE(m_log, calls);
        // The last clicked page button is the one selected.
        const auto pageButtons = {frm.btnToolBox, frm.btnBuildSelect, frm.btnWeather,
                                  frm.btnPlay,    frm.btnNet,         frm.btnLink};
        // The last clicked button is the only one down, btnBuildSelect included, even though its
        // page does not change.
        for (TKVSpeedButton *button : pageButtons)
            QCOMPARE(button->DefaultDown(), button->objectName() == clicks.last());
        // FbSecondInit is set exactly when the weather page was visited.
        QCOMPARE(frm.FbSecondInit, clicks.contains(QStringLiteral("btnWeather")));
    }

    void contactPageShowsVersion()
    {
        platform::RegistryStore().write(QStringLiteral("Ver"), QStringLiteral("1.4"));
        TtvnMainFrm frm(parts());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QTest::mouseClick(frm.btnLink, Qt::LeftButton, {}, QPoint(40, 40));
        // The version read from the store is shown with the same prefix as the bottom bar.
        QCOMPARE(frm.ContractFrme1->Label2->text(), QStringLiteral("版本号：1.4"));
        // Made at the first showing of the page, and on screen.
        QVERIFY(frm.ContractFrme1->cxMemo1->isVisible());
        QVERIFY(frm.ContractFrme1->cxLabel2->isVisible());
        // Passes when the built-in logo resource is absent; otherwise img2 must hold a picture.
        QVERIFY(!frm.img2->pixmap().isNull() || !QFile::exists(QStringLiteral(":/builtin/logo_img2.png")));
        QCOMPARE(frm.ContractFrme1->cxGroupBox1->geometry(), QRect(16, 0, 345, 97));
        QCOMPARE(frm.ContractFrme1->cxMemo1->geometry(), QRect(16, 99, 345, 152));
        QVERIFY(frm.ContractFrme1->cxMemo1->isReadOnly());
        QCOMPARE(frm.ContractFrme1->lbl2->Url(), frm.ContractFrme1->lbl2->text());
        QCOMPARE(frm.ContractFrme1->cxLabel3->pos(), QPoint(147, 299));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5));
        // Ignored first, so acceptance afterwards comes from the memo's viewport itself.
        menu.ignore();
        QApplication::sendEvent(frm.ContractFrme1->cxMemo1->viewport(), &menu);
        QVERIFY(menu.isAccepted());
    }

    void messagesReloadPages()
    {
        TtvnMainFrm frm(parts());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        // The web guide page is built when the program is idle after its first painting.
        QTRY_VERIFY(frm.WebGuideFrme1);
        m_log.clear();
        // Posted in this order, the events must lead to the web guide's InitWebGuide and then the
        // tool box's InitNews, while the page stays 0.
        QCoreApplication::postEvent(&frm, new QEvent(QEvent::Type(1127)));
        QCoreApplication::postEvent(&frm, new QEvent(QEvent::Type(1126)));
        QTRY_COMPARE(m_log, (QStringList{QStringLiteral("webGuide.InitWebGuide"),
                                         QStringLiteral("toolBox.InitNews")}));
        QCOMPARE(frm.PageShow->currentIndex(), 0);
    }

    // Only the tool box page is built before the first painting; the others follow when the
    // program is idle, one per turn of the loop, each in its own place, or at once on a visit.
    void pagesBuiltAfterTheFirstPainting()
    {
        QStringList built;
        MainWindowParts p = parts();
        // Each of the three later pages gets a factory that also records its name in built, so the
        // build order can be checked.
        for (auto [factory, name] : {std::pair {&p.weather, "weather"}, std::pair {&p.games, "games"},
                                     std::pair {&p.webGuide, "webGuide"}}) {
            *factory = [this, &built, name = QString::fromLatin1(name)](QWidget *parent) {
                built << name;
                return new RecordingPage(name, &m_log, parent);
            };
        }
        TtvnMainFrm frm(std::move(p));
        QVERIFY(!frm.FrameWeatherGlassfrme1 && !frm.frmGameBox1 && !frm.WebGuideFrme1);
        // A visit before that builds the page there and then.
        frm.EnsurePage(TtvnMainFrm::pgGames);
        QCOMPARE(built, QStringList {QStringLiteral("games")});
        QCOMPARE(frm.PageShow->widget(TtvnMainFrm::pgGames), frm.frmGameBox1);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QTRY_COMPARE(built, (QStringList {QStringLiteral("games"), QStringLiteral("weather"),
                                          QStringLiteral("webGuide")}));
        QCOMPARE(frm.PageShow->count(), 5);
        QCOMPARE(frm.PageShow->widget(TtvnMainFrm::pgWeather), frm.FrameWeatherGlassfrme1);
        QCOMPARE(frm.PageShow->widget(TtvnMainFrm::pgWebGuide), frm.WebGuideFrme1);
        QCOMPARE(frm.FrameWeatherGlassfrme1->objectName(), QStringLiteral("FrameWeatherGlassfrme1"));
        QCOMPARE(frm.PageShow->currentIndex(), int(TtvnMainFrm::pgToolBox));
    }

    void newsViewerStartsOnce()
    {
        // The window is expected to start this file from the program directory when btnBuildSelect
        // is clicked.
        const QString viewer = ProgramPath(QStringLiteral("System/kvNews"));
        writeProgram(viewer, 3);
        TtvnMainFrm frm(parts());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QTest::mouseClick(frm.btnBuildSelect, Qt::LeftButton, {}, QPoint(40, 40));
        // The script sleeps 3 s, so the viewer is still running at the second click.
        QTRY_COMPARE(programLog(viewer).size(), 1);
        QTRY_VERIFY(IsProcessRunning(QStringLiteral("kvNews")));
        // Running already: no second viewer.
        QTest::mouseClick(frm.btnBuildSelect, Qt::LeftButton, {}, QPoint(40, 40));
        // Gives a wrongly started second copy time to write its log line.
        QTest::qWait(300);
        QCOMPARE(programLog(viewer).size(), 1);
    }

    void newsViewerMissingDoesNothing()
    {
        TtvnMainFrm frm(parts());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        // With no viewer program the click changes neither the page nor the error list, but the
        // button still goes down.
        QTest::mouseClick(frm.btnBuildSelect, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(frm.PageShow->currentIndex(), 0);
        QVERIFY(frm.btnBuildSelect->DefaultDown());
    }

    void startTimerFiresOnce()
    {
        const QString updater = ProgramPath(QStringLiteral("System/TvNUpdate"));
        writeProgram(updater);
        TtvnMainFrm frm(parts());
        frm.show();
        // The start timer has a 3000 ms interval, hence the 10 s limit.
        QTRY_COMPARE_WITH_TIMEOUT(m_threads, 1, 10000);
        QVERIFY(frm.FThreadUpdate);
        QVERIFY(frm.FThreadUpdate->isRunning());
        // Stopped after its single firing.
        QVERIFY(!frm.tmrThreadUpdate->isActive());
        // The updater started by the timer gets the argument True.
        QTRY_COMPARE(programLog(updater), QStringList{QStringLiteral("started True")});
    }

    void closingEarlyStartsNothing()
    {
        const QString updater = ProgramPath(QStringLiteral("System/TvNUpdate"));
        writeProgram(updater);
        {
            TtvnMainFrm frm(parts());
            frm.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frm));
            // The weather page is built when the program is idle after its first painting.
            QTRY_VERIFY(frm.FrameWeatherGlassfrme1);
        }
        // The window was destroyed before the 3000 ms timer fired. The wait lets any stray start
        // show up.
        QTest::qWait(200);
        QCOMPARE(m_threads, 0);
        QVERIFY(programLog(updater).isEmpty());
        // Freeing the weather page's list is the last logged page call.
        QCOMPARE(m_log.last(), QStringLiteral("weather.FreeMonthWeekList"));
    }

    void checkForUpdatesLink()
    {
        const QString updater = ProgramPath(QStringLiteral("System/TvNUpdate"));
        writeProgram(updater, 3);
        TtvnMainFrm frm(parts());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QTest::mouseClick(frm.Label3, Qt::LeftButton, {}, QPoint(5, 5));
        // The link starts the updater with False, unlike the timer's True.
        QTRY_COMPARE(programLog(updater), QStringList{QStringLiteral("started False")});
        QTRY_VERIFY(IsProcessRunning(QStringLiteral("TvNUpdate")));
        // Still running: no second copy.
        QTest::mouseClick(frm.Label3, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(300);
        QCOMPARE(programLog(updater).size(), 1);
    }

    void draggingTheBars_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<Qt::MouseButtons>("buttons");
        QTest::addColumn<int>("moves");
        // Each bar is tried with the left button and with the right button; only left-button moves
        // start a system move.
        for (const char *part : {"imgtop", "imgbottom", "pnlBottom"}) {
            QTest::addRow("%s, left button", part) << QString::fromLatin1(part) << Qt::MouseButtons(Qt::LeftButton) << 1;
            QTest::addRow("%s, right button", part) << QString::fromLatin1(part) << Qt::MouseButtons(Qt::RightButton) << 0;
        }
    }

    void draggingTheBars()
    {
        QFETCH(QString, part);
        QFETCH(Qt::MouseButtons, buttons);
        QFETCH(int, moves);
        // Not shown: moveWith sends its event directly, so no window is needed.
        TtvnMainFrm frm(parts());
        QSignalSpy started(&frm, &TtvnMainFrm::systemMoveStarted);
        moveWith(frm.findChild<QWidget *>(part), buttons);
        QCOMPARE(started.count(), moves);
    }

    void skinWindow()
    {
        // A skin index is stored before the window is built.
        WriteSkinIndex(2);
        TtvnMainFrm frm(parts());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        // The skin window is made only on the first click of btnskin.
        QVERIFY(!frm.FSkinFrm);
        QTest::mouseClick(frm.btnskin, Qt::LeftButton, {}, QPoint(10, 10));
        TSetSkinFrm *skin = frm.FSkinFrm;
        QVERIFY(skin);
        QVERIFY(skin->isVisible());
        QVERIFY(skin->windowFlags() & Qt::WindowStaysOnTopHint);
        // Centred on the main window.
        QCOMPARE(skin->geometry().center(), frm.geometry().center());

        QTest::mouseClick(skin->img[3], Qt::LeftButton, {}, QPoint(20, 20));
        // Equal cache keys mean both bars now hold the same pixmap data as the chosen skin
        // picture.
        QCOMPARE(frm.imgtop->pixmap().cacheKey(), skin->img[3]->pixmap().cacheKey());
        QCOMPARE(frm.imgbottom->pixmap().cacheKey(), skin->img[3]->pixmap().cacheKey());
        // Clicking img[3] stores index 4.
        QCOMPARE(ReadSkinIndex(), 4);

        // Closing hides it; the next click shows the same window with the last choice.
        QTest::mouseClick(skin->SetTitlefame1->btnClose, Qt::LeftButton);
        QVERIFY(!skin->isVisible());
        QTest::mouseClick(frm.btnskin, Qt::LeftButton, {}, QPoint(10, 10));
        // The same object is reused, not rebuilt.
        QCOMPARE(frm.FSkinFrm, skin);
        QVERIFY(skin->isVisible());
        // The marker next to the last choice is visible and the marker at position 1 is not.
        QVERIFY(skin->lb[3]->isVisibleTo(skin->ImgPan));
        QVERIFY(!skin->lb[1]->isVisibleTo(skin->ImgPan));
    }

    void windowButtons()
    {
        TtvnMainFrm frm(parts());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QTest::mouseClick(frm.btnMin, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(frm.windowState() & Qt::WindowMinimized);
        frm.showNormal();
        // Close only hides the window; the object lives on until the end of the scope.
        QTest::mouseClick(frm.btnClose, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!frm.isVisible());
    }

    void destructionOrder()
    {
        {
            TtvnMainFrm frm(parts());
            frm.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frm));
            QTest::mouseClick(frm.btnskin, Qt::LeftButton, {}, QPoint(10, 10));
            connect(frm.FSkinFrm, &QObject::destroyed, this,
                    [this] { m_log.append(QStringLiteral("skin window freed")); });
            // Waits for the update thread, so its freeing is part of the order checked below.
            QTRY_COMPARE_WITH_TIMEOUT(m_threads, 1, 10000);
            // Clearing here leaves only what the window's destruction logs.
            m_log.clear();
        }
        // Destroying the window sends the usage report first. The skin window is freed next, then
        // the weather page's list, and the thread object last.
        QCOMPARE(m_log, (QStringList{QStringLiteral("usage report"),
                                     QStringLiteral("skin window freed"),
                                     QStringLiteral("weather.FreeMonthWeekList"),
                                     QStringLiteral("thread freed")}));
    }

    void errorInPageActionIsShownAndProgramGoesOn()
    {
        MainWindowParts p = parts();
        p.showError = nullptr; // the application's own error box
        FailingPage *toolBox = nullptr;
        // Keeps a pointer to the built page so the test can arm it and read its call count.
        p.toolBox = [&toolBox](QWidget *parent) -> ShellPage * {
            toolBox = new FailingPage(parent);
            return toolBox;
        };
        TtvnMainFrm frm(p);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QVERIFY(toolBox);
        // Its first initialisation, which follows the first painting, has run.
        QTRY_COMPARE(toolBox->calls, 1);
        QTest::mouseClick(frm.btnWeather, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(frm.PageShow->currentIndex(), int(TtvnMainFrm::pgWeather));

        toolBox->armed = true;
        QString shown;
        // Queued before the click. It runs inside the message box's modal loop, while mouseClick
        // has not yet returned.
        QTimer::singleShot(0, this, [&shown] {
            // The box is modal: it is the active modal widget while the click waits for it.
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            shown = box->text();
            box->accept();
        });
        QTest::mouseClick(frm.btnToolBox, Qt::LeftButton, {}, QPoint(40, 40));
        QTRY_COMPARE(shown, QStringLiteral("工具目录无法读取"));
        // The page switched to the tool box even though IniData threw.
        QCOMPARE(frm.PageShow->currentIndex(), int(TtvnMainFrm::pgToolBox));

        // The window still answers: the next page button works, the tool box page again too.
        QTest::mouseClick(frm.btnPlay, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(frm.PageShow->currentIndex(), int(TtvnMainFrm::pgGames));
        toolBox->armed = false;
        // Each click on the tool box button calls IniData again, so one more click adds exactly
        // one call.
        const int calls = toolBox->calls;
        QTest::mouseClick(frm.btnToolBox, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(toolBox->calls, calls + 1);
        QVERIFY(frm.isVisible());
    }

    void closingDoesNotWaitForAStuckThread()
    {
        StuckThread *thread = nullptr;
        {
            MainWindowParts p = parts();
            // The factory ignores its parent argument, so the window has no QObject ownership of
            // the thread.
            p.updateThread = [&thread](QObject *) -> QThread * {
                thread = new StuckThread;
                return thread;
            };
            TtvnMainFrm frm(p);
            frm.show();
            // The thread is started by the 3000 ms timer, hence the 10 s limit.
            QTRY_VERIFY_WITH_TIMEOUT(thread && thread->isRunning(), 10000);
        }
        // The window is gone while the thread still runs: the wait had a limit.
        QVERIFY(thread->isRunning());
        // QPointer turns null once the thread object is deleted after it ends.
        QPointer<QThread> watch(thread);
        thread->released = true;
        QTRY_VERIFY(watch.isNull()); // freed once it ends
    }

private:
    MainWindowParts parts()
    {
        // Each window built in a test starts the thread count at zero.
        m_threads = 0;
        MainWindowParts p;
        // Builds one page factory per name; every page built logs into m_log under that name.
        const auto page = [this](const QString &name) {
            return [this, name](QWidget *parent) -> ShellPage * {
                return new RecordingPage(name, &m_log, parent);
            };
        };
        p.toolBox = page(QStringLiteral("toolBox"));
        p.weather = page(QStringLiteral("weather"));
        p.games = page(QStringLiteral("games"));
        p.webGuide = page(QStringLiteral("webGuide"));
        // Counts each thread the window asks for; the thread logs "thread freed" when deleted.
        p.updateThread = [this](QObject *) -> QThread * {
            ++m_threads;
            return new RecordingThread(&m_log);
        };
        p.sendUsageReport = [this] { m_log.append(QStringLiteral("usage report")); };
        // Collects messages instead of showing a box. errorInPageActionIsShownAndProgramGoesOn
        // sets it to null to get the application's own box.
        p.showError = [this](const QString &message) { m_errors.append(message); };
        return p;
    }

    // Replaced in each init; holds the program directory for one test.
    QScopedPointer<QTemporaryDir> m_dir;
    QStringList m_log;
    // Messages passed to showError, cleared in init.
    QStringList m_errors;
    // Number of update threads the current window has asked for.
    int m_threads = 0;
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
