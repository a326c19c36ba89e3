/*
 * Tests keyboard and assistive-technology access to the shell's main window, its speed buttons,
 * the dialogs' title bar and the link labels. Each test builds real widgets and drives them
 * through Qt's accessibility action interfaces, synthetic key events or grabbed pixels. It then
 * compares roles, names, states, focus order and the page calls that NotingPage writes into m_log.
 * The main window always comes from parts(), whose page factories, update thread, usage report and
 * error handler are all test doubles. initTestCase points the program directory at a temporary
 * folder and routes http URLs to m_urls, and init empties the log and the URL list before every
 * test function.
 */
#include "shell/Common.h"
#include "shell/KVSpeedButton.h"
#include "shell/KvUrlLabel.h"
#include "shell/SetTitlefame.h"
#include "shell/ShellPage.h"
#include "shell/tvnMainFrm.h"

#include "platform/core/RegistryStore.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QUrl>

namespace {

// Qt's standard name for the press action, compared against actionNames() and passed to
// doAction().
const QString &press()
{
    return QAccessibleActionInterface::pressAction();
}

const QString &setFocus()
{
    return QAccessibleActionInterface::setFocusAction();
}

// Uses qFatal rather than QVERIFY because the helper returns a pointer, so a widget without an
// interface aborts the whole run instead of crashing on a null interface later.
QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
}

// Runs the press action as assistive technology does.
void pressThroughAccessibility(QObject *object)
{
    // A failing QVERIFY here returns only from this helper. The calling test goes on, already
    // marked failed, and usually fails again at its next check.
    QAccessibleActionInterface *actions = accessible(object)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(press()));
    actions->doAction(press());
}

// Compares red, green and blue one by one and ignores alpha. For example, grey 128 against
// (130,126,128) passes with tolerance 2, but against 131 it fails.
bool near(const QColor &a, const QColor &b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The colour the keyboard focus ring is expected to be painted in, checked with the default
// tolerance of 12.
const QColor kFocusBlue(0x3B, 0xAC, 0xFB);

// A page that notes every call the main window makes.
class NotingPage : public ShellPage
{
public:
    // The log pointer is not owned. It points at the test's m_log, which outlives every window a
    // test builds.
    NotingPage(QString name, QStringList *log, QWidget *parent)
        : ShellPage(parent)
        , m_name(std::move(name))
        , m_log(log)
    {
    }
    // IniData and InitData are logged under different names so the data rows can tell which one
    // the main window calls for each page.
    void IniData() override { m_log->append(m_name + QStringLiteral(".IniData")); }
    void InitData() override { m_log->append(m_name + QStringLiteral(".InitData")); }

private:
    QString m_name;
    QStringList *m_log;
};

// Ends at once and posts nothing.
class IdleThread : public QThread
{
protected:
    // Returns at once, so the main window's update thread finishes without delivering any result
    // into the tests.
    void run() override { }
};

} // namespace

// Stands in for the browser.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    // Opened URLs as text, in the order the handler received them; cleared before each test
    // function.
    QStringList opened;
public slots:
    // QDesktopServices calls this slot by the name "open" given to setUrlHandler, so renaming it
    // silently breaks the routing.
    void open(const QUrl &url) { opened.append(url.toString()); }
};

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Enabled before any location is asked for, so QStandardPaths answers with test locations
        // instead of the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("System/Skin/ModelButtons")));
        SetProgramDirectory(m_dir.path());
        // Removing the default user file means every run starts without saved settings from an
        // earlier run.
        QFile::remove(platform::RegistryStore::defaultUserFile());
        // Every http URL the widgets open lands in m_urls instead of starting a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_urls, "open");
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        // Clears the program directory before the QTemporaryDir holding it is deleted with the
        // test object.
        SetProgramDirectory(QString());
    }

    void init()
    {
        m_log.clear();
        m_urls.opened.clear();
    }

    // One row per control: object name, accessible role, name, description, checkable, checked and
    // action names. Only btnToolBox starts checked, because the tool box is the page selected when
    // the window is built.
    void mainWindowControls_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QStringList>("actions");
        const int button = QAccessible::Button;
        const QStringList pressable {press(), setFocus()};
        // Page buttons have a caption as name, no description, and are checkable.
        const auto page = [&](const char *object, const char *name, bool selected) {
            QTest::newRow(object) << QString::fromLatin1(object) << button
                                  << QString::fromUtf8(name) << QString() << true << selected
                                  << pressable;
        };
        page("btnToolBox", "工具箱", true);
        page("btnBuildSelect", "建筑精选", false);
        page("btnWeather", "晴雨表", false);
        page("btnPlay", "游戏娱乐", false);
        page("btnNet", "网站导航", false);
        page("btnLink", "合作联系", false);
        // Picture-only buttons: named for what they do, the hint as description.
        QTest::newRow("btnskin") << "btnskin" << button << QStringLiteral("设置皮肤")
                                 << QStringLiteral("皮肤设置") << false << false << pressable;
        QTest::newRow("btnMin") << "btnMin" << button << QStringLiteral("最小化")
                                << QStringLiteral("最小化") << false << false << pressable;
        QTest::newRow("btnClose") << "btnClose" << button << QStringLiteral("关闭")
                                  << QStringLiteral("关闭") << false << false << pressable;
        // The update label is a link rather than a button and is not checkable, but it still
        // offers press and focus.
        QTest::newRow("update link")
            << "Label3" << int(QAccessible::Link) << QStringLiteral("检测更新") << QString()
            << false << false << pressable;
    }

    void mainWindowControls()
    {
        QFETCH(QString, object);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(bool, checkable);
        QFETCH(bool, checked);
        QFETCH(QStringList, actions);
        // A fresh window per row, never shown; the accessible state is read straight from the
        // constructed widgets.
        TtvnMainFrm frm(parts());
        QWidget *widget = frm.findChild<QWidget *>(object);
        QVERIFY(widget);
        QAccessibleInterface *iface = accessible(widget);
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->text(QAccessible::Description), description);
        const QAccessible::State state = iface->state();
        QCOMPARE(bool(state.checkable), checkable);
        QCOMPARE(bool(state.checked), checked);
        QVERIFY(state.focusable);
        QVERIFY(!state.disabled);
        // The action names must match in order, press first and focus second.
        QCOMPARE(iface->actionInterface()->actionNames(), actions);
        // Reached by Tab, not taken by a mouse click.
        QCOMPARE(widget->focusPolicy(), Qt::TabFocus);
    }

    void pressSwitchesPages_data()
    {
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("calls");
        // The expected calls are only those caused by the presses, since the test clears the log
        // after the first load.
        QTest::newRow("weather") << QStringList {"btnWeather"} << int(TtvnMainFrm::pgWeather)
                                 << QStringList {"weather.InitData"};
        // Pressing btnNet logs webGuide.IniData. Pressing btnPlay afterwards adds nothing to the
        // log, because the games page is never expected to log a call here.
        QTest::newRow("web guide, then games")
            << QStringList {"btnNet", "btnPlay"} << int(TtvnMainFrm::pgGames)
            << QStringList {"webGuide.IniData"};
        // Pressing the already selected tool box button must load its page again, so its IniData
        // is logged a second time.
        QTest::newRow("selected tool box again loads it again")
            << QStringList {"btnToolBox"} << int(TtvnMainFrm::pgToolBox)
            << QStringList {"toolBox.IniData"};
    }

    // The press action does what a click does: the page shows, the page's loading runs, the
    // pressed button becomes the selected one of the group and reads "checked".
    void pressSwitchesPages()
    {
        QFETCH(QStringList, presses);
        QFETCH(int, page);
        QFETCH(QStringList, calls);
        TtvnMainFrm frm(parts());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        // The tool box page's first initialisation follows the first painting.
        QTRY_VERIFY(m_log.contains(QStringLiteral("toolBox.IniData")));
        m_log.clear();
        for (const QString &name : presses) {
            auto *button = frm.findChild<TKVSpeedButton *>(name);
            // A new spy for each button. QTRY_COMPARE waits because the press action may deliver
            // the click later through the event loop.
            QSignalSpy clicked(button, &TKVSpeedButton::clicked);
            pressThroughAccessibility(button);
            QTRY_COMPARE(clicked.count(), 1);
        }
        QCOMPARE(frm.PageShow->currentIndex(), page);
        QCOMPARE(m_log, calls);
        // After the presses, exactly the last pressed button must be down and read as checked;
        // every other page button must be up and unchecked.
        const auto pageButtons = {frm.btnToolBox, frm.btnBuildSelect, frm.btnWeather,
                                  frm.btnPlay,    frm.btnNet,         frm.btnLink};
        for (TKVSpeedButton *button : pageButtons) {
            const bool selected = button->objectName() == presses.last();
            QCOMPARE(button->DefaultDown(), selected);
            QCOMPARE(bool(accessible(button)->state().checked), selected);
        }
    }

    void windowButtonsPress()
    {
        TtvnMainFrm frm(parts());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        pressThroughAccessibility(frm.btnMin);
        QTRY_VERIFY(frm.windowState() & Qt::WindowMinimized);
        // The window is restored before btnClose is pressed, so the close is checked on a visible,
        // normal window.
        frm.showNormal();
        pressThroughAccessibility(frm.btnClose);
        QTRY_VERIFY(!frm.isVisible());
    }

    // Tab walks the top bar left to right; Enter and Space press the button with the focus.
    void keyboardOnTheTopBar()
    {
        TtvnMainFrm frm(parts());
        frm.show();
        frm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        frm.btnToolBox->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), frm.btnToolBox);
        QStringList walked {frm.btnToolBox->objectName()};
        // Eight Tabs from btnToolBox visit nine buttons in all and end on btnClose.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked,
                 (QStringList {"btnToolBox", "btnBuildSelect", "btnWeather", "btnPlay", "btnNet",
                               "btnLink", "btnskin", "btnMin", "btnClose"}));
        // Six Backtabs from btnClose pass btnMin, btnskin, btnLink, btnNet and btnPlay, and stop
        // on btnWeather.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), frm.btnWeather);

        m_log.clear();
        // Return is handled at once, without the event loop, so the page index and the selection
        // can be checked on the next lines.
        QTest::keyClick(frm.btnWeather, Qt::Key_Return);
        QCOMPARE(frm.PageShow->currentIndex(), int(TtvnMainFrm::pgWeather));
        QVERIFY(frm.btnWeather->DefaultDown());
        QVERIFY(!frm.btnToolBox->DefaultDown());
        // Tab moves the focus to btnPlay and Space presses it. The games page logs nothing, so the
        // log holds only the weather call.
        QTest::keyClick(frm.btnWeather, Qt::Key_Tab);
        QTest::keyClick(frm.btnPlay, Qt::Key_Space);
        QCOMPARE(frm.PageShow->currentIndex(), int(TtvnMainFrm::pgGames));
        QVERIFY(frm.btnPlay->DefaultDown());
        QCOMPARE(m_log, QStringList {"weather.InitData"});
        // The keyboard leaves the focus where it was.
        QCOMPARE(QApplication::focusWidget(), frm.btnPlay);
    }

    void keysThatPress_data()
    {
        // A group of 0 means the button belongs to no group. Such a button clicks on Space but
        // does not stay down afterwards.
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("selected");
        QTest::newRow("return, grouped") << 1 << int(Qt::Key_Return) << false << 1 << true;
        QTest::newRow("enter, grouped") << 1 << int(Qt::Key_Enter) << false << 1 << true;
        QTest::newRow("space, grouped") << 1 << int(Qt::Key_Space) << false << 1 << true;
        QTest::newRow("space, not grouped") << 0 << int(Qt::Key_Space) << false << 1 << false;
        // An auto-repeated key press, as from a held key, must neither click nor select.
        QTest::newRow("held space repeats nothing")
            << 1 << int(Qt::Key_Space) << true << 0 << false;
        QTest::newRow("other key") << 1 << int(Qt::Key_A) << false << 0 << false;
    }

    void keysThatPress()
    {
        QFETCH(int, group);
        QFETCH(int, key);
        QFETCH(bool, autoRepeat);
        QFETCH(int, clicks);
        QFETCH(bool, selected);
        QWidget host;
        auto *button = new TKVSpeedButton(&host);
        button->setGroupIndex(group);
        button->setCaption(QStringLiteral("按钮"));
        QSignalSpy clicked(button, &TKVSpeedButton::clicked);
        // A single KeyPress sent directly, with no release and no event loop, so the click count
        // is final as soon as sendEvent returns.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(button, &event);
        QCOMPARE(clicked.count(), clicks);
        QCOMPARE(button->DefaultDown(), selected);
        // State() must be bsDown exactly when the button stays selected, and bsUp otherwise.
        QCOMPARE(button->State(), selected ? TKVSpeedButton::bsDown : TKVSpeedButton::bsUp);
    }

    // A ring shows on the button that the keyboard moved the focus to, and on no other.
    void focusIndication()
    {
        QWidget host;
        host.resize(200, 100);
        QPalette palette = host.palette();
        // A grey 128 background makes any ring colour stand out in the samples.
        palette.setColor(QPalette::Window, QColor(128, 128, 128));
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        auto *first = new TKVSpeedButton(&host);
        first->setGeometry(0, 0, 85, 85);
        auto *second = new TKVSpeedButton(&host);
        second->setGeometry(100, 0, 85, 85);
        // Away from the cursor, so that no button shows its hover frame.
        QCursor::setPos(0, 0);
        host.move(200, 150);
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        first->setFocus(Qt::OtherFocusReason);
        QVERIFY(first->hasFocus());
        // Focus given by the program, not by the keyboard: no ring.
        QVERIFY(near(host.grab().toImage().pixelColor(1, 42), QColor(128, 128, 128), 2));

        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(second->hasFocus());
        const QImage shot = host.grab().toImage();
        // The second button spans x 100 to 184, so x 101 and x 184 lie on its left and right edges
        // and must be blue. Its centre at x 142 stays grey, and the first button's edge loses
        // nothing.
        QVERIFY(near(shot.pixelColor(101, 42), kFocusBlue));
        QVERIFY(near(shot.pixelColor(184, 42), kFocusBlue));
        QVERIFY(near(shot.pixelColor(1, 42), QColor(128, 128, 128), 2));
        QVERIFY(near(shot.pixelColor(142, 42), QColor(128, 128, 128), 2));
    }

    void disabledButtonHasNoPress()
    {
        QWidget host;
        auto *button = new TKVSpeedButton(&host);
        button->setGroupIndex(1);
        // Disabled but grouped, so a wrongly handled press would both click it and select it.
        button->setEnabled(false);
        QSignalSpy clicked(button, &TKVSpeedButton::clicked);
        QAccessibleInterface *iface = accessible(button);
        QVERIFY(iface->state().disabled);
        QVERIFY(!iface->actionInterface()->actionNames().contains(press()));
        // doAction is called even though press is not offered. The 20 ms wait gives a late click
        // time to arrive before the count is checked.
        iface->actionInterface()->doAction(press());
        QTest::qWait(20);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!button->DefaultDown());
    }

    // Selecting through the action releases the other selected button, as a click does.
    void pressKeepsTheGroup()
    {
        QWidget host;
        auto *a = new TKVSpeedButton(&host);
        auto *b = new TKVSpeedButton(&host);
        // The loose button never gets a group index, so it must not read as checkable.
        auto *loose = new TKVSpeedButton(&host);
        a->setCaption(QStringLiteral("甲"));
        b->setCaption(QStringLiteral("乙"));
        for (TKVSpeedButton *button : {a, b})
            button->setGroupIndex(1);
        // a starts selected, so pressing b must move the selection from a to b.
        a->setDefaultDown(true);
        QSignalSpy clicked(b, &TKVSpeedButton::clicked);
        pressThroughAccessibility(b);
        QTRY_COMPARE(clicked.count(), 1);
        QVERIFY(b->DefaultDown());
        QVERIFY(!a->DefaultDown());
        QVERIFY(!accessible(a)->state().checked);
        QVERIFY(accessible(b)->state().checked);
        QVERIFY(!accessible(loose)->state().checkable);
        // Pressing the selected button again fires again and keeps it selected.
        pressThroughAccessibility(b);
        QTRY_COMPARE(clicked.count(), 2);
        QVERIFY(b->DefaultDown());
    }

    void captionIsTheName_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QString>("name");
        QTest::newRow("caption") << QStringLiteral("工具箱") << QString()
                                 << QStringLiteral("工具箱");
        // A line break in a caption becomes a single space in the accessible name.
        QTest::newRow("two-line caption reads as one line")
            << QStringLiteral("分享到\n微博") << QString() << QStringLiteral("分享到 微博");
        // An accessible name set on the widget takes precedence over the caption.
        QTest::newRow("accessible name first")
            << QStringLiteral("工具箱") << QStringLiteral("打开工具箱")
            << QStringLiteral("打开工具箱");
    }

    void captionIsTheName()
    {
        QFETCH(QString, caption);
        QFETCH(QString, accessibleName);
        QFETCH(QString, name);
        // A bare button with no parent, never shown; reading its name needs no window.
        TKVSpeedButton button;
        button.setCaption(caption);
        button.setAccessibleName(accessibleName);
        QCOMPARE(accessible(&button)->text(QAccessible::Name), name);
    }

    // The dialogs' title bar: its picture-only close button is named and closes the dialog.
    void titleBarCloseButton()
    {
        QWidget dialog;
        // The title bar sits inside a plain widget, and pressing its close button must hide that
        // parent widget.
        auto *title = new TSetTitlefame(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QAccessibleInterface *iface = accessible(title->btnClose);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("关闭"));
        pressThroughAccessibility(title->btnClose);
        QTRY_VERIFY(!dialog.isVisible());
    }

    // ---- link labels ---------------------------------------------------------------------

    void linkLabel_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("opened");
        // The description is the URL when one is set and the hint otherwise. The press action
        // opens the URL through the routed handler.
        QTest::newRow("headline with address")
            << QStringLiteral("新闻标题") << QStringLiteral("http://news.test/1")
            << QStringLiteral("新闻标题（全文）") << QStringLiteral("http://news.test/1") << true
            << QStringList {"http://news.test/1"};
        QTest::newRow("no address: the hint describes it")
            << QStringLiteral("检测更新") << QString() << QStringLiteral("检查新版本")
            << QStringLiteral("检查新版本") << true << QStringList {};
        // With an empty caption the label is not focusable, offers no press, and never clicks,
        // although its description is still its URL.
        QTest::newRow("empty label is not there")
            << QString() << QStringLiteral("http://news.test/2") << QString()
            << QStringLiteral("http://news.test/2") << false << QStringList {};
    }

    void linkLabel()
    {
        QFETCH(QString, caption);
        QFETCH(QString, url);
        QFETCH(QString, hint);
        QFETCH(QString, description);
        QFETCH(bool, shown);
        QFETCH(QStringList, opened);
        TKvUrlLabel label(caption);
        label.resize(150, 20);
        label.setUrl(url);
        label.setToolTip(hint);
        QSignalSpy clicked(&label, &TKvUrlLabel::clicked);
        QAccessibleInterface *iface = accessible(&label);
        QCOMPARE(iface->role(), QAccessible::Link);
        QCOMPARE(iface->text(QAccessible::Name), caption);
        QCOMPARE(iface->text(QAccessible::Description), description);
        QVERIFY(iface->state().linked);
        QCOMPARE(bool(iface->state().focusable), shown);
        QCOMPARE(iface->actionInterface()->actionNames().contains(press()), shown);
        // Both shown and empty labels ask for TabFocus. Tab skips the empty one only because it
        // reports itself as not focusable.
        QCOMPARE(label.focusPolicy(), Qt::TabFocus);

        // The press is run even when it is not offered. For the empty label the 20 ms wait lets
        // any late click arrive before the counts are checked.
        iface->actionInterface()->doAction(press());
        if (shown)
            QTRY_COMPARE(clicked.count(), 1);
        else
            QTest::qWait(20);
        QCOMPARE(clicked.count(), shown ? 1 : 0);
        QCOMPARE(m_urls.opened, opened);
    }

    // Tab reaches the links with text and passes the empty one; Enter and Space open.
    void linkLabelKeyboard()
    {
        QWidget host;
        host.resize(300, 100);
        // The line edit gives the Tab chain a starting point. The labels follow in creation order,
        // which is the default tab order.
        auto *edit = new QLineEdit(&host);
        edit->setGeometry(0, 0, 100, 20);
        auto *first = new TKvUrlLabel(QStringLiteral("第一条"), &host);
        first->setGeometry(0, 25, 150, 20);
        first->setUrl(QStringLiteral("http://news.test/1"));
        auto *empty = new TKvUrlLabel(QString(), &host);
        empty->setGeometry(0, 50, 150, 20);
        empty->setUrl(QStringLiteral("http://news.test/2"));
        auto *third = new TKvUrlLabel(QStringLiteral("第三条"), &host);
        third->setGeometry(0, 75, 150, 20);
        third->setUrl(QStringLiteral("http://news.test/3"));
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        edit->setFocus();

        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), first);
        // Return on the first label opens its URL. Tab then skips the empty label and lands on the
        // third, where Space opens the third URL.
        QTest::keyClick(first, Qt::Key_Return);
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), third);
        QTest::keyClick(third, Qt::Key_Space);
        QTest::keyClick(third, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), first);
        QCOMPARE(m_urls.opened, (QStringList {"http://news.test/1", "http://news.test/3"}));

        // Focus by keyboard shows as the mouse does: underlined.
        const QImage withFocus = first->grab().toImage();
        QTest::keyClick(first, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), edit);
        QVERIFY(withFocus != first->grab().toImage());
    }

private:
    MainWindowParts parts()
    {
        MainWindowParts p;
        // Each call to a page factory builds a new NotingPage with the window's widget as parent
        // and the shared log, named so the log tells the pages apart.
        const auto page = [this](const QString &name) {
            return [this, name](QWidget *parent) -> ShellPage * {
                return new NotingPage(name, &m_log, parent);
            };
        };
        p.toolBox = page(QStringLiteral("toolBox"));
        p.weather = page(QStringLiteral("weather"));
        p.games = page(QStringLiteral("games"));
        p.webGuide = page(QStringLiteral("webGuide"));
        // The update thread ends at once, and the usage report does nothing, so no outside work
        // reaches these tests.
        p.updateThread = [](QObject *) -> QThread * { return new IdleThread; };
        p.sendUsageReport = [] {};
        // Errors go into the same log, so any error shown by the window makes the exact log
        // comparisons fail.
        p.showError
            = [this](const QString &message) { m_log.append(QStringLiteral("error ") + message); };
        return p;
    }

    QTemporaryDir m_dir;
    // Shared by every NotingPage of the current window and by showError, and cleared in init and
    // within tests.
    QStringList m_log;
    OpenedUrls m_urls;
};

// Builds the QApplication the widget tests need and runs every private slot of TestAccessibility
// in order.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
