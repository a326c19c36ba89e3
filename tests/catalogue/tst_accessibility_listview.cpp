#include "ListViewTestSupport.h"

#include "catalogue/ui/MiniButton.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

using namespace ListViewTest;

namespace {

const QString &press()
{
    return QAccessibleActionInterface::pressAction();
}

const QString &setFocus()
{
    return QAccessibleActionInterface::setFocusAction();
}

QStringList childNames(QAccessibleInterface *iface)
{
    QStringList names;
    for (int i = 0; i < iface->childCount(); ++i)
        names << iface->child(i)->text(QAccessible::Name);
    return names;
}

} // namespace

// The tile view as assistive technology sees it: its windowless tiles and bar buttons as
// children with role, name, state and a press action that does what a click does, and the
// keyboard ring followed by the accessible focus. On the tool box's settings: 7 x 4 tiles.
class TestListViewAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_view = new TKVListView;
        m_view->setObjectName(QStringLiteral("lstTools"));
        setUpToolBoxView(*m_view);
        // 30 tiles: page 1 holds 28, page 2 the last two.
        m_view->BeginUpdate();
        for (int i = 0; i < 30; ++i) {
            TViewItem *tile = m_view->AddItem(chineseCaptions().at(i), nullptr);
            tile->setHint(QStringLiteral("打开") + chineseCaptions().at(i));
        }
        m_view->EndUpdate();
        m_view->SetMoreCount(3);
        QVERIFY(showAwayFromCursor(*m_view));
    }

    void cleanup()
    {
        delete m_view;
        m_view = nullptr;
    }

    void parts_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("focusable");
        QTest::addColumn<QStringList>("actions");
        const int item = QAccessible::ListItem;
        const int button = QAccessible::Button;
        const QStringList pressable {press(), setFocus()};
        QTest::newRow("tile") << false << 1 << "计算器" << item << "打开计算器" << false << false
                              << true << pressable;
        QTest::newRow("tile of page 2") << false << 2 << "中国象棋" << item << "打开中国象棋"
                                        << false << false << true << pressable;
        QTest::newRow("edit button")
            << false << 1 << "编辑" << button << "" << false << false << true << pressable;
        QTest::newRow("more button with its count")
            << false << 1 << "更多" << button << "3" << false << false << true << pressable;
        QTest::newRow("current page")
            << false << 1 << "第1页" << button << "" << true << true << true << pressable;
        QTest::newRow("other page")
            << false << 1 << "第2页" << button << "" << true << false << true << pressable;
        QTest::newRow("current page after switching")
            << false << 2 << "第2页" << button << "" << true << true << true << pressable;
        // In edit mode a catalogue tile opens nothing; its delete button acts.
        QTest::newRow("tile in edit mode") << true << 1 << "计算器" << item << "打开计算器" << false
                                           << false << true << QStringList {setFocus()};
        QTest::newRow("delete button") << true << 1 << "删除 计算器" << button << "" << false
                                       << false << false << QStringList {press()};
        QTest::newRow("done button")
            << true << 1 << "完成" << button << "" << false << false << true << pressable;
        QTest::newRow("add tile") << true << 2 << "添加" << button << "" << false << false << true
                                  << pressable;
    }

    void parts()
    {
        QFETCH(bool, editing);
        QFETCH(int, page);
        QFETCH(QString, name);
        QFETCH(int, role);
        QFETCH(QString, description);
        QFETCH(bool, checkable);
        QFETCH(bool, checked);
        QFETCH(bool, focusable);
        QFETCH(QStringList, actions);
        m_view->SetEditing(editing);
        showPage(page);
        QAccessibleInterface *part = child(name);
        QVERIFY2(part, qPrintable(name));
        QVERIFY(part->isValid());
        QCOMPARE(int(part->role()), role);
        QCOMPARE(part->text(QAccessible::Description), description);
        const QAccessible::State state = part->state();
        QCOMPARE(bool(state.checkable), checkable);
        QCOMPARE(bool(state.checked), checked);
        QCOMPARE(bool(state.focusable), focusable);
        QVERIFY(!state.disabled);
        QVERIFY(!state.invisible);
        QVERIFY(part->actionInterface());
        QCOMPARE(part->actionInterface()->actionNames(), actions);
        QCOMPARE(part->parent(), view());
        QCOMPARE(part->window(), m_view->windowHandle());
    }

    // The children in reading order, each where the view draws it and found there again.
    void childrenInReadingOrder_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("normal") << false;
        QTest::newRow("edit mode") << true;
    }

    void childrenInReadingOrder()
    {
        QFETCH(bool, editing);
        m_view->SetEditing(editing);
        QAccessibleInterface *list = view();
        QCOMPARE(list->role(), QAccessible::List);

        QStringList expected;
        for (int i = 0; i < 28; ++i) {
            expected << chineseCaptions().at(i);
            if (editing)
                expected << QStringLiteral("删除 ") + chineseCaptions().at(i);
        }
        expected << (editing ? QStringLiteral("完成") : QStringLiteral("编辑"))
                 << QStringLiteral("更多") << QStringLiteral("第1页") << QStringLiteral("第2页");
        QCOMPARE(childNames(list), expected);

        const QRect viewRect(m_view->mapToGlobal(QPoint(0, 0)), m_view->size());
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *part = list->child(i);
            QCOMPARE(list->child(i), part); // one interface per part
            QCOMPARE(list->indexOfChild(part), i);
            QVERIFY(viewRect.contains(part->rect()));
            const QPoint centre = part->rect().center();
            QCOMPARE(list->childAt(centre.x(), centre.y()), part);
        }
        const QRect edit = m_view->editButton()->BoundsRect();
        QCOMPARE(child(editing ? QStringLiteral("完成") : QStringLiteral("编辑"))->rect(),
                 QRect(m_view->mapToGlobal(edit.topLeft()), edit.size()));
        QVERIFY(!list->childAt(viewRect.right() - 2, viewRect.top() + 440));
    }

    // Pressing a tile raises OnItemMouseDown with it, as a click does.
    void pressOpensTile()
    {
        QList<TViewItem *> opened;
        m_view->OnItemMouseDown = [&](TViewItem *tile) { opened << tile; };
        child(QStringLiteral("钢筋计算"))->actionInterface()->doAction(press());
        QTRY_COMPARE(opened, QList<TViewItem *> {m_view->item(2)});

        // In edit mode the press is not offered and does nothing.
        m_view->SetEditing(true);
        child(QStringLiteral("钢筋计算"))->actionInterface()->doAction(press());
        QTest::qWait(20);
        QCOMPARE(opened.size(), 1);
    }

    void pressPageButton()
    {
        child(QStringLiteral("第2页"))->actionInterface()->doAction(press());
        QTRY_COMPARE(m_view->CurPageIndex(), 2);
        QVERIFY(m_view->pageButtons().at(1)->SelectItem());
        QVERIFY(child(QStringLiteral("第2页"))->state().checked);
        QVERIFY(!child(QStringLiteral("第1页"))->state().checked);
        QCOMPARE(childNames(view()).mid(0, 2),
                 (QStringList {QStringLiteral("扑克游戏"), QStringLiteral("中国象棋")}));
    }

    void pressEditDeleteAddMore()
    {
        QList<TViewItem *> deleted;
        int added = 0;
        int ended = 0;
        int more = 0;
        m_view->OnItemDelete = [&](TViewItem *tile) { deleted << tile; };
        m_view->OnAddItem = [&](TViewItem *tile, bool &) {
            ++added;
            tile->SetCaption(QStringLiteral("新工具"));
        };
        m_view->EditEndEvent = [&] { ++ended; };
        m_view->OnMoreButtonEvent = [&](bool &) { ++more; };

        child(QStringLiteral("编辑"))->actionInterface()->doAction(press());
        QTRY_VERIFY(m_view->Editing());
        QVERIFY(child(QStringLiteral("完成")));

        TViewItem *second = m_view->item(1);
        child(QStringLiteral("删除 记事本"))->actionInterface()->doAction(press());
        QTRY_COMPARE(deleted, QList<TViewItem *> {second});
        QCOMPARE(m_view->count(), 30); // 29 tiles and the add tile
        QCOMPARE(m_view->item(1)->Caption(), QStringLiteral("钢筋计算"));

        showPage(2);
        child(QStringLiteral("添加"))->actionInterface()->doAction(press());
        QTRY_COMPARE(added, 1);
        QCOMPARE(m_view->item(29)->Caption(), QStringLiteral("新工具"));
        QCOMPARE(m_view->items().last()->ViewItemType(), vitAdd);

        child(QStringLiteral("更多"))->actionInterface()->doAction(press());
        QTRY_COMPARE(more, 1);
        QVERIFY(!m_view->Editing());
        QCOMPARE(ended, 1);
        QVERIFY(child(QStringLiteral("编辑")));
    }

    // An interface names its part by place: when the tile is gone it turns invalid and safe;
    // when the view goes, so do the interfaces of its parts.
    void interfacesFollowChanges()
    {
        showPage(2);
        QAccessibleInterface *chess = child(QStringLiteral("中国象棋"));
        QAccessibleInterface *page2 = child(QStringLiteral("第2页"));
        const QAccessible::Id chessId = QAccessible::uniqueId(chess);
        const QAccessible::Id pageId = QAccessible::uniqueId(page2);
        QList<TViewItem *> opened;
        m_view->OnItemMouseDown = [&](TViewItem *tile) { opened << tile; };

        // Back on page 1 the tile is not shown: no longer valid, and pressing it does nothing.
        showPage(1);
        QVERIFY(!chess->isValid());
        QVERIFY(chess->text(QAccessible::Name).isEmpty());
        QVERIFY(chess->rect().isEmpty());
        QVERIFY(chess->actionInterface()->actionNames().isEmpty());
        chess->actionInterface()->doAction(press());
        QVERIFY(page2->isValid());

        // A press queued before the tile goes does nothing afterwards.
        showPage(2);
        QVERIFY(chess->isValid());
        chess->actionInterface()->doAction(press());
        m_view->Clear();
        m_view->Relayout();
        QTest::qWait(20);
        QVERIFY(opened.isEmpty());
        QVERIFY(!chess->isValid());
        QVERIFY(!page2->isValid());
        QCOMPARE(childNames(view()),
                 (QStringList {QStringLiteral("编辑"), QStringLiteral("更多")}));
        m_view->SetMoreCount(0);
        QCOMPARE(childNames(view()), QStringList {QStringLiteral("编辑")});

        m_view->AddItem(QStringLiteral("计算器"), nullptr);
        QCOMPARE(childNames(view()),
                 (QStringList {QStringLiteral("计算器"), QStringLiteral("编辑"),
                               QStringLiteral("第1页")}));

        delete m_view;
        m_view = nullptr;
        QVERIFY(!QAccessible::accessibleInterface(chessId));
        QVERIFY(!QAccessible::accessibleInterface(pageId));
    }

    // The arrows move the ring over the tiles, Tab and Down reach the bar; the part with the
    // ring is the focused child, the one a screen reader is told about. (That the focus
    // events reach the platform is checked over the AT-SPI bus, where a bridge is active.)
    void keyboardRingIsTheAccessibleFocus()
    {
        focusView();
        QList<TViewItem *> opened;
        m_view->OnItemMouseDown = [&](TViewItem *tile) { opened << tile; };
        QVERIFY(!view()->focusChild()); // no ring before the keyboard is used

        QTest::keyClick(m_view, Qt::Key_Right);
        QCOMPARE(focusName(), QStringLiteral("计算器"));
        QTest::keyClick(m_view, Qt::Key_Right);
        QCOMPARE(focusName(), QStringLiteral("记事本"));
        QVERIFY(view()->focusChild()->state().focused);
        QVERIFY(!child(QStringLiteral("计算器"))->state().focused);

        // Tab: the bar, where Left and Right walk the buttons and Enter presses.
        QTest::keyClick(m_view, Qt::Key_Tab);
        QVERIFY(m_view->hasFocus());
        QCOMPARE(m_view->focusedButton(), m_view->editButton());
        QVERIFY(!m_view->focusedItem());
        QStringList walked {focusName()};
        for (int i = 0; i < 4; ++i) { // the last goes nowhere
            QTest::keyClick(m_view, Qt::Key_Right);
            walked << focusName();
        }
        QCOMPARE(
            walked,
            (QStringList {QStringLiteral("编辑"), QStringLiteral("更多"), QStringLiteral("第1页"),
                          QStringLiteral("第2页"), QStringLiteral("第2页")}));
        QCOMPARE(m_view->focusedButton(), m_view->pageButtons().at(1));
        QTest::keyClick(m_view, Qt::Key_Return);
        QCOMPARE(m_view->CurPageIndex(), 2);
        // The page buttons are made anew: the ring stays on the number.
        QCOMPARE(m_view->focusedButton(), m_view->pageButtons().at(1));
        QCOMPARE(focusName(), QStringLiteral("第2页"));
        QVERIFY(view()->focusChild()->state().checked);
        // The ring is drawn around the button, clear of its own outline.
        const QRect button = m_view->focusedButton()->BoundsRect();
        QVERIFY(near(m_view->grab().toImage().pixelColor(button.left() - 3, button.center().y()),
                     QColor(0x3B, 0xAC, 0xFB), 40));

        QTest::keyClick(m_view, Qt::Key_Home);
        QTest::keyClick(m_view, Qt::Key_Space);
        QVERIFY(m_view->Editing());
        QCOMPARE(focusName(), QStringLiteral("完成"));
        QTest::keyClick(m_view, Qt::Key_Space);
        QVERIFY(!m_view->Editing());

        // Up goes back to the tiles: the first of the page shown.
        QTest::keyClick(m_view, Qt::Key_Up);
        QCOMPARE(m_view->focusedItem(), m_view->item(28));
        QCOMPARE(focusName(), QStringLiteral("扑克游戏"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QCOMPARE(opened, QList<TViewItem *> {m_view->item(28)});
        // Down below the last row reaches the bar too.
        QTest::keyClick(m_view, Qt::Key_Down);
        QCOMPARE(m_view->focusedButton(), m_view->editButton());
        QCOMPARE(focusName(), QStringLiteral("编辑"));

        // Without the keyboard focus the view has no focused child.
        m_view->clearFocus();
        QVERIFY(!view()->focusChild());
        QVERIFY(!child(QStringLiteral("编辑"))->state().focused);
    }

    // Tab comes in on the tiles with the ring shown, goes on to the bar, then leaves; Backtab
    // walks back the same way.
    void tabChain()
    {
        QWidget host;
        auto *before = new QLineEdit(&host);
        auto *view = new TKVListView(&host);
        auto *after = new QLineEdit(&host);
        before->setGeometry(0, 0, 100, 20);
        view->setGeometry(0, 25, 649, 459);
        after->setGeometry(0, 490, 100, 20);
        view->AddItem(QStringLiteral("计算器"), nullptr);
        view->AddItem(QStringLiteral("记事本"), nullptr);
        host.resize(660, 520);
        QVERIFY(showAwayFromCursor(host));
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        before->setFocus();

        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(view->hasFocus());
        QCOMPARE(view->focusedItem(), view->item(0));
        QVERIFY(near(view->grab().toImage().pixelColor(view->item(0)->BoundsRect().topLeft()
                                                       + QPoint(45, 1)),
                     QColor(0x3B, 0xAC, 0xFB), 40));
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Tab);
        QCOMPARE(view->focusedButton(), view->editButton());
        QTest::keyClick(view, Qt::Key_Tab);
        QVERIFY(after->hasFocus());

        QTest::keyClick(after, Qt::Key_Backtab);
        QVERIFY(view->hasFocus());
        QCOMPARE(view->focusedButton(), view->editButton());
        QTest::keyClick(view, Qt::Key_Backtab);
        QCOMPARE(view->focusedItem(), view->item(1)); // the tile that had the ring
        QTest::keyClick(view, Qt::Key_Backtab);
        QVERIFY(before->hasFocus());
    }

    void setFocusActionPutsTheRing()
    {
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view));
        child(QStringLiteral("工程量"))->actionInterface()->doAction(setFocus());
        QVERIFY(m_view->hasFocus());
        QCOMPARE(m_view->focusedItem(), m_view->item(4));
        child(QStringLiteral("更多"))->actionInterface()->doAction(setFocus());
        QCOMPARE(m_view->focusedButton(), m_view->moreButton());
        QCOMPARE(view()->focusChild(), child(QStringLiteral("更多")));
    }

private:
    QAccessibleInterface *view() const { return QAccessible::queryAccessibleInterface(m_view); }

    QAccessibleInterface *child(const QString &name) const
    {
        QAccessibleInterface *list = view();
        for (int i = 0; i < list->childCount(); ++i) {
            if (list->child(i)->text(QAccessible::Name) == name)
                return list->child(i);
        }
        return nullptr;
    }

    void showPage(int page)
    {
        if (m_view->CurPageIndex() == page)
            return;
        QTest::mouseClick(m_view, Qt::LeftButton, {},
                          m_view->pageButtons().at(page - 1)->BoundsRect().center());
        QCOMPARE(m_view->CurPageIndex(), page);
    }

    void focusView()
    {
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view));
        m_view->setFocus();
        QTRY_VERIFY(m_view->hasFocus());
    }

    QString focusName() const
    {
        QAccessibleInterface *focused = view()->focusChild();
        return focused ? focused->text(QAccessible::Name) : QString();
    }

    TKVListView *m_view = nullptr;
};

QTEST_MAIN(TestListViewAccessibility)
#include "tst_accessibility_listview.moc"
