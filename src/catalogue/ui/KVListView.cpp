/*
 * Tile grid of the tool page, built on TTileGridView, with an edit button, a more button and page
 * buttons in its bottom bar. A press stores the tile in FPressedItem; in edit mode a move past the
 * threshold turns it into a drag that can flip pages at the edges. The release then drops the tile
 * (reordering FList), deletes it through its delete button, or reports a click through
 * OnItemMouseDown. While a tile is dragged the rest of the view is painted once into a kept
 * background. Keyboard focus sits either on a tile (FFocusItem) or on the bar, where it is kept as
 * a button type and page number, so the ring can find page buttons that were made anew.
 */
#include "catalogue/ui/KVListView.h"

#include "catalogue/ui/KVListViewAccessible.h"
#include "catalogue/ui/MiniButton.h"
#include "catalogue/ui/ViewItem.h"
#include "platform/core/UiFontFamilies.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {
// Pixels per axis, in screen coordinates, the pointer must move from the press before a tile
// drags: a move of 4 stays a click, a move of 5 starts a drag.
constexpr int kDragThreshold = 4;
}

TKVListView::TKVListView(QWidget *AOwner) : TTileGridView(AOwner, 85, 88)
{
    // The first family names the font and the whole list is set as its families, so characters the
    // first one lacks are taken from the next.
    const QStringList families = platform::uiFontFamilies();
    QFont viewFont(families.first(), 9);
    viewFont.setFamilies(families);
    setFont(viewFont);

    // Both buttons start at 0,0; PlaceBarButtons gives them their place in the bar.
    FEditButton = new TMiniButton(this, mbtEdit);
    FEditButton->SetBounds(0, 0, 40, 20);
    FEditButton->SetCaption(QStringLiteral("编辑"));
    FMoreButton = new TMiniButton(this, mbtMore);
    FMoreButton->SetBounds(0, 0, 53, 20);
    FMoreButton->SetCaption(QStringLiteral("更多"));
    // Hidden until SetMoreCount gives a nonzero count.
    FMoreButton->SetVisible(false);
    KVListViewAccessible::install();
}

TKVListView::~TKVListView()
{
    delete FEditButton;
    delete FMoreButton;
}

TViewItem *TKVListView::item(int index) const
{
    // QList::value gives nullptr for an index out of range, so this never reads past the list.
    return static_cast<TViewItem *>(FList.value(index));
}

QList<TViewItem *> TKVListView::items() const
{
    return PartsAs<TViewItem>(FList);
}

QList<TMiniButton *> TKVListView::pageButtons() const
{
    return PartsAs<TMiniButton>(FPageButtons);
}

TViewItem *TKVListView::itemAt(const QPoint &APoint) const
{
    return static_cast<TViewItem *>(TileAt(APoint));
}

// ---- tiles -------------------------------------------------------------------------------

TViewItem *TKVListView::NewItem(TViewItemType AType, const QString &ACaption)
{
    auto *tile = new TViewItem(this);
    tile->FViewItemType = AType;
    AppendTile(tile, ACaption);
    return tile;
}

void TKVListView::RemoveItem(TViewItem *AItem)
{
    // Every pointer the view keeps to the tile is cleared before it is deleted, so no hover,
    // press, front or focus pointer is left pointing at it.
    const qsizetype index = FList.indexOf(AItem);
    if (index < 0)
        return;
    FList.removeAt(index);
    if (FPressedItem == AItem)
        FPressedItem = nullptr;
    if (FFrontItem == AItem)
        FFrontItem = nullptr;
    if (FHoverItem == AItem) {
        FHoverItem = nullptr;
        unsetCursor();
    }
    if (FFocusItem == AItem)
        FFocusItem = FList.value(qMin(index, FList.size() - 1));
    // The area is repainted while the bounds can still be read, and only when the tile was
    // visible.
    if (AItem->FOnPage || AItem->FViewItemDragging)
        RepaintArea(AItem->FBounds);
    delete AItem;
}

void TKVListView::Renumber()
{
    // Keeps FViewItemIndex equal to the list position, which the keyboard code and ShowPage count
    // with; needed after any move or removal.
    for (int i = 0; i < FList.size(); ++i)
        item(i)->FViewItemIndex = i;
}

TViewItem *TKVListView::AddItem(const QString &ACaption, TConfigViteItem *AObject)
{
    // The tile is laid out at once; nothing is renumbered, as appending keeps the indexes of the
    // tiles before it.
    TViewItem *tile = NewItem(vitIcon, ACaption);
    tile->FDataObject = AObject;
    Relayout();
    return tile;
}

void TKVListView::SetMoreCount(int AValue)
{
    if (AValue == FMoreCount)
        return;
    // The button shows only for a nonzero count.
    FMoreCount = AValue;
    FMoreButton->SetVisible(AValue != 0);
    FMoreButton->SetMoreCount(AValue);
}

// ---- layout ------------------------------------------------------------------------------

void TKVListView::PlaceBarButtons()
{
    // Both buttons sit 10 pixels below the top of the bar and 10 pixels apart, so with an edit
    // button 40 wide the more button starts at x = 60.
    const int top = height() - FPageControlHeigth + 10;
    FEditButton->SetPosition(10, top);
    // The more button's place is kept whether it shows or not.
    FMoreButton->SetPosition(10 + FEditButton->Width() + 10, top);
}

int TKVListView::PageButtonsLeft(int APages) const
{
    // The row is centred between the more button's place and the right edge.
    const int s = FMoreButton->Left() + FMoreButton->Width() + 10;
    // Each page button takes 30 pixels. With the more button at 60 and 53 wide, s is 123; in a
    // view 500 wide, 3 pages start at 123 + (500 - 10 - 123 - 90) / 2 = 261.
    return s + (width() - 10 - s - APages * 30) / 2;
}

TTileGridButton *TKVListView::NewPageButton(const QRect &ABounds, const QString &ACaption,
                                            bool ASelectItem)
{
    return new TMiniButton(this, mbtPageControl, ABounds, ACaption, ASelectItem);
}

// Used when the current page number names no page: FCurPageIndex 0 with 3 pages gives 1,
// FCurPageIndex 5 with 3 pages gives 3, and no pages give 0.
int TKVListView::PageWhenUnmarked(int APages) const
{
    // Past the last page: the last one. No page yet (the view was empty): the first.
    return FCurPageIndex < 1 ? qMin(1, APages) : APages;
}

// ---- painting ----------------------------------------------------------------------------

void TKVListView::RepaintArea(const QRect &ARect)
{
    // Anything repainted this way has changed behind a dragged tile, so the kept background has to
    // be painted again.
    FDragBackValid = false;
    TTileGridView::RepaintArea(ARect);
}

void TKVListView::RepaintItem(const TTileGridItem *AItem)
{
    // A tile that is not shown is not repainted.
    if (!AItem || !AItem->Shown())
        return;
    if (static_cast<const TViewItem *>(AItem)->FViewItemDragging)
        update(AItem->BoundsRect());   // drawn above the kept background
    else
        RepaintArea(AItem->BoundsRect());
}

void TKVListView::PaintContent(QPainter &painter, const QRegion &dirty,
                               const TViewItem *skip) const
{
    // Painted in place: a kept picture of every tile costs memory at the first painting, and
    // only a dragged tile is drawn often enough to want one.
    auto drawTile = [&](const TViewItem *tile) {
        // The skipped tile is the dragged one, left out so that the kept background does not hold
        // it; each tile draws at its own origin, clipped to its size.
        if (tile == skip || !tile->Shown() || !dirty.intersects(tile->FBounds))
            return;
        painter.save();
        painter.translate(tile->FBounds.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), tile->FBounds.size()), Qt::IntersectClip);
        tile->Paint(painter);
        painter.restore();
    };
    for (const TTileGridItem *tile : std::as_const(FList)) {
        if (tile != FFrontItem)
            drawTile(static_cast<const TViewItem *>(tile));
    }
    // The front tile, the one pressed last, is drawn after all others so it lies on top.
    if (FFrontItem)
        drawTile(static_cast<const TViewItem *>(FFrontItem));

    auto drawButton = [&](const TTileGridButton *button) {
        if (!button->Visible() || !dirty.intersects(button->BoundsRect()))
            return;
        painter.save();
        painter.translate(button->BoundsRect().topLeft());
        button->Paint(painter);
        painter.restore();
    };
    drawButton(FEditButton);
    drawButton(FMoreButton);
    for (const TTileGridButton *button : std::as_const(FPageButtons))
        drawButton(button);

    // The ring is drawn only while the view has focus and the ring was made visible, and never on
    // the skipped tile, so it is not kept in the drag background.
    if (!FFocusVisible || !hasFocus())
        return;
    if (FFocusOnBar) {
        const TMiniButton *button = focusedButton();
        if (button && button->Visible())
            DrawFocusRing(painter, FocusRingRect(), 3);
    } else if (FFocusItem && FFocusItem != skip && FFocusItem->Shown()) {
        DrawFocusRing(painter, FocusRingRect(), 5);
    }
}

void TKVListView::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    const auto *pressed = static_cast<const TViewItem *>(FPressedItem);
    const TViewItem *dragged = pressed && pressed->FViewItemDragging ? pressed : nullptr;
    // Without a drag no kept picture is held: the dirty area is painted white and then drawn
    // directly.
    if (!dragged) {
        FDragBackground = QPixmap();
        FDragBackValid = false;
        painter.fillRect(e->rect(), Qt::white);
        PaintContent(painter, e->region(), nullptr);
        return;
    }
    // While a tile is dragged everything else stands still: keep it in one opaque picture,
    // so a move costs a copy of the dirty area and one tile.
    const qreal dpr = devicePixelRatioF();
    // The picture is in device pixels and is made anew when invalid or when the size or ratio
    // changed: a 400 x 300 view at ratio 1.5 gives 600 x 450.
    if (!FDragBackValid || FDragBackground.size() != size() * dpr) {
        FDragBackground = QPixmap(size() * dpr);
        FDragBackground.setDevicePixelRatio(dpr);
        FDragBackground.fill(Qt::white);
        QPainter back(&FDragBackground);
        PaintContent(back, QRegion(rect()), dragged);
        FDragBackValid = true;
    }
    // Each dirty rectangle is copied from the picture, its source scaled to device pixels, and the
    // dragged tile is then drawn from its own kept look at its current place.
    for (const QRect &r : e->region())
        painter.drawPixmap(r, FDragBackground, QRectF(QRectF(r).topLeft() * dpr,
                                                      QSizeF(r.size()) * dpr));
    painter.drawPixmap(dragged->FBounds.topLeft(), dragged->CachedLook(dpr));
}

// ---- hover -------------------------------------------------------------------------------

void TKVListView::UpdateHover(const QPoint &APos)
{
    TTileGridView::UpdateHover(APos);
    // In edit mode the delete button of an icon tile takes the enter colour while the pointer, in
    // tile coordinates, is over it, and the leave colour otherwise; the tile is redrawn only when
    // the colour changes.
    auto *tile = static_cast<TViewItem *>(FHoverItem);
    if (tile && FEditingModel && tile->FViewItemType == vitIcon) {
        const bool onDelete = tile->DeleteButtonRect().contains(APos - tile->FBounds.topLeft());
        const QColor fill = onDelete ? tile->FDBtnEllipseEnterColor : tile->FDBtnEllipseLeaveColor;
        if (fill != tile->FDBtnEllipseColor) {
            tile->FDBtnEllipseColor = fill;
            tile->Invalidate();
        }
    }
}

void TKVListView::leaveEvent(QEvent *e)
{
    // A held tile keeps its look until the button comes up.
    if (FPressedItem) {
        // Skips TTileGridView's handling, so the pressed tile is left as it is.
        QWidget::leaveEvent(e);
        return;
    }
    TTileGridView::leaveEvent(e);
}

bool TKVListView::event(QEvent *e)
{
    // Captions are drawn with the font, so every tile's kept look is dropped on a font change, as
    // is the drag background.
    if (e->type() == QEvent::FontChange) {
        for (TTileGridItem *tile : std::as_const(FList))
            static_cast<TViewItem *>(tile)->FCacheValid = false;
        RepaintArea(QRect());
    }
    return TTileGridView::event(e);
}

// ---- mouse -------------------------------------------------------------------------------

void TKVListView::TilePressed(TTileGridItem *AItem, const QPoint &APos, const QPoint &AGlobalPos)
{
    auto *tile = static_cast<TViewItem *>(AItem);
    // The add tile acts at once on press and records no press.
    if (tile->FViewItemType == vitAdd) {
        AddThroughAddTile();
        return;
    }
    FPressedItem = tile;
    tile->FMouseDownScreenPt = AGlobalPos;
    // The grip offset inside the tile; a drag keeps this point under the pointer.
    tile->FMouseDownClientPt = APos - tile->FBounds.topLeft();
    // A press on the delete button in edit mode is recorded but neither drawn pressed nor raised
    // to the front; the release decides the deletion.
    if (FEditingModel && tile->DeleteButtonRect().contains(tile->FMouseDownClientPt))
        return;
    tile->FDrawMouseDown = true;
    FFrontItem = tile;
    tile->Invalidate();
}

void TKVListView::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    if (FPressedItem) {
        if (!(e->buttons() & Qt::LeftButton)) {
            // The release went elsewhere; settle the tile where it belongs.
            auto *tile = static_cast<TViewItem *>(FPressedItem);
            FPressedItem = nullptr;
            const bool wasDragging = tile->FViewItemDragging;
            tile->FDrawMouseDown = false;
            tile->FViewItemDragging = false;
            tile->Invalidate();
            if (wasDragging)
                Relayout();
        } else {
            // Only edit mode drags; outside it a move with the button held does nothing until the
            // release.
            if (FPressedItem->IsPressed() && FEditingModel)
                DragMove(pos, e->globalPosition().toPoint());
            return;
        }
    }
    UpdateHover(pos);
}

void TKVListView::DragMove(const QPoint &APos, const QPoint &AGlobalPos)
{
    auto *tile = static_cast<TViewItem *>(FPressedItem);
    // Measured in screen coordinates from the press: a press at (100,100) and a move to (103,98)
    // stay still, a move to (105,100) starts the drag.
    const QPoint delta = AGlobalPos - tile->FMouseDownScreenPt;
    const bool beyond = qAbs(delta.x()) > kDragThreshold || qAbs(delta.y()) > kDragThreshold;
    if (!beyond && !tile->FViewItemDragging)
        return;

    // Once dragging, the tile follows every move; only the page flip waits for a long move.
    const QRect before = tile->FBounds;
    tile->MoveTo(APos.x() - tile->FMouseDownClientPt.x(), APos.y() - tile->FMouseDownClientPt.y());
    tile->FViewItemDragging = true;
    // One rectangle for both places: a plain rectangular clip keeps the blits on the fast path.
    if (before.intersects(tile->FBounds)) {
        // update() rather than RepaintArea, so the kept background stays valid during the drag.
        update(before.united(tile->FBounds));
    } else {
        update(before);
        update(tile->FBounds);
    }
    if (!beyond)
        return;

    int page = FCurPageIndex;
    // A page turns only when the tile's left edge passes 0 or its right edge passes the view's
    // width, and only within 1..PageCount().
    if (tile->Left() < 0 && FCurPageIndex > 1)
        page = FCurPageIndex - 1;
    else if (tile->Left() + tile->Width() > width() && FCurPageIndex < PageCount())
        page = FCurPageIndex + 1;
    if (page == FCurPageIndex)
        return;

    FCurPageIndex = page;
    Relayout();
    // The press point is reset after a flip, so the next flip needs another move beyond the
    // threshold rather than coming on every event while the tile stays over the edge.
    tile->FMouseDownScreenPt = AGlobalPos;
    // Relayout put the tile back in its slot; it is moved under the pointer again.
    tile->MoveTo(APos.x() - tile->FMouseDownClientPt.x(), APos.y() - tile->FMouseDownClientPt.y());
}

void TKVListView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    if (auto *tile = static_cast<TViewItem *>(FPressedItem)) {
        // Cleared before ItemReleased, so painting stops using the drag background and the
        // handlers it calls see no press in progress.
        FPressedItem = nullptr;
        tile->FDrawMouseDown = false;
        tile->Invalidate();
        ItemReleased(tile, pos);
    }
    UpdateHover(pos);
}

void TKVListView::ItemReleased(TViewItem *AItem, const QPoint &APos)
{
    // A drag ends in a drop; in edit mode a release off the delete button does nothing; otherwise
    // the click is reported.
    if (AItem->FViewItemDragging) {
        AItem->FViewItemDragging = false;
        DropItem(AItem, APos);
    } else if (FEditingModel) {
        if (AItem->DeleteButtonRect().contains(APos - AItem->FBounds.topLeft()))
            DeleteItem(AItem);
    } else if (OnItemMouseDown) {
        OnItemMouseDown(AItem);
    }
}

void TKVListView::DropItem(TViewItem *AItem, const QPoint &APos)
{
    // The target is the first icon tile on the current page under the release point, never the add
    // tile or the tile itself; with none, Relayout puts the tile back in its slot.
    TTileGridItem *target = nullptr;
    for (TTileGridItem *tile : std::as_const(FList)) {
        if (tile != AItem && static_cast<TViewItem *>(tile)->FViewItemType == vitIcon
            && tile->OnPage() && tile->BoundsRect().contains(APos)) {
            target = tile;
            break;
        }
    }
    RepaintArea(AItem->FBounds);
    if (target) {
        // QList::move shifts the tiles between: dropping index 2 on index 5 puts it at 5 and moves
        // the tiles at 3 to 5 to 2 to 4.
        FList.move(FList.indexOf(AItem), FList.indexOf(target));
        Renumber();
    }
    Relayout();
}

void TKVListView::DeleteItem(TViewItem *AItem)
{
    // The handler runs while the tile still exists.
    if (OnItemDelete)
        OnItemDelete(AItem);
    RemoveItem(AItem);
    Renumber();
    Relayout();
}

// ---- bar buttons, edit mode, adding ------------------------------------------------------

QList<TTileGridButton *> TKVListView::BarButtons() const
{
    // The order the Left and Right keys walk: edit, more when shown, then the page buttons.
    QList<TTileGridButton *> buttons{FEditButton};
    if (FMoreButton->Visible())
        buttons.append(FMoreButton);
    buttons.append(FPageButtons);
    return buttons;
}

void TKVListView::ButtonPressed(TTileGridButton *AButton)
{
    switch (static_cast<TMiniButton *>(AButton)->MiniButtonType()) {
    case mbtEdit:
        SetEditing(!FEditingModel);
        break;
    case mbtMore:
        MoreButtonPressed();
        break;
    case mbtPageControl:
        // Page buttons are counted from 1.
        FCurPageIndex = int(FPageButtons.indexOf(AButton)) + 1;
        Relayout();
        break;
    }
}

void TKVListView::SetEditing(bool AValue)
{
    if (AValue == FEditingModel)
        return;
    if (AValue)
        StartEditing();
    else
        EndEditing();
}

void TKVListView::StartEditing()
{
    FEditingModel = true;
    FEditButton->SetCaption(QStringLiteral("完成"));
    // Every tile's kept look is dropped so it is drawn again in edit mode, and the add tile is
    // appended last.
    for (TTileGridItem *tile : std::as_const(FList))
        static_cast<TViewItem *>(tile)->FCacheValid = false;
    TViewItem *addTile = NewItem(vitAdd, QStringLiteral("添加"));
    Relayout();
    addTile->setImageFile(FAddItemImg);
    RepaintArea(QRect());
}

void TKVListView::EndEditing()
{
    FEditingModel = false;
    FEditButton->SetCaption(QStringLiteral("编辑"));
    // Only the first add tile is removed; items() is read again below because the list changed.
    for (TViewItem *tile : items()) {
        if (tile->FViewItemType == vitAdd) {
            RemoveItem(tile);
            break;
        }
    }
    for (TViewItem *tile : items()) {
        tile->FCacheValid = false;
        // The delete button colour goes back to its leave colour, so no tile keeps a hover colour
        // into the next edit.
        tile->FDBtnEllipseColor = tile->FDBtnEllipseLeaveColor;
    }
    Relayout();
    if (EditEndEvent)
        EditEndEvent();
    RepaintArea(QRect());
}

void TKVListView::AddThroughAddTile()
{
    if (!OnAddItem)
        return;
    // The new tile goes after the add tile; the handler fills it and sets add to keep it.
    TViewItem *tile = NewItem(vitIcon, QString());
    bool add = true;
    // Also when the handler raises: a tile it accepted stays before the add tile, any other
    // goes, so the add tile remains last.
    auto settle = [this, tile, &add]() {
        const qsizetype index = FList.indexOf(tile);
        if (index >= 0) {
            if (!add)
                RemoveItem(tile);
            else if (index == FList.size() - 1 && index > 0)
                FList.swapItemsAt(index - 1, index);
        }
        Renumber();
        Relayout();
    };
    try {
        OnAddItem(tile, add);
    } catch (...) {
        settle();
        throw;
    }
    settle();
}

void TKVListView::MoreButtonPressed()
{
    // Edit mode ends first, so the add tile is gone before the handler runs; the handler sets
    // refresh to have the view laid out again.
    if (FEditingModel)
        EndEditing();
    bool refresh = false;
    if (OnMoreButtonEvent)
        OnMoreButtonEvent(refresh);
    if (refresh)
        Relayout();
}

// ---- keyboard ----------------------------------------------------------------------------

TViewItem *TKVListView::focusedItem() const
{
    // nullptr while the ring is on the bar.
    return FFocusOnBar ? nullptr : static_cast<TViewItem *>(FFocusItem);
}

TTileGridItem *TKVListView::RingTile() const
{
    return focusedItem();
}

TTileGridButton *TKVListView::RingButton() const
{
    return focusedButton();
}

void TKVListView::FocusTile(TTileGridItem *AItem)
{
    SetFocusItem(AItem);
}

void TKVListView::FocusBarButton(TTileGridButton *AButton)
{
    SetFocusButton(AButton);
}

void TKVListView::SetFocusItem(TTileGridItem *AItem)
{
    // The old place is repainted only when the ring really moves, and accessibility hears of a
    // change only when the tile differs or the ring was hidden.
    const bool moved = FFocusOnBar || FFocusItem != AItem || !FFocusVisible;
    if (FFocusOnBar || FFocusItem != AItem)
        RepaintFocusRing();
    FFocusOnBar = false;
    FFocusItem = AItem;
    FFocusVisible = true;
    RepaintFocusRing();
    if (moved)
        NotifyAccessibleFocus();
}

TMiniButton *TKVListView::focusedButton() const
{
    if (!FFocusOnBar)
        return nullptr;
    switch (FFocusBarType) {
    case mbtMore:
        // A hidden more button gives its place to the edit button.
        return FMoreButton->Visible() ? FMoreButton : FEditButton;
    case mbtPageControl:
        // The page may be gone since: the nearest one left.
        if (!FPageButtons.isEmpty()) {
            // FFocusBarPage is counted from 1 and clamped: page 5 with 3 buttons gives the third.
            const int index = qBound(0, FFocusBarPage - 1, int(FPageButtons.size()) - 1);
            return static_cast<TMiniButton *>(FPageButtons.at(index));
        }
        return FEditButton;
    case mbtEdit:
        break;
    }
    return FEditButton;
}

void TKVListView::SetFocusButton(TTileGridButton *AButton)
{
    const bool moved = focusedButton() != AButton || !FFocusVisible;
    RepaintFocusRing();
    FFocusOnBar = true;
    FFocusBarType = static_cast<TMiniButton *>(AButton)->MiniButtonType();
    // indexOf gives -1 for the edit and more buttons, so their page number is 0.
    FFocusBarPage = int(FPageButtons.indexOf(AButton)) + 1;
    FFocusVisible = true;
    RepaintFocusRing();
    if (moved)
        NotifyAccessibleFocus();
}

void TKVListView::MoveBarFocus(int ADelta)
{
    const QList<TTileGridButton *> buttons = BarButtons();
    const int index = int(buttons.indexOf(static_cast<TTileGridButton *>(focusedButton())));
    // Clamped at both ends, with no wrap: Left on the edit button stays there.
    SetFocusButton(buttons.at(qBound(0, index + ADelta, int(buttons.size()) - 1)));
}

void TKVListView::keyPressEvent(QKeyEvent *e)
{
    // A drag in progress owns the tiles until the button is released.
    if (FPressedItem) {
        e->accept();
        return;
    }
    // The page keys turn the page wherever the ring is.
    switch (e->key()) {
    case Qt::Key_PageUp:
        // ShowPage ignores a page out of range, so PageUp on the first page does nothing.
        ShowPage(FCurPageIndex - 1);
        break;
    case Qt::Key_PageDown:
        ShowPage(FCurPageIndex + 1);
        break;
    default:
        if (FFocusOnBar)
            BarKeyPress(e);
        else
            TileKeyPress(e);
        return;
    }
    e->accept();
}

void TKVListView::BarKeyPress(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Left:
        MoveBarFocus(-1);
        break;
    case Qt::Key_Right:
        MoveBarFocus(1);
        break;
    case Qt::Key_Home:
        SetFocusButton(BarButtons().first());
        break;
    case Qt::Key_End:
        SetFocusButton(BarButtons().last());
        break;
    case Qt::Key_Up:
        // Back to the tiles, to the tile that had the ring.
        if (!FList.isEmpty())
            MoveFocus(0);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Auto-repeat is ignored, so holding the key presses the button once.
        if (!e->isAutoRepeat()) {
            // A page button keeps the ring under its number, the buttons being made anew.
            ButtonPressed(focusedButton());
            FFocusVisible = true;
            RepaintFocusRing();
            NotifyAccessibleFocus();
        }
        break;
    // Accepted with no action, so these keys do not go on to the parent.
    case Qt::Key_Down:
    case Qt::Key_Delete:
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

void TKVListView::TileKeyPress(QKeyEvent *e)
{
    TViewItem *focused = focusedItem();
    // Enter, Space, Delete and the step to the bar act only when the focused tile is on the
    // current page.
    const bool shown = focused && focused->OnPage();
    switch (e->key()) {
    case Qt::Key_Left:
        MoveFocus(-1);
        break;
    case Qt::Key_Right:
        MoveFocus(1);
        break;
    case Qt::Key_Up:
        MoveFocus(-FColCount);
        break;
    case Qt::Key_Down:
        // Below the last row of all: on to the bar.
        if (shown && focused->ViewItemIndex() + FColCount >= count())
            SetFocusButton(FEditButton);
        else
            MoveFocus(FColCount);
        break;
    case Qt::Key_Home:
        if (!FList.isEmpty()) {
            MoveFocus(0);
            // The step is an offset from the focused tile's index: from index 7 it is -7, reaching
            // the first tile.
            MoveFocus(-FFocusItem->ViewItemIndex());
        }
        break;
    case Qt::Key_End:
        if (!FList.isEmpty()) {
            MoveFocus(0);
            MoveFocus(count() - 1 - FFocusItem->ViewItemIndex());
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (shown) {
            if (focused->ViewItemType() == vitAdd)
                AddThroughAddTile();
            else if (!FEditingModel && OnItemMouseDown)
                OnItemMouseDown(focused);
        }
        break;
    case Qt::Key_Delete:
        if (FEditingModel && shown && focused->ViewItemType() == vitIcon) {
            DeleteItem(focused);
            // RemoveItem has already moved FFocusItem to a neighbour; this draws the ring there
            // and tells accessibility.
            if (FFocusItem)
                SetFocusItem(FFocusItem);
        }
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

bool TKVListView::focusNextPrevChild(bool next)
{
    // The tiles and the bar are two stops of the Tab chain.
    if (hasFocus() && isVisible() && !FPressedItem) {
        // Tab goes from the tiles to the bar and Backtab from the bar to the tiles; otherwise, or
        // while a tile is pressed, focus leaves the view as usual.
        if (next && !FFocusOnBar) {
            SetFocusButton(FEditButton);
            return true;
        }
        if (!next && FFocusOnBar && !FList.isEmpty()) {
            MoveFocus(0);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void TKVListView::ShowPage(int APage)
{
    if (APage < 1 || APage > PageCount() || APage == FCurPageIndex)
        return;
    const int perPage = FColCount * FRowCount;
    // The ring keeps its slot on the page: 12 tiles a page, index 5 on page 1 becomes index 17 on
    // page 2, clamped to the last tile, 14 when there are 15.
    const int slot = (FFocusItem && FFocusItem->OnPage())
                             ? FFocusItem->ViewItemIndex() - (FCurPageIndex - 1) * perPage
                             : 0;
    FCurPageIndex = APage;
    Relayout();
    SetFocusItem(FList.value(qMin((APage - 1) * perPage + slot, count() - 1)));
}

void TKVListView::focusInEvent(QFocusEvent *e)
{
    // Coming by Tab the ring shows at once, on the tiles; by Backtab on the bar, the last stop.
    if (e->reason() == Qt::TabFocusReason && !FList.isEmpty())
        MoveFocus(0);
    else if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason)
        SetFocusButton(FEditButton);
    // Focus that comes by mouse or otherwise leaves the ring where it was.
    TTileGridView::focusInEvent(e);
}
