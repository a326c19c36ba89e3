/*
 * Tests TKVAddListView, a paged grid of TAddViewItem tiles: layout and paging, update batching,
 * caption cutting, tile geometry, painted pixels, mouse, hover, keyboard and accessibility. setUp
 * gives each test the same 7 x 4 grid of 87 x 95 tiles and adds tiles between BeginUpdate and
 * EndUpdate. Tiles laid out at a step of 89 x 97 (87 + 2, 95 + 2) from (2, 2), and tiles not on
 * the current page report their top-left as (-100, -100). The callbacks OnItemMouseDown and
 * OnItemDelete are assigned lambdas that record tiles, and the assertions inside them check the
 * tile's state at the moment each callback runs.
 */
#include "online/ui/AddMiniButton.h"
#include "online/ui/AddViewItem.h"
#include "online/ui/KVAddListView.h"

#include <QAccessible>
#include <QCursor>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The view as the more-tools window sets it up: 624 x 429, 7 x 4 tiles of 87 x 95.
void setUp(TKVAddListView &view, int tiles)
{
    // Seven columns by four rows gives 28 tiles per page.
    view.SetColCount(7);
    view.SetRowCount(4);
    view.SetViewItemWith(87);
    view.SetViewItemHeight(95);
    view.resize(624, 429);
    // Tiles added between BeginUpdate and EndUpdate are laid out once at EndUpdate.
    view.BeginUpdate();
    for (int i = 0; i < tiles; ++i)
        view.AddItem(QStringLiteral("工具%1").arg(i + 1), nullptr)
            ->SetHint(QStringLiteral("说明%1").arg(i + 1));
    view.EndUpdate();
}

bool showAwayFromCursor(QWidget &window)
{
    // Cursor at (0, 0) and the window at (200, 150) keep every tile out from under the cursor, so
    // no tile starts in the hover state; returns whether the window got exposed.
    QCursor::setPos(0, 0);
    window.move(200, 150);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    // Compares red, green and blue separately within the tolerance and ignores alpha, since
    // grabbed pixels are compared against colours blended over white or the picture.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

QImage picture(const QString &path, const QColor &color)
{
    // A solid 64 x 64 square saved as PNG; the returned image is only used for its size.
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(color);
    image.save(path, "PNG");
    return image;
}

QAccessibleInterface *partNamed(QAccessibleInterface *list, const QString &name)
{
    // Linear search on the Name text; returns nullptr when no child matches.
    for (int i = 0; i < list->childCount(); ++i) {
        if (list->child(i)->text(QAccessible::Name) == name)
            return list->child(i);
    }
    return nullptr;
}

} // namespace

class TestKVAddListView : public QObject
{
    Q_OBJECT

private slots:
    // Qt's test mode moves standard paths to test locations, so the view's files stay out of the
    // user's real directories.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // 30 tiles on 7 x 4: two pages; tiles 29 and 30 on page 2; button 2 hides page 1.
    void pages()
    {
        TKVAddListView view;
        setUp(view, 30);
        // 30 tiles need two pages of 28; tiles 29 and 30 (indices 28 and 29) go to page 2.
        QCOMPARE(view.PageCount(), 2);
        QCOMPARE(view.pageButtons().size(), 2);
        // The page buttons are 20 x 20 at y 399 and start 30 px apart.
        QCOMPARE(view.pageButtons().at(0)->BoundsRect(), QRect(272, 399, 20, 20));
        QCOMPARE(view.pageButtons().at(1)->BoundsRect(), QRect(302, 399, 20, 20));
        QVERIFY(view.pageButtons().at(0)->SelectItem());
        QCOMPARE(view.item(0)->BoundsRect(), QRect(2, 2, 87, 95));
        // Index 8 is row 1, column 1 of seven: x = 2 + 89, y = 2 + 97.
        QCOMPARE(view.item(8)->BoundsRect().topLeft(), QPoint(2 + 89, 2 + 97));
        QCOMPARE(view.item(28)->BoundsRect().topLeft(), QPoint(-100, -100));

        QVERIFY(showAwayFromCursor(view));
        // (312, 409) is the centre of the second page button, (302 + 10, 399 + 10).
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(312, 409));
        // CurPageIndex counts pages from 1.
        QCOMPARE(view.CurPageIndex(), 2);
        QVERIFY(view.pageButtons().at(1)->SelectItem());
        for (int i = 0; i < 28; ++i)
            QCOMPARE(view.item(i)->BoundsRect().topLeft(), QPoint(-100, -100));
        QCOMPARE(view.item(28)->BoundsRect().topLeft(), QPoint(2, 2));
        // On page 2 the remaining tiles start again at the first cell: 2 and 2 + 89 = 91.
        QCOMPARE(view.item(29)->BoundsRect().topLeft(), QPoint(91, 2));

        // Clear leaves the layout to the next relayout; an empty view has no page button.
        view.Clear();
        QCOMPARE(view.count(), 0);
        view.Relayout();
        QVERIFY(view.pageButtons().isEmpty());
    }

    // An EndUpdate without its BeginUpdate neither stops later layouts nor spoils the next
    // BeginUpdate.
    void endUpdateTooMany()
    {
        TKVAddListView view;
        setUp(view, 3);
        // An EndUpdate with no open BeginUpdate; the rest checks that it does not leave the view
        // stuck in or out of update mode.
        view.EndUpdate();
        view.AddItem(QStringLiteral("工具4"), nullptr);
        // Laid out at once, since no update is open: column 3 gives x = 2 + 3 * 89 = 269.
        QCOMPARE(view.item(3)->BoundsRect().topLeft(), QPoint(2 + 3 * 89, 2));
        QCOMPARE(view.pageButtons().size(), 1);

        view.BeginUpdate();
        view.AddItem(QStringLiteral("工具5"), nullptr);
        // Inside the new BeginUpdate the added tile is not placed yet, which shows the stray
        // EndUpdate did not cancel this BeginUpdate.
        QCOMPARE(view.item(4)->BoundsRect().topLeft(), QPoint(-100, -100));
        view.EndUpdate();
        QCOMPARE(view.item(4)->BoundsRect().topLeft(), QPoint(2 + 4 * 89, 2));
    }

    void pageCaptionCut()
    {
        TKVAddListView view;
        view.setFont(QFont(QStringLiteral("Tahoma"), 8));
        // "12345678" cannot fit in a 20 px button at Tahoma 8, so DisplayCaption must be a proper
        // prefix followed by '.'.
        TAddMiniButton button(&view, QRect(0, 0, 20, 20), QStringLiteral("12345678"), false);
        const QString shown = button.DisplayCaption();
        QVERIFY(shown.endsWith(QLatin1Char('.')));
        QVERIFY(shown.size() < 8);
        QVERIFY(QStringLiteral("12345678").startsWith(shown.chopped(1)));
        TAddMiniButton small(&view, QRect(0, 0, 20, 20), QStringLiteral("1"), false);
        // A caption that fits comes back unchanged, with no dot.
        QCOMPARE(small.DisplayCaption(), QStringLiteral("1"));
    }

    // Without a picture the caption alone is centred; bar and badge take the tile's size
    // with the tile's centre as origin.
    void tileWithoutPicture()
    {
        TKVAddListView view;
        setUp(view, 1);
        TAddViewItem *tile = view.item(0);
        // Without a picture the image rect is empty, so all space goes to the caption.
        QCOMPARE(tile->ImageRect().size(), QSize(0, 0));
        const QRect caption = tile->CaptionRect();
        QCOMPARE(tile->ImageRect().bottom() + 1, caption.top()); // no spacing
        // 47 is half the tile height of 95; the caption is centred in the tile within a pixel or
        // two.
        QVERIFY(qAbs(caption.center().y() - 47) <= 1);
        QVERIFY(qAbs(caption.center().x() - 43) <= 2);
        const QPoint origin = tile->ImageRect().topLeft();
        // The image rect's origin lies at the centre of the 85 px inner width: 1 + 86 / 2 = 44.
        QCOMPARE(origin.x(), 1 + (85 + 1) / 2);
        // Rects are relative to the tile. Bar: x = 44 + 1, y = origin.y + 42 + 1 where (95 - 10) /
        // 2 = 42, width 86, height 9.
        QCOMPARE(tile->ProgressBarRect(),
                 QRect(origin.x() + 1, origin.y() + (95 - 10) / 2 + 1, 86, 9));
        // Badge: (87 - 40) / 2 = 23 and (95 - 40) / 2 = 27, each plus 1, giving 39 x 39.
        QCOMPARE(tile->BadgeRect(),
                 QRect(origin.x() + (87 - 40) / 2 + 1, origin.y() + (95 - 40) / 2 + 1, 39, 39));
    }

    // What each state paints, at the places the layout gives.
    void painting()
    {
        QTemporaryDir dir;
        TKVAddListView view;
        setUp(view, 3);
        QImage green = picture(dir.filePath("g.png"), QColor(0, 160, 0));
        for (int i = 0; i < 3; ++i) {
            view.item(i)->SetImageFile(dir.filePath("g.png"));
            // Each tile loads the 64 x 64 picture from the file given.
            QCOMPARE(view.item(i)->Image().size(), green.size());
        }
        view.item(0)->SetAddViewItemType(avitDownloading);
        view.item(0)->SetProgress(50);
        view.item(1)->SetAddViewItemType(avitDownloaded);
        view.item(2)->SetAddViewItemType(avitDownloadeFailed);
        const QImage shot = view.grab().toImage();
        const auto at = [&](int tile, QPoint p) {
            // Tile rects are relative to the tile, so the tile's top-left is added to reach a
            // pixel in the grabbed image.
            return shot.pixelColor(view.item(tile)->BoundsRect().topLeft() + p);
        };
        TAddViewItem *t = view.item(0);
        const QRect bar = t->ProgressBarRect();
        QCOMPARE(bar.width(), 63); // from image left + 1 to image left + image width
        // Left half red at 180/255 over white, right half white; the picture around the bar.
        const QColor red(255, 75, 75);
        QVERIFY(near(at(0, QPoint(bar.left() + 10, bar.center().y())), red, 12));
        // At progress 50 only the left half of the bar is red.
        QVERIFY(near(at(0, QPoint(bar.right() - 10, bar.center().y())), Qt::white));
        // Six pixels above the bar lies the picture's green, so the bar covers only its own strip.
        QVERIFY(near(at(0, QPoint(bar.left() + 10, bar.top() - 6)), QColor(0, 160, 0)));
        // The cancel button: the ellipse colour with a white bar across.
        QVERIFY(near(at(0, QPoint(87 - 10, 5)), QColor(234, 89, 89)));
        QVERIFY(near(at(0, QPoint(87 - 10, 10)), Qt::white));
        // Badges: the ellipse colour over the picture at their edge, text white inside.
        for (int tile : {1, 2}) {
            const QRect badge = view.item(tile)->BadgeRect();
            const QColor edge = at(tile, QPoint(badge.center().x(), badge.top() + 3));
            QVERIFY2(near(edge, QColor(202, 99, 77), 12), qPrintable(edge.name()));
            // Tile 0, which is downloading, shows no badge at the same point, so the colour comes
            // from the badge.
            QVERIFY(at(0, QPoint(badge.center().x(), badge.top() + 3)) != edge);
        }
        QCOMPARE(view.item(1)->BadgeText(), QStringLiteral("已添加"));
        QCOMPARE(view.item(2)->BadgeText(), QStringLiteral("重试"));
        QVERIFY(view.item(0)->BadgeText().isEmpty());

        // At 100 the bar is full.
        t->SetProgress(100);
        const QImage full = view.grab().toImage();
        // At 100 even the pixel two pixels inside the bar's right end is red.
        QVERIFY(near(
            full.pixelColor(t->BoundsRect().topLeft() + QPoint(bar.right() - 2, bar.center().y())),
            red, 12));
    }

    // The mouse rules: a click starts (at 0 %), the cancel button cancels, elsewhere on a
    // downloading tile and on an added tile nothing happens.
    void mouseRules()
    {
        TKVAddListView view;
        setUp(view, 2);
        QList<TAddViewItem *> started, cancelled;
        QList<int> progressAtStart;
        view.OnItemMouseDown = [&](TAddViewItem *tile) {
            started << tile;
            progressAtStart << tile->Progress();
            // Checked inside the callback: the tile is already downloading when OnItemMouseDown
            // runs.
            QCOMPARE(tile->AddViewItemType(), avitDownloading);
        };
        view.OnItemDelete = [&](TAddViewItem *tile) {
            cancelled << tile;
            // Likewise the tile is already back to normal when OnItemDelete runs.
            QCOMPARE(tile->AddViewItemType(), avitNormal);
        };
        QVERIFY(showAwayFromCursor(view));
        TAddViewItem *tile = view.item(0);
        const QPoint middle = tile->BoundsRect().center();
        const QPoint cancel = tile->BoundsRect().topLeft() + tile->CancelButtonRect().center();

        // Right clicks are ignored.
        QTest::mouseClick(&view, Qt::RightButton, {}, middle);
        QVERIFY(started.isEmpty());
        QTest::mouseClick(&view, Qt::LeftButton, {}, middle);
        QCOMPARE(started, QList<TAddViewItem *> {tile});
        tile->SetProgress(40);
        // A second left click on a downloading tile away from the cancel button neither restarts
        // it nor changes its state.
        QTest::mouseClick(&view, Qt::LeftButton, {}, middle); // downloading, not on cancel
        QCOMPARE(started.size(), 1);
        QCOMPARE(tile->AddViewItemType(), avitDownloading);
        QTest::mouseClick(&view, Qt::LeftButton, {}, cancel);
        QCOMPARE(cancelled, QList<TAddViewItem *> {tile});
        QCOMPARE(tile->AddViewItemType(), avitNormal);

        // Failed: a click starts again at 0 %.
        tile->SetAddViewItemType(avitDownloadeFailed);
        tile->SetProgress(70);
        // On a failed tile any left click, even on the cancel button's place, starts again, and
        // progress is reset to 0 before the callback sees it.
        QTest::mouseClick(&view, Qt::LeftButton, {}, cancel);
        QCOMPARE(started.size(), 2);
        QCOMPARE(progressAtStart.last(), 0);

        // Added: final.
        tile->SetAddViewItemType(avitDownloaded);
        // A downloaded tile ignores clicks on its middle and on the cancel spot.
        QTest::mouseClick(&view, Qt::LeftButton, {}, middle);
        QTest::mouseClick(&view, Qt::LeftButton, {}, cancel);
        QCOMPARE(started.size(), 2);
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(tile->AddViewItemType(), avitDownloaded);

        // The release may come up elsewhere: the press on the tile counts.
        TAddViewItem *second = view.item(1);
        QTest::mousePress(&view, Qt::LeftButton, {}, second->BoundsRect().center());
        // The start follows the press; releasing at (400, 300), far from the second tile, still
        // starts it.
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(400, 300));
        QCOMPARE(started.last(), second);
    }

    void hover()
    {
        TKVAddListView view;
        setUp(view, 2);
        QVERIFY(showAwayFromCursor(view));
        TAddViewItem *tile = view.item(0);
        QTest::mouseMove(&view, tile->BoundsRect().center());
        // QTRY waits because the hover state follows mouse-move events.
        QTRY_VERIFY(tile->MouseInside());
        QCOMPARE(view.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(&view, view.item(1)->BoundsRect().center());
        QTRY_VERIFY(!tile->MouseInside());
        QVERIFY(view.item(1)->MouseInside());
        QTest::mouseMove(&view, QPoint(600, 300));
        QTRY_VERIFY(!view.item(1)->MouseInside());
        // Puts the cursor back so later tests do not start with a tile under it.
        QCursor::setPos(0, 0);
    }

    // The keyboard reaches every tile, its cancel button and the page buttons.
    void keyboard()
    {
        TKVAddListView view;
        setUp(view, 30);
        QList<TAddViewItem *> started, cancelled;
        view.OnItemMouseDown = [&](TAddViewItem *tile) { started << tile; };
        view.OnItemDelete = [&](TAddViewItem *tile) { cancelled << tile; };
        QVERIFY(showAwayFromCursor(view));
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.clearFocus();
        // Tab-reason focus puts keyboard focus on the first tile.
        view.setFocus(Qt::TabFocusReason); // as the Tab key brings it
        QTRY_VERIFY(view.hasFocus());
        QCOMPARE(view.focusedItem(), view.item(0));
        QTest::keyClick(&view, Qt::Key_Right);
        // Right then Down goes from tile 0 to 1 to 8, one row of seven further.
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(view.focusedItem(), view.item(8));
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(started, QList<TAddViewItem *> {view.item(8)});
        QCOMPARE(view.item(8)->AddViewItemType(), avitDownloading);
        // Delete cancels the focused downloading tile the way its cancel button does.
        QTest::keyClick(&view, Qt::Key_Delete);
        QCOMPARE(cancelled, QList<TAddViewItem *> {view.item(8)});
        QCOMPARE(view.item(8)->AddViewItemType(), avitNormal);
        // From the last row down to the page buttons, and to page 2.
        QTest::keyClick(&view, Qt::Key_Down);
        QTest::keyClick(&view, Qt::Key_Down);
        QTest::keyClick(&view, Qt::Key_Down);
        QVERIFY(view.focusedButton());
        QTest::keyClick(&view, Qt::Key_Right);
        // Right moves to the page 2 button, and Space activates it.
        QTest::keyClick(&view, Qt::Key_Space);
        QCOMPARE(view.CurPageIndex(), 2);
        QTest::keyClick(&view, Qt::Key_Up);
        // Up from the page buttons lands on the first tile of page 2, index 28.
        QCOMPARE(view.focusedItem(), view.item(28));
        // PageUp changes the page and moves focus to that page's first tile.
        QTest::keyClick(&view, Qt::Key_PageUp);
        QCOMPARE(view.CurPageIndex(), 1);
        QCOMPARE(view.focusedItem(), view.item(0));
    }

    // Assistive technology sees the tiles with name, state, progress and a press action,
    // a downloading tile's cancel button, and the page buttons.
    void accessibility()
    {
        TKVAddListView view;
        view.setAccessibleName(QStringLiteral("可下载的小工具"));
        setUp(view, 30);
        QList<TAddViewItem *> started, cancelled;
        view.OnItemMouseDown = [&](TAddViewItem *tile) { started << tile; };
        view.OnItemDelete = [&](TAddViewItem *tile) { cancelled << tile; };
        QVERIFY(showAwayFromCursor(view));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        // On page 1 the list holds the 28 visible tiles plus the 2 page buttons.
        QCOMPARE(list->childCount(), 28 + 2);

        QAccessibleInterface *first = list->child(0);
        QCOMPARE(first->role(), QAccessible::ListItem);
        QCOMPARE(first->text(QAccessible::Name), QStringLiteral("工具1"));
        QCOMPARE(first->text(QAccessible::Description), QStringLiteral("说明1"));
        QVERIFY(first->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        // The accessible rect matches the 87 x 95 tile size.
        QCOMPARE(first->rect().size(), QSize(87, 95));

        first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(started.size(), 1);
        QCOMPARE(view.item(0)->AddViewItemType(), avitDownloading);
        view.item(0)->SetProgress(45);
        QVERIFY(first->state().busy);
        // A downloading tile puts its percentage before the hint, joined by "；".
        QCOMPARE(first->text(QAccessible::Description), QStringLiteral("正在下载 45%；说明1"));
        QVERIFY(first->valueInterface());
        QCOMPARE(first->valueInterface()->currentValue().toInt(), 45);
        QCOMPARE(first->valueInterface()->maximumValue().toInt(), 100);
        // While downloading, a tile offers no press action; cancelling goes through the separate
        // cancel child.
        QVERIFY(!first->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));

        QAccessibleInterface *cancel = partNamed(list, QStringLiteral("取消下载 工具1"));
        QVERIFY(cancel);
        QCOMPARE(cancel->role(), QAccessible::Button);
        // The cancel child comes right after its tile, at index 1.
        QCOMPARE(list->indexOfChild(cancel), 1);
        cancel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(cancelled.size(), 1);
        QCOMPARE(view.item(0)->AddViewItemType(), avitNormal);
        QVERIFY(!partNamed(list, QStringLiteral("取消下载 工具1")));
        // Once the download is cancelled, the cancel child leaves the list, and an interface kept
        // from before reports itself invalid.
        QVERIFY(!cancel->isValid());

        view.item(1)->SetAddViewItemType(avitDownloaded);
        QAccessibleInterface *added = list->child(1);
        // A downloaded tile reads as checked, with the badge text before the hint.
        QVERIFY(added->state().checked);
        QCOMPARE(added->text(QAccessible::Description), QStringLiteral("已添加；说明2"));
        view.item(2)->SetAddViewItemType(avitDownloadeFailed);
        QCOMPARE(list->child(2)->text(QAccessible::Description), QStringLiteral("重试；说明3"));

        QAccessibleInterface *page2 = partNamed(list, QStringLiteral("第2页"));
        QVERIFY(page2);
        // Page buttons are checkable; only the current page's button is checked.
        QVERIFY(page2->state().checkable && !page2->state().checked);
        page2->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(view.CurPageIndex(), 2);
        // Page 2 holds tiles 29 and 30 plus the 2 page buttons.
        QCOMPARE(list->childCount(), 2 + 2);
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("工具29"));

        // Focus follows the ring.
        view.activateWindow();
        // Giving focus to child 1 on page 2 focuses the view and tile index 29, and focusChild
        // reports that tile.
        list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QTRY_VERIFY(view.hasFocus());
        QCOMPARE(view.focusedItem(), view.item(29));
        QCOMPARE(list->focusChild()->text(QAccessible::Name), QStringLiteral("工具30"));
        QVERIFY(list->focusChild()->state().focused);
    }
};

QTEST_MAIN(TestKVAddListView)
#include "tst_kvaddlistview.moc"
