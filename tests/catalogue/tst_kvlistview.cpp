/*
 * Drives the tile list view through mouse and keyboard events and checks both the model and the
 * painted pixels. Each test function gets a fresh view from init, set up with the tool box's
 * settings and shown, and cleanup deletes it. The helpers press, moveHeld, release, tap and drag
 * send left-button events in view coordinates. captions and checkNumbering read back the tile
 * order and confirm each tile's ViewItemIndex matches its position. shot grabs the rendered
 * widget, so tests can assert colours at known offsets inside a tile. Callback members such as
 * OnItemDelete, OnAddItem and EditEndEvent are set to lambdas that capture locals, so each test
 * can record when and how often the view raises them.
 */
#include "ListViewTestSupport.h"

#include "catalogue/ui/MiniButton.h"
#include "platform/core/AppError.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QBuffer>
#include <QTest>

using namespace ListViewTest;

// The tile view driven through the mouse and keyboard as a user would, on the tool box's
// settings (649 x 459, 7 x 4 tiles of 90 x 105: slots every 92 by 107 pixels from (2, 2)).
class TestKVListView : public QObject
{
    Q_OBJECT

private slots:
    // In QtTest, initTestCase runs once; init and cleanup run around every test function and every
    // data row.
    void initTestCase();
    void init();
    void cleanup();

    void pages_data();
    void pages();
    void pageButtonsCentred_data();
    void pageButtonsCentred();
    void pageButtonChangesPage();
    void beginEndUpdate();
    void noRelayoutOnResize();
    void deletingOnlyTileOfLastPage();
    void fullPagesPlusAddTile();

    void pageFlip_data();
    void pageFlip();
    void drop_data();
    void drop();
    void dragThreshold_data();
    void dragThreshold();
    void dragRepaintsOnlyItsArea();
    void clickOutsideEditMode();
    void deleteButton();
    void hoverAndDeleteButtonLook();

    void editModeStartAndEnd();
    void clearDuringEditMode();
    void moreButtonEndsEditing_data();
    void moreButtonEndsEditing();
    void addTile_data();
    void addTile();
    void addTileHandlerRaises();

    void images_data();
    void images();
    void captionsLineUp_data();
    void captionsLineUp();
    void badImage();
    void pressedLookStretchesImage();

    void moreCount_data();
    void moreCount();
    void buttonOutlines();
    void cutCaption_data();
    void cutCaption();

    void hintShown();
    void keyboard();
    void keyboardLeavesMouseAlone();

private:
    // No modifiers; positions are in the view's own coordinates.
    void press(const QPoint &pos) { QTest::mousePress(m_view, Qt::LeftButton, {}, pos); }
    // QTest::mouseMove keeps the button state left by the last press, so the view sees a move with
    // the button held.
    void moveHeld(const QPoint &pos) { QTest::mouseMove(m_view, pos); }
    void release(const QPoint &pos) { QTest::mouseRelease(m_view, Qt::LeftButton, {}, pos); }
    // Bar buttons act on the press; the release keeps QTest's button state clean.
    void tap(const QPoint &pos)
    {
        press(pos);
        release(pos);
    }
    // Drags a tile's centre by an offset in steps, the button held.
    void drag(TViewItem *tile, const QPoint &to, bool drop = true);
    // Captions in model order, including the add tile ("添加") while it is present.
    QStringList captions() const;
    // After any insertion, deletion or reorder, each tile's ViewItemIndex must equal its position
    // in items().
    void checkNumbering() const;
    // The grab renders the widget off-screen, so pixel checks do not depend on the window being on
    // top.
    QImage shot() const { return m_view->grab().toImage(); }

    // Shared by all tests. A picture written again under the same name overwrites the earlier one.
    QTemporaryDir m_dir;
    TKVListView *m_view = nullptr;
};

void TestKVListView::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Every picture a test writes goes into this folder, so a failed creation stops the whole run
    // here.
    QVERIFY(m_dir.isValid());
}

void TestKVListView::init()
{
    // A new view for each test, so edit mode, callbacks and hover state never carry over between
    // tests.
    m_view = new TKVListView;
    m_view->setObjectName(QStringLiteral("lstTools"));
    setUpToolBoxView(*m_view);
    // If the view cannot be shown as required, the test fails in setup rather than later on a
    // confusing pixel check.
    QVERIFY(showAwayFromCursor(*m_view));
}

void TestKVListView::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

void TestKVListView::drag(TViewItem *tile, const QPoint &to, bool dropIt)
{
    // The drag starts from the tile's centre, so the press lands inside the tile and away from its
    // delete button.
    const QPoint from = centre(tile);
    press(from);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i)
        moveHeld(from + (to - from) * i / steps);
    // Releasing at `to` ends the drag where the last move left the cursor.
    if (dropIt)
        release(to);
}

QStringList TestKVListView::captions() const
{
    QStringList result;
    for (const TViewItem *tile : m_view->items())
        result << tile->Caption();
    return result;
}

void TestKVListView::checkNumbering() const
{
    // count() includes the add tile, so the check covers it too.
    for (int i = 0; i < m_view->count(); ++i)
        QCOMPARE(m_view->item(i)->ViewItemIndex(), i);
}

// ---- pages and positions -----------------------------------------------------------------

void TestKVListView::pages_data()
{
    // At 28 tiles per page (7 x 4), the page count is the tile count divided by 28 and rounded up:
    // 29 gives 2 and 60 gives 3.
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("currentPage");

    // An empty view has no pages, and its current page is 0 rather than 1.
    QTest::newRow("no tiles") << 0 << 0 << 0;
    QTest::newRow("one tile") << 1 << 1 << 1;
    QTest::newRow("one full page") << 28 << 1 << 1;
    QTest::newRow("one past a page") << 29 << 2 << 1;
    QTest::newRow("three pages") << 60 << 3 << 1;
}

void TestKVListView::pages()
{
    QFETCH(int, tiles);
    QFETCH(int, pageCount);
    QFETCH(int, currentPage);

    fill(*m_view, tiles);
    QCOMPARE(m_view->PageCount(), pageCount);
    QCOMPARE(m_view->pageButtons().size(), pageCount);
    QCOMPARE(m_view->CurPageIndex(), currentPage);
    for (int i = 0; i < pageCount; ++i) {
        QCOMPARE(m_view->pageButtons().at(i)->Caption(), QString::number(i + 1));
        // Page numbers start at 1, and only the current page's button is marked selected.
        QCOMPARE(m_view->pageButtons().at(i)->SelectItem(), i + 1 == currentPage);
    }
    for (int i = 0; i < tiles; ++i) {
        const QRect bounds = m_view->item(i)->BoundsRect();
        QCOMPARE(bounds.size(), QSize(90, 105));
        if (i < 28) {
            // Tile i on the first page sits in column i % 7 and row i / 7. For example, i = 10
            // goes to column 3, row 1, at (278, 109).
            QCOMPARE(bounds.topLeft(), QPoint(2 + (i % 7) * 92, 2 + (i / 7) * 107));
        } else {
            // Tiles that are not on the current page are parked at (-100, -100) instead of being
            // hidden.
            QCOMPARE(bounds.topLeft(), QPoint(-100, -100));
        }
    }
    // Bar: edit button at (10, H - 30), the more button's place beside it even while hidden.
    QCOMPARE(m_view->editButton()->BoundsRect(), QRect(10, 429, 40, 20));
    // The more button's left edge 60 is the edit button's 10 + 40 plus a 10-pixel gap; y 429 is
    // 459 - 30.
    QCOMPARE(m_view->moreButton()->BoundsRect(), QRect(60, 429, 53, 20));
    QVERIFY(!m_view->moreButton()->Visible());
    QCOMPARE(m_view->editButton()->Caption(), QStringLiteral("编辑"));

    if (tiles == 0) {
        // After the first tile the current page is 1 and its button marked.
        m_view->AddItem(QStringLiteral("first"), nullptr);
        QCOMPARE(m_view->CurPageIndex(), 1);
        QCOMPARE(m_view->pageButtons().size(), 1);
        QVERIFY(m_view->pageButtons().first()->SelectItem());
    }
}

void TestKVListView::pageButtonsCentred_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<QList<int>>("lefts");

    // First slot at s + (W - 10 - s - N*30) div 2 with s = 123; each button 5 into its slot.
    QTest::newRow("649, one page") << 649 << 5 << QList<int>{371};
    QTest::newRow("649, two pages") << 649 << 40 << QList<int>{356, 386};
    QTest::newRow("649, three pages") << 649 << 84 << QList<int>{341, 371, 401};
    QTest::newRow("400, two pages") << 400 << 29 << QList<int>{231, 261};
    // (150 - 10 - 123 - 90) div 2 = -36: truncated toward zero.
    QTest::newRow("150, three pages") << 150 << 57 << QList<int>{92, 122, 152};
}

void TestKVListView::pageButtonsCentred()
{
    QFETCH(int, width);
    QFETCH(int, tiles);
    QFETCH(QList<int>, lefts);

    // Resizing before fill lets the layout done while adding use the new width, because a resize
    // alone does not relayout (see noRelayoutOnResize).
    m_view->resize(width, 459);
    fill(*m_view, tiles);
    QCOMPARE(m_view->pageButtons().size(), lefts.size());
    for (int i = 0; i < lefts.size(); ++i) {
        // Every page button is 20 x 20 on the bar's row at y 429.
        QCOMPARE(m_view->pageButtons().at(i)->BoundsRect(), QRect(lefts.at(i), 429, 20, 20));
    }
}

void TestKVListView::pageButtonChangesPage()
{
    fill(*m_view, 40);
    // 40 tiles make two pages, so the second button exists.
    const QRect second = m_view->pageButtons().at(1)->BoundsRect();
    press(second.center());
    QCOMPARE(m_view->CurPageIndex(), 2);
    QVERIFY(m_view->pageButtons().at(1)->SelectItem());
    QVERIFY(!m_view->pageButtons().at(0)->SelectItem());
    // Tile 28 is the first tile of page 2, so it takes the first slot, and page 1's tiles are
    // parked.
    QCOMPARE(m_view->item(28)->BoundsRect().topLeft(), QPoint(2, 2));
    QCOMPARE(m_view->item(0)->BoundsRect().topLeft(), QPoint(-100, -100));
    // The press acts at once; the release changes nothing.
    release(second.center());
    QCOMPARE(m_view->CurPageIndex(), 2);
}

void TestKVListView::beginEndUpdate()
{
    m_view->BeginUpdate();
    // Updates nest: the two begins need two ends, and only the outer end lays out.
    m_view->BeginUpdate();
    for (int i = 0; i < 50; ++i)
        m_view->AddItem(QString::number(i), nullptr);
    // Tiles added while the view is locked get no page buttons and no places.
    QCOMPARE(m_view->pageButtons().size(), 0);
    m_view->EndUpdate();
    QCOMPARE(m_view->pageButtons().size(), 0);
    QCOMPARE(m_view->item(0)->BoundsRect().topLeft(), QPoint(-100, -100));
    m_view->EndUpdate();
    // 50 tiles make two pages once the outer EndUpdate lays them out.
    QCOMPARE(m_view->pageButtons().size(), 2);
    QCOMPARE(m_view->item(0)->BoundsRect().topLeft(), QPoint(2, 2));
    checkNumbering();
}

void TestKVListView::noRelayoutOnResize()
{
    fill(*m_view, 40);
    const QRect before = m_view->pageButtons().at(0)->BoundsRect();
    m_view->resize(900, 600);
    // QTRY waits for the resize to take effect, so the unchanged bounds that follow mean no
    // relayout happened, not that the resize had not arrived.
    QTRY_COMPARE(m_view->size(), QSize(900, 600));
    QCOMPARE(m_view->pageButtons().at(0)->BoundsRect(), before);
    QCOMPARE(m_view->editButton()->BoundsRect(), QRect(10, 429, 40, 20));
    m_view->Relayout();
    // Relayout moves the bar to the new height: 600 - 30 = 570.
    QCOMPARE(m_view->editButton()->BoundsRect(), QRect(10, 570, 40, 20));
}

void TestKVListView::deletingOnlyTileOfLastPage()
{
    // In edit mode a reload (Clear, then tiles) leaves no add tile, so a catalogue tile can
    // stand alone on the last page.
    tap(m_view->editButton()->BoundsRect().center());
    QVERIFY(m_view->Editing());
    m_view->Clear();
    fill(*m_view, 29);
    tap(m_view->pageButtons().at(1)->BoundsRect().center());
    QCOMPARE(m_view->CurPageIndex(), 2);

    TViewItem *last = m_view->item(28);
    QList<TViewItem *> deleted;
    int countWhenRaised = -1;
    m_view->OnItemDelete = [&](TViewItem *tile) {
        deleted << tile;
        countWhenRaised = m_view->count();
    };
    // (80, 10) in a 90-wide tile hits the delete button in its top-right corner.
    const QPoint onDelete = last->BoundsRect().topLeft() + QPoint(80, 10);
    press(onDelete);
    release(onDelete);

    QCOMPARE(deleted, QList<TViewItem *>{last});
    // The handler runs before the tile is removed, while count() still includes it.
    QCOMPARE(countWhenRaised, 29);
    QCOMPARE(m_view->count(), 28);
    // Page 2 is now empty, so the view returns to page 1 and drops the second page button.
    QCOMPARE(m_view->CurPageIndex(), 1);
    QCOMPARE(m_view->pageButtons().size(), 1);
    QVERIFY(m_view->pageButtons().first()->SelectItem());
    // Tile 27 fills page 1's last slot: column 6, row 3.
    QCOMPARE(m_view->item(27)->BoundsRect().topLeft(), QPoint(2 + 6 * 92, 2 + 3 * 107));
}

void TestKVListView::fullPagesPlusAddTile()
{
    // 56 tiles fill exactly two pages.
    fill(*m_view, 56);
    tap(m_view->pageButtons().at(0)->BoundsRect().center());
    QCOMPARE(m_view->CurPageIndex(), 1);
    tap(m_view->editButton()->BoundsRect().center());

    // Entering edit mode appends the add tile as item 56. The 57 items need a third page, but the
    // current page stays 1.
    QCOMPARE(m_view->count(), 57);
    QCOMPARE(m_view->PageCount(), 3);
    QCOMPARE(m_view->pageButtons().size(), 3);
    QCOMPARE(m_view->CurPageIndex(), 1);
    QVERIFY(m_view->pageButtons().at(0)->SelectItem());
    TViewItem *addTile = m_view->item(56);
    QCOMPARE(addTile->ViewItemType(), vitAdd);
    QCOMPARE(addTile->Caption(), QStringLiteral("添加"));
    QCOMPARE(addTile->BoundsRect().topLeft(), QPoint(-100, -100));

    tap(m_view->pageButtons().at(2)->BoundsRect().center());
    // On page 3 the add tile is alone and takes the first slot.
    QCOMPARE(addTile->BoundsRect().topLeft(), QPoint(2, 2));
    // The rest of page 3 is empty, so a point in the second slot hits no tile.
    QCOMPARE(m_view->itemAt(QPoint(200, 50)), nullptr);
}

// ---- dragging ----------------------------------------------------------------------------

void TestKVListView::pageFlip_data()
{
    QTest::addColumn<int>("startPage");
    QTest::addColumn<bool>("toRight");
    QTest::addColumn<int>("expectedPage");
    // 70 tiles give pages of 28, 28 and 14. The view cannot flip past page 1 on the left or page 3
    // on the right.
    QTest::addColumn<int>("afterFurtherMove");   // page after one more move of 5 past the edge

    QTest::newRow("left edge on page 1") << 1 << false << 1 << 1;
    QTest::newRow("right edge on last page") << 3 << true << 3 << 3;
    QTest::newRow("right edge on page 1") << 1 << true << 2 << 3;
    QTest::newRow("left edge on page 3") << 3 << false << 2 << 1;
    QTest::newRow("right edge on page 2") << 2 << true << 3 << 3;
}

void TestKVListView::pageFlip()
{
    QFETCH(int, startPage);
    QFETCH(bool, toRight);
    QFETCH(int, expectedPage);
    QFETCH(int, afterFurtherMove);

    fill(*m_view, 70);
    // Tiles can be dragged only in edit mode (see dragThreshold).
    tap(m_view->editButton()->BoundsRect().center());
    tap(m_view->pageButtons().at(startPage - 1)->BoundsRect().center());
    QCOMPARE(m_view->CurPageIndex(), startPage);

    // A tile in the middle row, dragged until its edge passes the view's edge.
    TViewItem *tile = m_view->item((startPage - 1) * 28 + 10);
    const QPoint from = centre(tile);
    // 30 pixels from an edge puts the tile's half-width beyond it, which triggers the flip.
    const QPoint to(toRight ? 649 - 30 : 30, from.y());
    drag(tile, to, false);
    QVERIFY(tile->IsDragging());
    // One flip per crossing, even though several moves took place past the edge.
    QCOMPARE(m_view->CurPageIndex(), expectedPage);
    QVERIFY(m_view->pageButtons().at(expectedPage - 1)->SelectItem());
    // The dragged tile stays under the cursor, its press point kept.
    QCOMPARE(centre(tile), to);

    // After a flip the cursor is the new reference: 4 more pixels flip nothing, 5 flip again.
    const int sign = toRight ? 1 : -1;
    moveHeld(to + QPoint(4 * sign, 0));
    QCOMPARE(m_view->CurPageIndex(), expectedPage);
    moveHeld(to + QPoint(5 * sign, 0));
    QCOMPARE(m_view->CurPageIndex(), afterFurtherMove);
    QCOMPARE(centre(tile), to + QPoint(5 * sign, 0));

    // Dropped there, on the shown page's tile in the middle row's first or last column (slot
    // 7 or 13 of that page): the dragged tile takes its place.
    release(to + QPoint(5 * sign, 0));
    QVERIFY(!tile->IsDragging());
    QVERIFY(!tile->IsPressed());
    // Slot 13 is row 1, column 6, and slot 7 is row 1, column 0 of the page shown. For example, a
    // drag from page 3 to the left edge ends on page 1 at index 7.
    const int target = (afterFurtherMove - 1) * 28 + (toRight ? 13 : 7);
    QCOMPARE(m_view->items().indexOf(tile), target);
    QCOMPARE(m_view->CurPageIndex(), afterFurtherMove);
    QCOMPARE(tile->BoundsRect().topLeft(), QPoint(toRight ? 2 + 6 * 92 : 2, 2 + 107));
    // Moving a tile across pages shifts the tiles in between, so their indexes must be renumbered.
    checkNumbering();
}

void TestKVListView::drop_data()
{
    QTest::addColumn<int>("dragged");
    QTest::addColumn<QString>("target");   // "tile:<index>", "empty", "add", "self"
    QTest::addColumn<QStringList>("order");

    // Six tiles plus the add tile fit on one row, so every slot's x is 2 + index * 92.
    const QStringList unchanged{"T0", "T1", "T2", "T3", "T4", "T5", "添加"};
    QTest::newRow("empty space") << 1 << "empty" << unchanged;
    QTest::newRow("add tile") << 1 << "add" << unchanged;
    QTest::newRow("itself") << 1 << "self" << unchanged;
    // Dropping T1 on T4 puts T1 at index 4, and T2 to T4 each move back one place.
    QTest::newRow("forward") << 1 << "tile:4"
                             << QStringList{"T0", "T2", "T3", "T4", "T1", "T5", "添加"};
    QTest::newRow("backward") << 5 << "tile:0"
                              << QStringList{"T5", "T0", "T1", "T2", "T3", "T4", "添加"};
}

void TestKVListView::drop()
{
    QFETCH(int, dragged);
    QFETCH(QString, target);
    QFETCH(QStringList, order);

    fill(*m_view, 6);
    tap(m_view->editButton()->BoundsRect().center());
    TViewItem *tile = m_view->item(dragged);
    const QRect slot = tile->BoundsRect();

    QPoint to;
    if (target == "empty")
        to = QPoint(300, 300);
    else if (target == "add")
        to = centre(m_view->item(6)) + QPoint(10, 10);
    else if (target == "self")
        to = centre(tile) + QPoint(10, 8);
    else
        to = centre(m_view->item(target.mid(5).toInt())) + QPoint(-12, 7);
    drag(tile, to);

    QCOMPARE(captions(), order);
    checkNumbering();
    QVERIFY(!tile->IsDragging());
    const int index = int(m_view->items().indexOf(tile));
    QCOMPARE(tile->BoundsRect().topLeft(), QPoint(2 + index * 92, 2));
    // A tile whose position did not change goes back to exactly its old slot.
    if (order.indexOf(tile->Caption()) == dragged)
        QCOMPARE(tile->BoundsRect(), slot);
}

void TestKVListView::dragThreshold_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("drags");

    // Four pixels on both axes does not start a drag, while five on either axis does.
    QTest::newRow("4 right") << true << QPoint(4, 0) << false;
    QTest::newRow("4 up, 4 left") << true << QPoint(-4, -4) << false;
    QTest::newRow("5 right") << true << QPoint(5, 0) << true;
    QTest::newRow("5 down") << true << QPoint(0, 5) << true;
    // Outside edit mode even a long move leaves the tile in place.
    QTest::newRow("outside edit mode, 40") << false << QPoint(40, 30) << false;
}

void TestKVListView::dragThreshold()
{
    QFETCH(bool, editing);
    QFETCH(QPoint, offset);
    QFETCH(bool, drags);

    fill(*m_view, 10);
    if (editing)
        tap(m_view->editButton()->BoundsRect().center());
    TViewItem *tile = m_view->item(8);
    const QRect slot = tile->BoundsRect();
    const QPoint from = centre(tile);
    press(from);
    QVERIFY(tile->IsPressed());
    moveHeld(from + offset);
    QCOMPARE(tile->IsDragging(), drags);
    // While dragging, the tile moves by exactly the cursor's offset, since the press point inside
    // the tile is kept.
    QCOMPARE(tile->BoundsRect(), drags ? slot.translated(offset) : slot);
    if (drags) {
        // Once dragging, the tile follows small moves too.
        moveHeld(from + offset + QPoint(1, 1));
        QCOMPARE(tile->BoundsRect(), slot.translated(offset + QPoint(1, 1)));
    }
    release(from + offset);
    // Released over its own slot, the tile returns there and the order does not change.
    QCOMPARE(tile->BoundsRect(), slot);
    QVERIFY(!tile->IsPressed());
}

namespace {
// Collects the areas the view is asked to paint.
class PaintSpy : public QObject
{
public:
    QRegion painted;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(e)->region();
        // Returning false lets every event still reach the view; the filter only records them.
        return false;
    }
};
} // namespace

void TestKVListView::dragRepaintsOnlyItsArea()
{
    const QColor colour(0x20, 0x90, 0x40);
    const QString file = writeImage(QDir(m_dir.path()), "g.png", solidImage({40, 40}, colour));
    fill(*m_view, 12);
    for (TViewItem *tile : m_view->items())
        tile->setImageFile(file);
    tap(m_view->editButton()->BoundsRect().center());
    // Flushing pending paints before the spy is installed keeps them out of the measured region.
    QCoreApplication::processEvents();

    TViewItem *tile = m_view->item(8);
    const QRect slot = tile->BoundsRect();
    press(centre(tile));
    // Six pixels passes the five-pixel threshold, so the drag is under way before the measured
    // move.
    moveHeld(centre(tile) + QPoint(6, 0));
    QVERIFY(tile->IsDragging());
    QCoreApplication::processEvents();

    PaintSpy spy;
    m_view->installEventFilter(&spy);
    const QRect before = tile->BoundsRect();
    moveHeld(centre(tile) + QPoint(3, 2));
    QTRY_VERIFY(!spy.painted.isEmpty());
    m_view->removeEventFilter(&spy);
    // A drag step repaints only the union of the tile's old and new bounds, not the whole view.
    QCOMPARE(spy.painted.boundingRect(), before.united(tile->BoundsRect()));

    // What the view shows mid-drag: the tile's picture over the whole tile at its new place,
    // the neighbours as before, the vacated corner of the slot white.
    moveHeld(slot.center() + QPoint(40, 30));
    const QImage image = shot();
    const QRect now = tile->BoundsRect();
    QCOMPARE(now, slot.translated(40, 30));
    // While pressed, the 40 x 40 picture is stretched over the whole tile, so both inner corners
    // show its colour.
    QVERIFY(near(image.pixelColor(now.topLeft() + QPoint(1, 1)), colour, 8));
    QVERIFY(near(image.pixelColor(now.bottomRight() - QPoint(1, 1)), colour, 8));
    // The vacated part of the slot is painted white.
    QVERIFY(near(image.pixelColor(slot.topLeft() + QPoint(2, 2)), Qt::white));
    const QRect neighbour = m_view->item(7)->BoundsRect();
    QVERIFY(near(image.pixelColor(neighbour.topLeft() + m_view->item(7)->ImageRect().center()),
                 colour, 8));
    // The neighbour at (80, 4) still shows its delete circle, in colour EA5959.
    QVERIFY(near(image.pixelColor(neighbour.topLeft() + QPoint(80, 4)), QColor(0xEA, 0x59, 0x59),
                 6));
    release(slot.center() + QPoint(40, 30));
    // Back in its slot, under the mouse: the hover's white at opacity 20 lies over the picture.
    QCOMPARE(m_view->item(8), tile);
    QVERIFY(tile->MouseInside());
    // White at opacity 20 over 20 90 40 gives about 31 99 4F; for green, 144 + (255 - 144) * 20 /
    // 255 ≈ 153 = 0x99.
    QVERIFY(near(shot().pixelColor(slot.topLeft() + tile->ImageRect().center()),
                 QColor(0x31, 0x99, 0x4F), 3));
}

void TestKVListView::clickOutsideEditMode()
{
    fill(*m_view, 3);
    QList<TViewItem *> clicked;
    m_view->OnItemMouseDown = [&](TViewItem *tile) { clicked << tile; };
    TViewItem *tile = m_view->item(2);
    press(centre(tile));
    // Despite its name, OnItemMouseDown is raised on release.
    QVERIFY(clicked.isEmpty());   // raised on release, not on press
    release(centre(tile));
    QCOMPARE(clicked, QList<TViewItem *>{tile});

    // The release belongs to the pressed tile even off it.
    press(centre(tile));
    release(QPoint(400, 300));
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(clicked.last(), tile);

    // Other buttons do nothing; in edit mode a plain click raises nothing.
    QTest::mouseClick(m_view, Qt::RightButton, {}, centre(tile));
    QCOMPARE(clicked.size(), 2);
    tap(m_view->editButton()->BoundsRect().center());
    QTest::mouseClick(m_view, Qt::LeftButton, {}, centre(tile));
    QCOMPARE(clicked.size(), 2);
    // In edit mode count() includes the add tile: 3 + 1.
    QCOMPARE(m_view->count(), 4);

    // Unassigned events are skipped.
    tap(m_view->editButton()->BoundsRect().center());
    m_view->OnItemMouseDown = nullptr;
    QTest::mouseClick(m_view, Qt::LeftButton, {}, centre(tile));
    // With the callback cleared a click raises nothing and does not fail; count is back to 3
    // without the add tile.
    QCOMPARE(m_view->count(), 3);
}

void TestKVListView::deleteButton()
{
    const QString picture = writeImage(QDir(m_dir.path()), "red.png",
                                       solidImage({40, 40}, QColor(0x20, 0x80, 0x20)));
    fill(*m_view, 3);
    m_view->item(1)->setImageFile(picture);
    int deletions = 0;
    m_view->OnItemDelete = [&](TViewItem *) { ++deletions; };
    tap(m_view->editButton()->BoundsRect().center());

    TViewItem *tile = m_view->item(1);
    const QPoint onDelete = tile->BoundsRect().topLeft() + QPoint(80, 10);
    press(onDelete);
    // A press on the delete button does not press the tile.
    QVERIFY(!tile->IsPressed());
    // No pressed look: the picture is not stretched over the tile; the delete circle shows.
    const QImage image = shot();
    QVERIFY(near(image.pixelColor(tile->BoundsRect().topLeft() + QPoint(4, 4)), Qt::white));
    QVERIFY(near(image.pixelColor(tile->BoundsRect().topLeft() + QPoint(80, 4)),
                 QColor(0xEA, 0x59, 0x59), 8));
    // Moving off and releasing keeps the tile; dragging never starts from the delete button.
    moveHeld(onDelete + QPoint(-40, 30));
    QVERIFY(!tile->IsDragging());
    release(onDelete + QPoint(-40, 30));
    QCOMPARE(m_view->count(), 4);
    QCOMPARE(deletions, 0);

    press(onDelete);
    release(onDelete);
    QCOMPARE(deletions, 1);
    QCOMPARE(captions(), (QStringList{"T0", "T2", "添加"}));
    checkNumbering();
    // T2 moves into slot 1, at 2 + 92 = 94.
    QCOMPARE(m_view->item(1)->BoundsRect().topLeft(), QPoint(94, 2));

    // The add tile has no delete button.
    TViewItem *addTile = m_view->item(2);
    QVERIFY(near(shot().pixelColor(addTile->BoundsRect().topLeft() + QPoint(80, 4)), Qt::white));
}

void TestKVListView::hoverAndDeleteButtonLook()
{
    fill(*m_view, 3);
    TViewItem *tile = m_view->item(0);
    const QPoint topLeft = tile->BoundsRect().topLeft();
    QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);

    QTest::mouseMove(m_view, centre(tile));
    QTRY_VERIFY(tile->MouseInside());
    // The cursor becomes a pointing hand over a tile and returns to an arrow over empty space.
    QCOMPARE(m_view->cursor().shape(), Qt::PointingHandCursor);
    QImage image = shot();
    // Outline C8C8C8 at opacity 200 over white, inside white at opacity 20 over white.
    QVERIFY(near(image.pixelColor(topLeft + QPoint(45, 0)), QColor(0xD4, 0xD4, 0xD4), 4));
    QVERIFY(near(image.pixelColor(topLeft + QPoint(89, 50)), QColor(0xD4, 0xD4, 0xD4), 4));
    QVERIFY(near(image.pixelColor(topLeft + QPoint(45, 2)), Qt::white));
    // Not hovered: no outline.
    QVERIFY(near(image.pixelColor(m_view->item(1)->BoundsRect().topLeft() + QPoint(45, 0)),
                 Qt::white));

    tap(m_view->editButton()->BoundsRect().center());
    // (30, 60) is inside the tile but away from the delete button, so the button shows its normal
    // colour.
    QTest::mouseMove(m_view, topLeft + QPoint(30, 60));
    QTRY_VERIFY(tile->MouseInside());
    QCOMPARE(tile->DeleteButtonColor(), QColor(0xEA, 0x59, 0x59));
    image = shot();
    QVERIFY(near(image.pixelColor(topLeft + QPoint(80, 4)), QColor(0xEA, 0x59, 0x59), 6));
    // The white bar across the circle, from (W - 14, 9) to (W - 6, 11).
    QVERIFY(near(image.pixelColor(topLeft + QPoint(80, 9)), Qt::white));
    QVERIFY(near(image.pixelColor(topLeft + QPoint(80, 10)), Qt::white));

    QTest::mouseMove(m_view, topLeft + QPoint(80, 14));
    // Over the delete button its colour brightens to FF5959.
    QTRY_COMPARE(tile->DeleteButtonColor(), QColor(0xFF, 0x59, 0x59));
    QVERIFY(near(shot().pixelColor(topLeft + QPoint(80, 4)), QColor(0xFF, 0x59, 0x59), 6));

    // Leaving onto another tile: the hover moves with the cursor.
    QTest::mouseMove(m_view, centre(m_view->item(1)));
    QTRY_VERIFY(m_view->item(1)->MouseInside());
    QVERIFY(!tile->MouseInside());
    // When the hover moves away, the tile's delete button colour resets.
    QCOMPARE(tile->DeleteButtonColor(), QColor(0xEA, 0x59, 0x59));
    // Onto empty space: default cursor.
    QTest::mouseMove(m_view, QPoint(400, 350));
    QTRY_VERIFY(!m_view->item(1)->MouseInside());
    QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);
}

// ---- edit mode, more button, adding -----------------------------------------------------

void TestKVListView::editModeStartAndEnd()
{
    const QString addPicture =
        writeImage(QDir(m_dir.path()), "AddDefault.png", iconImage({64, 64}, 200));
    // Set before edit mode starts, so the add tile is created with this picture.
    m_view->SetAddItemImg(addPicture);
    fill(*m_view, 2);
    int ends = 0;
    m_view->EditEndEvent = [&] { ++ends; };

    tap(m_view->editButton()->BoundsRect().center());
    QVERIFY(m_view->Editing());
    // The edit button's caption switches from 编辑 to 完成 while editing.
    QCOMPARE(m_view->editButton()->Caption(), QStringLiteral("完成"));
    QCOMPARE(captions(), (QStringList{"T0", "T1", "添加"}));
    QCOMPARE(m_view->item(2)->ImageFile(), addPicture);
    // A 64 x 64 picture is within the size kept unscaled (see images).
    QCOMPARE(m_view->item(2)->Image().size(), QSize(64, 64));
    QCOMPARE(m_view->item(2)->BoundsRect().topLeft(), QPoint(2 + 2 * 92, 2));
    // EditEndEvent is raised only when editing ends, not when it starts.
    QCOMPARE(ends, 0);

    tap(m_view->editButton()->BoundsRect().center());
    QVERIFY(!m_view->Editing());
    QCOMPARE(m_view->editButton()->Caption(), QStringLiteral("编辑"));
    // Leaving edit mode removes the add tile.
    QCOMPARE(captions(), (QStringList{"T0", "T1"}));
    QCOMPARE(ends, 1);

    // Unassigned: skipped.
    m_view->EditEndEvent = nullptr;
    tap(m_view->editButton()->BoundsRect().center());
    tap(m_view->editButton()->BoundsRect().center());
    // Without a handler, entering and leaving edit mode still add and remove the add tile.
    QCOMPARE(m_view->count(), 2);
}

void TestKVListView::clearDuringEditMode()
{
    fill(*m_view, 4);
    int ends = 0;
    m_view->EditEndEvent = [&] { ++ends; };
    tap(m_view->editButton()->BoundsRect().center());
    m_view->Clear();
    // Clear also removes the add tile but keeps edit mode on.
    QCOMPARE(m_view->count(), 0);
    QVERIFY(m_view->Editing());
    m_view->AddItem("A", nullptr);
    tap(m_view->editButton()->BoundsRect().center());
    QCOMPARE(ends, 1);
    // After leaving, no add tile remains, even though Clear had removed it while editing.
    QCOMPARE(captions(), QStringList{"A"});
}

void TestKVListView::moreButtonEndsEditing_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("refresh");

    QTest::newRow("not editing, no refresh") << false << false;
    QTest::newRow("editing, refresh") << true << true;
}

void TestKVListView::moreButtonEndsEditing()
{
    QFETCH(bool, editing);
    QFETCH(bool, refresh);

    fill(*m_view, 3);
    // -1 shows the more button without a badge (see moreCount), so it can be pressed.
    m_view->SetMoreCount(-1);
    QStringList events;
    m_view->EditEndEvent = [&] { events << "end"; };
    m_view->OnMoreButtonEvent = [&](bool &ARefresh) {
        // The handler receives false, so a handler that does not set ARefresh asks for no refresh.
        events << (ARefresh ? "more(true)" : "more(false)");
        // A refreshing handler reloads the tiles, as the tool box does.
        if (refresh) {
            m_view->Clear();
            m_view->BeginUpdate();
            m_view->AddItem("N", nullptr);
            m_view->EndUpdate();
            // Left open on purpose: the view's refresh after the handler must wait for this lock.
            m_view->BeginUpdate();
            for (int i = 0; i < 40; ++i)
                m_view->AddItem("M", nullptr);
        }
        ARefresh = refresh;
    };
    if (editing)
        tap(m_view->editButton()->BoundsRect().center());
    tap(m_view->moreButton()->BoundsRect().center());

    const QStringList expected =
        editing ? QStringList{"end", "more(false)"} : QStringList{"more(false)"};
    QCOMPARE(events, expected);
    QVERIFY(!m_view->Editing());
    // N plus 40 M, with no add tile, since editing had ended before the handler ran.
    QVERIFY(m_view->items().size() == (refresh ? 41 : 3));
    if (refresh) {
        // Still locked by the handler's BeginUpdate: the refresh relayout waits for it.
        QCOMPARE(m_view->pageButtons().size(), 1);
        m_view->EndUpdate();
        // 41 tiles make two pages once the lock is released.
        QCOMPARE(m_view->pageButtons().size(), 2);
    }
}

void TestKVListView::addTile_data()
{
    QTest::addColumn<bool>("assigned");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QStringList>("order");

    // A kept new tile goes before the add tile, so the add tile stays last.
    QTest::newRow("kept") << true << true << QStringList{"T0", "T1", "new", "添加"};
    QTest::newRow("refused") << true << false << QStringList{"T0", "T1", "添加"};
    // With no handler, a click on the add tile adds nothing.
    QTest::newRow("no handler") << false << false << QStringList{"T0", "T1", "添加"};
}

void TestKVListView::addTile()
{
    QFETCH(bool, assigned);
    QFETCH(bool, keep);
    QFETCH(QStringList, order);

    const QString picture = writeImage(QDir(m_dir.path()), "new.png", iconImage({48, 48}, 90));
    fill(*m_view, 2);
    int calls = 0;
    if (assigned) {
        m_view->OnAddItem = [&](TViewItem *tile, bool &AAdd) {
            ++calls;
            // AAdd starts true, so a handler that leaves it alone keeps the new tile.
            QVERIFY(AAdd);
            QVERIFY(tile->Caption().isEmpty());
            QVERIFY(tile->DataObject() == nullptr);
            QCOMPARE(tile->ViewItemType(), vitIcon);
            // While the handler runs, the new blank tile is appended after the add tile;
            // afterwards the add tile is moved back to the end.
            QCOMPARE(m_view->items().last(), tile);   // after the add tile while asked
            // The handler fills the tile through the manager's interface.
            ItemTile *itemTile = tile;
            itemTile->SetCaption("new");
            itemTile->setHint("a new tool");
            itemTile->setImageFile(picture);
            // Setting AAdd to false removes the new tile again.
            AAdd = keep;
        };
    }
    tap(m_view->editButton()->BoundsRect().center());
    TViewItem *addTile = m_view->item(2);
    press(centre(addTile));
    release(centre(addTile));

    QCOMPARE(calls, assigned ? 1 : 0);
    QCOMPARE(captions(), order);
    checkNumbering();
    QCOMPARE(m_view->items().last(), addTile);
    // The add tile moves along with the count. With the new tile kept, order has 4 entries, so it
    // sits at 2 + 3 * 92 = 278.
    QCOMPARE(addTile->BoundsRect().topLeft(), QPoint(2 + (order.size() - 1) * 92, 2));
    if (keep) {
        QCOMPARE(m_view->item(2)->Hint(), QStringLiteral("a new tool"));
        QCOMPARE(m_view->item(2)->BoundsRect().topLeft(), QPoint(2 + 2 * 92, 2));
    }
}

void TestKVListView::addTileHandlerRaises()
{
    // A picture that cannot be decoded ends the add; the add tile stays last.
    QFile broken(QDir(m_dir.path()).filePath("broken.png"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture at all");
    broken.close();

    fill(*m_view, 2);
    // The second pass starts already in edit mode, so the check below skips the tap.
    for (const bool accepted : {false, true}) {
        m_view->OnAddItem = [&](TViewItem *tile, bool &AAdd) {
            AAdd = accepted;
            tile->SetCaption("raised");
            tile->setImageFile(broken.fileName());
        };
        if (!m_view->Editing())
            tap(m_view->editButton()->BoundsRect().center());
        const int before = m_view->count();
        TViewItem *addTile = m_view->items().last();
        bool raised = false;
        // The AppError raised inside the handler propagates out of the mouse press into the test.
        try {
            press(centre(addTile));
        } catch (const AppError &error) {
            raised = error.message().contains(broken.fileName());
        }
        release(centre(addTile));
        QVERIFY(raised);
        QCOMPARE(m_view->items().last(), addTile);
        // The decision in AAdd still stands after the raise: an accepted tile stays, a refused one
        // is removed.
        QCOMPARE(m_view->count(), before + (accepted ? 1 : 0));
        checkNumbering();
    }
}

// ---- images ------------------------------------------------------------------------------

void TestKVListView::captionsLineUp_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("64 x 64 from the service") << QSize(64, 64);
    QTest::newRow("48 x 32") << QSize(48, 32);
    QTest::newRow("71 x 71") << QSize(71, 71);
    QTest::newRow("72 x 72 built in") << QSize(72, 72);
}

// Captions stand at the same height whatever the size of the picture above them (up to the
// 72 x 72 of the built-in pictures); a smaller picture is centred in that place.
void TestKVListView::captionsLineUp()
{
    QFETCH(QSize, size);
    const QColor colour(0x30, 0x60, 0xC0);
    // The name is used as the view declares it.
    m_view->SetViewItemWith(90);
    m_view->SetViewItemHeight(105);
    TViewItem *builtIn = m_view->AddItem(QStringLiteral("内置"), nullptr);
    builtIn->setImageFile(writeImage(QDir(m_dir.path()), "builtin.png",
                                     solidImage(QSize(72, 72), colour)));
    TViewItem *tile = m_view->AddItem(QStringLiteral("服务"), nullptr);
    tile->setImageFile(writeImage(QDir(m_dir.path()), "service.png", solidImage(size, colour)));
    QCOMPARE(tile->Image().size(), size);
    QCOMPARE(tile->CaptionRect().top(), builtIn->CaptionRect().top());
    const QRect picture = tile->ImageRect();
    const QRect place = builtIn->ImageRect();
    QVERIFY(place.contains(picture));
    // Odd sizes such as 71 cannot be centred exactly, so a one-pixel difference is allowed.
    QVERIFY(qAbs(picture.center().y() - place.center().y()) <= 1);
    QVERIFY(qAbs(picture.center().x() - place.center().x()) <= 1);
    // Painted where the layout says.
    const QImage image = shot();
    const QPoint origin = tile->BoundsRect().topLeft();
    QVERIFY(near(image.pixelColor(origin + picture.center()), colour, 10));
    // Two pixels above the picture is background, so the picture is drawn where ImageRect says,
    // not stretched.
    QVERIFY(near(image.pixelColor(origin + picture.topLeft() - QPoint(0, 2)), Qt::white));
}

void TestKVListView::images_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("shown");

    // The rows show the size rule: a picture up to 80 on both sides is kept at its size; one
    // larger on either side becomes 72 x 72 whatever its shape.
    QTest::newRow("80 x 80 png kept") << QSize(80, 80) << "png" << QSize(80, 80);
    QTest::newRow("81 x 10 png stretched") << QSize(81, 10) << "png" << QSize(72, 72);
    QTest::newRow("10 x 81 bmp stretched") << QSize(10, 81) << "bmp" << QSize(72, 72);
    QTest::newRow("48 x 32 jpeg kept") << QSize(48, 32) << "jpg" << QSize(48, 32);
    QTest::newRow("200 x 150 jpeg reduced") << QSize(200, 150) << "jpg" << QSize(72, 72);
}

void TestKVListView::images()
{
    QFETCH(QSize, size);
    QFETCH(QString, format);
    QFETCH(QSize, shown);

    const QColor colour(0x30, 0x60, 0xC0);
    const QString file = writeImage(QDir(m_dir.path()), "pic." + format, solidImage(size, colour));
    m_view->SetViewItemWith(90);
    TViewItem *tile = m_view->AddItem(QString(), nullptr);
    tile->setImageFile(file);
    QCOMPARE(tile->ImageFile(), file);
    QCOMPARE(tile->Image().size(), shown);

    // Without a caption the picture is centred in the tile shrunk by one pixel.
    const QRect expected(QPoint(1 + (88 - shown.width() + 1) / 2, 1 + (103 - shown.height() + 1) / 2),
                         shown);
    QCOMPARE(tile->ImageRect(), expected);
    const QImage image = shot();
    const QPoint origin = tile->BoundsRect().topLeft();
    QVERIFY(near(image.pixelColor(origin + expected.topLeft() + QPoint(1, 1)), colour, 10));
    QVERIFY(near(image.pixelColor(origin + expected.bottomRight() - QPoint(1, 1)), colour, 10));
    QVERIFY(near(image.pixelColor(origin + expected.topLeft() - QPoint(1, 1)), Qt::white));
    QVERIFY(near(image.pixelColor(origin + expected.bottomRight() + QPoint(1, 1)), Qt::white));

    // The same name again, in other letter case, changes nothing; a missing file neither.
    tile->setImageFile(file.toUpper() == file ? file : file.left(file.size() - 3)
                                                           + format.toUpper());
    QCOMPARE(tile->ImageFile(), file);
    // A missing file leaves both the name and the picture as they were.
    tile->setImageFile(QDir(m_dir.path()).filePath("missing.png"));
    QCOMPARE(tile->ImageFile(), file);
    QCOMPARE(tile->Image().size(), shown);
}

void TestKVListView::badImage()
{
    const QString file = QDir(m_dir.path()).filePath("truncated.png");
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        iconImage({64, 64}, 10).save(&buffer, "PNG");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(40));   // a PNG header with nothing decodable after it
    }
    TViewItem *tile = m_view->AddItem("bad", nullptr);
    // The failed load is checked twice: once for the exception type, then again to inspect the
    // message.
    QVERIFY_THROWS_EXCEPTION(AppError, tile->setImageFile(file));
    try {
        tile->setImageFile(file);
    } catch (const AppError &error) {
        QVERIFY2(error.message().contains(file), qPrintable(error.message()));
    }
    // A picture that fails to decode clears both the picture and its file name.
    QVERIFY(tile->Image().isNull());
    QVERIFY(tile->ImageFile().isEmpty());

    // A missing picture leaves the tile without one, and it still paints.
    tile->setImageFile(QDir(m_dir.path()).filePath("nowhere.png"));
    QVERIFY(tile->Image().isNull());
    QVERIFY(!shot().isNull());

    // Starting edit mode with an undecodable add picture raises, and the add tile is there.
    m_view->SetAddItemImg(file);
    // The state changes before the raise: editing is on and the add tile is already appended.
    QVERIFY_THROWS_EXCEPTION(AppError, m_view->SetEditing(true));
    QVERIFY(m_view->Editing());
    QCOMPARE(m_view->items().last()->ViewItemType(), vitAdd);
}

void TestKVListView::pressedLookStretchesImage()
{
    const QColor colour(0xC0, 0x40, 0x20);
    const QString file =
        writeImage(QDir(m_dir.path()), "small.png", solidImage({20, 20}, colour));
    fill(*m_view, 2);
    TViewItem *tile = m_view->item(1);
    tile->setImageFile(file);
    const QPoint origin = tile->BoundsRect().topLeft();

    QImage image = shot();
    // Not pressed, the 20 x 20 picture does not reach the tile's corner.
    QVERIFY(near(image.pixelColor(origin + QPoint(1, 1)), Qt::white));
    press(centre(tile));
    QVERIFY(tile->IsPressed());
    image = shot();
    // The picture fills the whole tile; no caption, no frame.
    for (const QPoint &p : {QPoint(0, 0), QPoint(89, 0), QPoint(0, 104), QPoint(89, 104),
                            tile->CaptionRect().center()}) {
        QVERIFY2(near(image.pixelColor(origin + p), colour, 8),
                 qPrintable(QStringLiteral("at %1,%2").arg(p.x()).arg(p.y())));
    }
    release(centre(tile));
    QVERIFY(!tile->IsPressed());
    QVERIFY(near(shot().pixelColor(origin + QPoint(1, 1)), Qt::white));
}

// ---- bar buttons -------------------------------------------------------------------------

void TestKVListView::moreCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("badge");

    QTest::newRow("-1: no badge") << -1 << true << false;
    QTest::newRow("3: red badge") << 3 << true << true;
    QTest::newRow("0: hidden") << 0 << false << false;
}

void TestKVListView::moreCount()
{
    QFETCH(int, count);
    QFETCH(bool, visible);
    QFETCH(bool, badge);

    fill(*m_view, 1);
    // Setting 7 first makes the button visible, so setting 0 has to hide it.
    m_view->SetMoreCount(7);   // start from a shown button, so 0 has something to hide
    m_view->SetMoreCount(count);
    TMiniButton *more = m_view->moreButton();
    QCOMPARE(more->Visible(), visible);
    QCOMPARE(more->MoreCount(), count);
    // Only a positive count adds the 20-pixel badge to the button.
    QCOMPARE(more->BadgeWidth(), badge ? 20 : 0);
    QCOMPARE(m_view->MoreCount(), count);

    const QImage image = shot();
    const QRect r = more->BoundsRect();   // 60, 429, 53 x 20
    // The badge circle fills the square from (W - H - 1, 0) to (W - 1, H).
    // (45, 4) lies inside the circle, clear of the caption and of the number.
    const QColor badgeArea = image.pixelColor(r.topLeft() + QPoint(45, 4));
    if (badge) {
        QVERIFY(near(badgeArea, QColor(0xFF, 0, 0), 4));
        // The number in white inside the circle.
        bool white = false;
        // x runs from 37 to 47, inside the badge circle and clear of its edge.
        for (int x = 53 - 21 + 5; x < 53 - 5; ++x)
            for (int y = 5; y < 15; ++y)
                white = white || near(image.pixelColor(r.topLeft() + QPoint(x, y)), Qt::white, 30);
        QVERIFY(white);
    } else {
        QVERIFY(near(badgeArea, Qt::white));
    }
    // Outline where the button shows, nothing where it hides.
    const QColor edge = image.pixelColor(r.topLeft() + QPoint(10, 0));
    QVERIFY(near(edge, visible ? QColor(0xC8, 0xC8, 0xC8) : QColor(Qt::white)));
    bool dark = false;   // the caption "更多"
    for (int x = 2; x < 30; ++x)
        for (int y = 3; y < 17; ++y)
            dark = dark || image.pixelColor(r.topLeft() + QPoint(x, y)).lightness() < 100;
    QCOMPARE(dark, visible);

    // Pressing a hidden more button does nothing.
    int presses = 0;
    m_view->OnMoreButtonEvent = [&](bool &) { ++presses; };
    tap(r.center());
    // A hidden more button ignores presses.
    QCOMPARE(presses, visible ? 1 : 0);
}

void TestKVListView::buttonOutlines()
{
    fill(*m_view, 40);
    const QImage image = shot();
    const QRect first = m_view->pageButtons().at(0)->BoundsRect();
    const QRect second = m_view->pageButtons().at(1)->BoundsRect();
    // The current page's button has a 3BACFB outline on its edges, other page buttons C8C8C8.
    QVERIFY(near(image.pixelColor(first.topLeft() + QPoint(10, 0)), QColor(0x3B, 0xAC, 0xFB)));
    QVERIFY(near(image.pixelColor(first.topLeft() + QPoint(0, 10)), QColor(0x3B, 0xAC, 0xFB)));
    QVERIFY(near(image.pixelColor(second.topLeft() + QPoint(10, 0)), QColor(0xC8, 0xC8, 0xC8)));
    QVERIFY(near(image.pixelColor(second.topLeft() + QPoint(19, 10)), QColor(0xC8, 0xC8, 0xC8)));

    QTest::mouseMove(m_view, second.center());
    QTRY_VERIFY(m_view->pageButtons().at(1)->MouseInside());
    // Hovering turns a page button's outline to BBF5FF; leaving restores it.
    QVERIFY(near(shot().pixelColor(second.topLeft() + QPoint(10, 0)), QColor(0xBB, 0xF5, 0xFF)));
    QTest::mouseMove(m_view, QPoint(400, 350));
    QTRY_VERIFY(!m_view->pageButtons().at(1)->MouseInside());
    QVERIFY(near(shot().pixelColor(second.topLeft() + QPoint(10, 0)), QColor(0xC8, 0xC8, 0xC8)));
}

void TestKVListView::cutCaption_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");

    // With "宽" 11 pixels wide at 8 points: a 20-pixel button holds 1 character.
    QTest::newRow("page 9") << 20 << "9" << "9";
    // A caption that does not fit is replaced by a dot, even when it is only one character too
    // long.
    QTest::newRow("page 10") << 20 << "10" << ".";
    QTest::newRow("page 123") << 20 << "123" << ".";
    QTest::newRow("edit button") << 40 << "编辑" << "编辑";
    // Text that is cut keeps as many whole characters as fit, followed by a dot: two on 40 pixels,
    // three on 53.
    QTest::newRow("long on 40") << 40 << "一二三四五" << "一二.";
    QTest::newRow("long on 53") << 53 << "一二三四五六" << "一二三.";
}

void TestKVListView::cutCaption()
{
    QFETCH(int, width);
    QFETCH(QString, caption);
    QFETCH(QString, shown);

    const QFontMetrics metrics(m_view->buttonFont());
    if (metrics.horizontalAdvance(QStringLiteral("宽")) != 11)
        QSKIP("the rows assume an 11-pixel wide CJK character at 8 points");
    // A standalone button with the view as its parent is enough to test DisplayCaption, without a
    // page layout.
    TMiniButton button(m_view, mbtPageControl);
    button.SetBounds(0, 0, width, 20);
    button.SetCaption(caption);
    QCOMPARE(button.DisplayCaption(), shown);
}

void TestKVListView::hintShown()
{
    fill(*m_view, 2);
    m_view->item(1)->setHint(QStringLiteral("钢筋下料计算"));
    const QPoint pos = centre(m_view->item(1));
    QHelpEvent help(QEvent::ToolTip, pos, m_view->mapToGlobal(pos));
    // Sending the help event directly avoids waiting for the platform's tooltip delay.
    QCoreApplication::sendEvent(m_view, &help);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("钢筋下料计算"));
    QHelpEvent none(QEvent::ToolTip, QPoint(400, 350), m_view->mapToGlobal(QPoint(400, 350)));
    QCoreApplication::sendEvent(m_view, &none);
    // A help event over empty space hides the tooltip.
    QTRY_VERIFY(!QToolTip::isVisible());
}

// ---- keyboard ----------------------------------------------------------------------------

void TestKVListView::keyboard()
{
    fill(*m_view, 40);
    m_view->setFocus();
    QTRY_VERIFY(m_view->hasFocus());
    QList<TViewItem *> opened;
    m_view->OnItemMouseDown = [&](TViewItem *tile) { opened << tile; };

    QVERIFY(m_view->focusedItem() == nullptr);
    // With no focused tile, the first arrow key focuses tile 0 rather than moving on from it.
    QTest::keyClick(m_view, Qt::Key_Right);
    QCOMPARE(m_view->focusedItem(), m_view->item(0));
    QTest::keyClick(m_view, Qt::Key_Right);
    QTest::keyClick(m_view, Qt::Key_Down);
    // Right goes to tile 1, and Down adds a row of 7, giving tile 8.
    QCOMPARE(m_view->focusedItem(), m_view->item(8));
    // The ring is drawn around the focused tile.
    const QPoint origin = m_view->item(8)->BoundsRect().topLeft();
    QVERIFY(near(shot().pixelColor(origin + QPoint(45, 1)), QColor(0x3B, 0xAC, 0xFB), 40));
    QTest::keyClick(m_view, Qt::Key_Return);
    // Enter raises the same callback a click does.
    QCOMPARE(opened, QList<TViewItem *>{m_view->item(8)});

    // Down past the last row goes on to the next page.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(m_view, Qt::Key_Down);
    // From tile 8, three Down presses reach 15, 22 and 29; 29 is past page 1's last row, so page 2
    // becomes current.
    QCOMPARE(m_view->focusedItem(), m_view->item(29));
    QCOMPARE(m_view->CurPageIndex(), 2);
    QVERIFY(m_view->pageButtons().at(1)->SelectItem());
    QTest::keyClick(m_view, Qt::Key_PageUp);
    QCOMPARE(m_view->CurPageIndex(), 1);
    // PageUp keeps the slot on the new page: 29 - 28 = 1.
    QCOMPARE(m_view->focusedItem(), m_view->item(1));
    QTest::keyClick(m_view, Qt::Key_PageUp);   // not before page 1
    QCOMPARE(m_view->CurPageIndex(), 1);
    QTest::keyClick(m_view, Qt::Key_PageDown);
    QTest::keyClick(m_view, Qt::Key_PageDown);   // not past the last page
    QCOMPARE(m_view->CurPageIndex(), 2);
    QTest::keyClick(m_view, Qt::Key_End);
    QCOMPARE(m_view->focusedItem(), m_view->item(39));
    QTest::keyClick(m_view, Qt::Key_Right);   // nothing beyond the last tile
    QCOMPARE(m_view->focusedItem(), m_view->item(39));

    // In edit mode Enter on a tile opens nothing; Delete removes it; Enter on the add tile adds.
    int deleted = 0;
    m_view->OnItemDelete = [&](TViewItem *) { ++deleted; };
    m_view->OnAddItem = [](TViewItem *tile, bool &) { tile->SetCaption("keyed"); };
    m_view->SetEditing(true);
    QTest::keyClick(m_view, Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
    QTest::keyClick(m_view, Qt::Key_Delete);
    QCOMPARE(deleted, 1);
    // SetEditing added the add tile (41 items), and Delete removed tile 39, which had focus.
    QCOMPARE(m_view->count(), 40);   // 39 tiles and the add tile
    // Focus stays at the same index, which now holds the add tile.
    QCOMPARE(m_view->focusedItem(), m_view->item(39));
    QCOMPARE(m_view->focusedItem()->ViewItemType(), vitAdd);
    QTest::keyClick(m_view, Qt::Key_Return);
    // OnAddItem leaves AAdd at true, so the new tile takes index 39 and the add tile moves to 40.
    QCOMPARE(m_view->item(39)->Caption(), QStringLiteral("keyed"));
    QCOMPARE(m_view->items().last()->ViewItemType(), vitAdd);
    checkNumbering();
}

void TestKVListView::keyboardLeavesMouseAlone()
{
    fill(*m_view, 10);
    m_view->setFocus();
    QList<TViewItem *> opened;
    m_view->OnItemMouseDown = [&](TViewItem *tile) { opened << tile; };
    QTest::keyClick(m_view, Qt::Key_Right);
    QCOMPARE(m_view->focusedItem(), m_view->item(0));

    // A click goes to the clicked tile whatever has the ring, and hides the ring.
    QTest::mouseClick(m_view, Qt::LeftButton, {}, centre(m_view->item(5)));
    QCOMPARE(opened, QList<TViewItem *>{m_view->item(5)});
    const QPoint origin = m_view->item(0)->BoundsRect().topLeft();
    // The click hides the focus ring on tile 0.
    QVERIFY(near(shot().pixelColor(origin + QPoint(45, 1)), Qt::white));
    // Dragging in edit mode is untouched by keys pressed meanwhile.
    m_view->SetEditing(true);
    TViewItem *tile = m_view->item(2);
    // Held over tile 6 so that keys can be sent while the drag is under way.
    drag(tile, centre(m_view->item(6)), false);
    QTest::keyClick(m_view, Qt::Key_PageDown);
    QTest::keyClick(m_view, Qt::Key_Left);
    release(centre(m_view->item(6)));
    // The keys sent during the drag change neither the page nor the drop, so the tile lands at
    // index 6.
    QCOMPARE(m_view->items().indexOf(tile), 6);
    checkNumbering();
}

QTEST_MAIN(TestKVListView)
#include "tst_kvlistview.moc"
