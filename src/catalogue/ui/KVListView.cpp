#include "catalogue/ui/KVListView.h"

#include "catalogue/ui/KVListViewAccessible.h"
#include "catalogue/ui/MiniButton.h"
#include "catalogue/ui/ViewItem.h"
#include "platform/core/UiFontFamilies.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kDragThreshold = 4;
constexpr int kPageButtonSize = 20;
constexpr int kPageButtonMargin = 5;
}

TKVListView::TKVListView(QWidget *AOwner) : QWidget(AOwner)
{
    const QStringList families = platform::uiFontFamilies();
    QFont viewFont(families.first(), 9);
    viewFont.setFamilies(families);
    setFont(viewFont);

    setAttribute(Qt::WA_OpaquePaintEvent, true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(400, 450);

    FEditButton = new TMiniButton(this, mbtEdit);
    FEditButton->SetBounds(0, 0, 40, 20);
    FEditButton->SetCaption(QStringLiteral("编辑"));
    FMoreButton = new TMiniButton(this, mbtMore);
    FMoreButton->SetBounds(0, 0, 53, 20);
    FMoreButton->SetCaption(QStringLiteral("更多"));
    FMoreButton->SetVisible(false);
    KVListViewAccessible::install();
}

TKVListView::~TKVListView()
{
    qDeleteAll(FList);
    FList.clear();
    qDeleteAll(FPageButtons);
    FPageButtons.clear();
    delete FEditButton;
    delete FMoreButton;
}

QFont TKVListView::itemFont() const
{
    return font();
}

QFont TKVListView::buttonFont() const
{
    QFont buttonFont = font();
    buttonFont.setPointSize(8);
    return buttonFont;
}

void TKVListView::SetColCount(int AValue)
{
    FColCount = qMax(1, AValue);
}

void TKVListView::SetRowCount(int AValue)
{
    FRowCount = qMax(1, AValue);
}

void TKVListView::SetViewItemWith(int AValue)
{
    FViewItemWith = qMax(1, AValue);
}

void TKVListView::SetViewItemHeight(int AValue)
{
    FViewItemHeight = qMax(1, AValue);
}

int TKVListView::PageCount() const
{
    const int perPage = FColCount * FRowCount;
    const int n = count();
    return n / perPage + (n % perPage != 0 ? 1 : 0);
}

// ---- tiles -------------------------------------------------------------------------------

TViewItem *TKVListView::NewItem(TViewItemType AType, const QString &ACaption)
{
    auto *tile = new TViewItem(this);
    tile->FViewItemType = AType;
    tile->FCaption = ACaption;
    tile->SetBounds(QRect(-100, -100, FViewItemWith, FViewItemHeight));
    tile->FViewItemIndex = count();
    FList.append(tile);
    return tile;
}

void TKVListView::RemoveItem(TViewItem *AItem)
{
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
    if (AItem->FOnPage || AItem->FViewItemDragging)
        RepaintArea(AItem->FBounds);
    delete AItem;
}

void TKVListView::Renumber()
{
    for (int i = 0; i < FList.size(); ++i)
        FList[i]->FViewItemIndex = i;
}

void TKVListView::Clear()
{
    const QList<TViewItem *> tiles = FList;
    FList.clear();
    FPressedItem = FFrontItem = FHoverItem = FFocusItem = nullptr;
    unsetCursor();
    qDeleteAll(tiles);
    RepaintArea(QRect());
}

TViewItem *TKVListView::AddItem(const QString &ACaption, TConfigViteItem *AObject)
{
    TViewItem *tile = NewItem(vitIcon, ACaption);
    tile->FDataObject = AObject;
    Relayout();
    return tile;
}

void TKVListView::BeginUpdate()
{
    ++FLockUpdateCount;
}

void TKVListView::EndUpdate()
{
    --FLockUpdateCount;
    Relayout();
}

void TKVListView::SetMoreCount(int AValue)
{
    if (AValue == FMoreCount)
        return;
    FMoreCount = AValue;
    FMoreButton->SetVisible(AValue != 0);
    FMoreButton->SetMoreCount(AValue);
}

// ---- layout ------------------------------------------------------------------------------

void TKVListView::PlaceButtons()
{
    const int top = height() - FPageControlHeigth + 10;
    FEditButton->SetPosition(10, top);
    // The more button's place is kept whether it shows or not.
    FMoreButton->SetPosition(10 + FEditButton->Width() + 10, top);
}

void TKVListView::PlaceItems()
{
    const int perPage = FColCount * FRowCount;
    const int d = FCRDistance;
    for (int i = 0; i < FList.size(); ++i) {
        TViewItem *tile = FList[i];
        const bool onPage = (FCurPageIndex - 1) * perPage <= i && i <= FCurPageIndex * perPage - 1;
        QRect bounds(-100, -100, FViewItemWith, FViewItemHeight);
        if (onPage) {
            const int a = i - (FCurPageIndex - 1) * perPage;
            bounds.moveTo(d + (a % FColCount) * (d + FViewItemWith),
                          d + (a / FColCount) * (d + FViewItemHeight));
        }
        tile->SetBounds(bounds);
        tile->FOnPage = onPage;
        if (!onPage && FHoverItem == tile) {
            tile->FViewItemInEnter = false;
            tile->FCacheValid = false;
            FHoverItem = nullptr;
            unsetCursor();
        }
    }
}

void TKVListView::Relayout()
{
    if (FLockUpdateCount > 0)
        return;
    PlaceButtons();

    if (FHoverButton && FHoverButton->MiniButtonType() == mbtPageControl)
        FHoverButton = nullptr;
    qDeleteAll(FPageButtons);
    FPageButtons.clear();

    const int pages = PageCount();
    const int s = FMoreButton->Left() + FMoreButton->Width() + 10;
    const int top = FEditButton->Top();
    int slot = s + (width() - 10 - s - pages * (kPageButtonSize + 2 * kPageButtonMargin)) / 2;
    bool marked = false;
    FPageButtons.reserve(pages);
    for (int page = 1; page <= pages; ++page) {
        auto *button = new TMiniButton(
            this, mbtPageControl,
            QRect(slot + kPageButtonMargin, top, kPageButtonSize, kPageButtonSize),
            QString::number(page), page == FCurPageIndex);
        marked = marked || page == FCurPageIndex;
        FPageButtons.append(button);
        slot = button->Left() + button->Width() + kPageButtonMargin;
    }
    if (!marked) {
        // Past the last page: the last one. No page yet (the view was empty): the first.
        FCurPageIndex = FCurPageIndex < 1 ? qMin(1, pages) : pages;
        if (pages > 0)
            FPageButtons.at(FCurPageIndex - 1)->SetSelectItem(true);
    }

    PlaceItems();
    RepaintArea(QRect());
    NotifyAccessibleLayout();
}

// ---- painting ----------------------------------------------------------------------------

void TKVListView::RepaintArea(const QRect &ARect)
{
    FDragBackValid = false;
    if (ARect.isNull())
        update();
    else
        update(ARect);
}

void TKVListView::RepaintItem(const TViewItem *AItem)
{
    if (!AItem || !(AItem->FOnPage || AItem->FViewItemDragging))
        return;
    if (AItem->FViewItemDragging)
        update(AItem->FBounds);   // drawn above the kept background
    else
        RepaintArea(AItem->FBounds);
}

void TKVListView::RepaintButton(const TMiniButton *AButton)
{
    if (AButton && AButton->Visible())
        RepaintArea(AButton->BoundsRect());
}

QRect TKVListView::FocusRingRect(const TViewItem *AItem) const
{
    return AItem->FBounds;
}

QRect TKVListView::FocusRingRect(const TMiniButton *AButton) const
{
    // Around the button, clear of its own outline (the marked page button's is blue too).
    return AButton->BoundsRect().adjusted(-3, -3, 3, 3);
}

void TKVListView::RepaintFocusRing()
{
    if (FFocusOnBar) {
        if (const TMiniButton *button = focusedButton())
            RepaintArea(FocusRingRect(button));
    } else if (FFocusItem) {
        RepaintArea(FocusRingRect(FFocusItem));
    }
}

void TKVListView::PaintContent(QPainter &painter, const QRegion &dirty,
                               const TViewItem *skip) const
{
    const qreal dpr = devicePixelRatioF();
    auto drawTile = [&](const TViewItem *tile) {
        if (tile != skip && (tile->FOnPage || tile->FViewItemDragging)
            && dirty.intersects(tile->FBounds))
            painter.drawPixmap(tile->FBounds.topLeft(), tile->CachedLook(dpr));
    };
    for (const TViewItem *tile : std::as_const(FList)) {
        if (tile != FFrontItem)
            drawTile(tile);
    }
    if (FFrontItem)
        drawTile(FFrontItem);

    auto drawButton = [&](const TMiniButton *button) {
        if (!button->Visible() || !dirty.intersects(button->BoundsRect()))
            return;
        painter.save();
        painter.translate(button->BoundsRect().topLeft());
        button->Paint(painter);
        painter.restore();
    };
    drawButton(FEditButton);
    drawButton(FMoreButton);
    for (const TMiniButton *button : std::as_const(FPageButtons))
        drawButton(button);

    if (FFocusVisible && hasFocus() && FFocusOnBar) {
        const TMiniButton *button = focusedButton();
        if (button && button->Visible()) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(QColor(0x3B, 0xAC, 0xFB), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(FocusRingRect(button)).adjusted(1, 1, -1, -1), 3, 3);
            painter.restore();
        }
    } else if (FFocusVisible && hasFocus() && FFocusItem && FFocusItem != skip
        && (FFocusItem->FOnPage || FFocusItem->FViewItemDragging)) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(0x3B, 0xAC, 0xFB), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(FocusRingRect(FFocusItem)).adjusted(1, 1, -1, -1), 5, 5);
        painter.restore();
    }
}

void TKVListView::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    const TViewItem *dragged = FPressedItem && FPressedItem->FViewItemDragging ? FPressedItem
                                                                               : nullptr;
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
    if (!FDragBackValid || FDragBackground.size() != size() * dpr) {
        FDragBackground = QPixmap(size() * dpr);
        FDragBackground.setDevicePixelRatio(dpr);
        FDragBackground.fill(Qt::white);
        QPainter back(&FDragBackground);
        PaintContent(back, QRegion(rect()), dragged);
        FDragBackValid = true;
    }
    for (const QRect &r : e->region())
        painter.drawPixmap(r, FDragBackground, QRectF(QRectF(r).topLeft() * dpr,
                                                      QSizeF(r.size()) * dpr));
    painter.drawPixmap(dragged->FBounds.topLeft(), dragged->CachedLook(dpr));
}

// ---- hit tests and hover -----------------------------------------------------------------

TViewItem *TKVListView::itemAt(const QPoint &APoint) const
{
    auto shown = [](const TViewItem *tile) { return tile->FOnPage || tile->FViewItemDragging; };
    if (FFrontItem && shown(FFrontItem) && FFrontItem->FBounds.contains(APoint))
        return FFrontItem;
    for (TViewItem *tile : FList) {
        if (shown(tile) && tile->FBounds.contains(APoint))
            return tile;
    }
    return nullptr;
}

TMiniButton *TKVListView::ButtonAt(const QPoint &APoint) const
{
    if (FEditButton->BoundsRect().contains(APoint))
        return FEditButton;
    if (FMoreButton->Visible() && FMoreButton->BoundsRect().contains(APoint))
        return FMoreButton;
    for (TMiniButton *button : FPageButtons) {
        if (button->BoundsRect().contains(APoint))
            return button;
    }
    return nullptr;
}

void TKVListView::SetHoverItem(TViewItem *AItem)
{
    if (FHoverItem == AItem)
        return;
    if (FHoverItem) {
        FHoverItem->FViewItemInEnter = false;
        FHoverItem->FDBtnEllipseColor = FHoverItem->FDBtnEllipseLeaveColor;
        FHoverItem->Invalidate();
        unsetCursor();
    }
    FHoverItem = AItem;
    if (FHoverItem) {
        FHoverItem->FViewItemInEnter = true;
        FHoverItem->Invalidate();
        setCursor(Qt::PointingHandCursor);
    }
}

void TKVListView::SetHoverButton(TMiniButton *AButton)
{
    if (FHoverButton == AButton)
        return;
    if (FHoverButton)
        FHoverButton->SetMouseInside(false);
    FHoverButton = AButton;
    if (FHoverButton)
        FHoverButton->SetMouseInside(true);
}

void TKVListView::UpdateHover(const QPoint &APos)
{
    TMiniButton *button = ButtonAt(APos);
    TViewItem *tile = button ? nullptr : itemAt(APos);
    SetHoverButton(button);
    SetHoverItem(tile);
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
    if (!FPressedItem) {
        SetHoverItem(nullptr);
        SetHoverButton(nullptr);
    }
    QWidget::leaveEvent(e);
}

bool TKVListView::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const TViewItem *tile = itemAt(help->pos());
        if (tile && !tile->FHint.isEmpty())
            QToolTip::showText(help->globalPos(), tile->FHint, this, tile->FBounds);
        else
            QToolTip::hideText();
        return true;
    }
    if (e->type() == QEvent::FontChange) {
        for (TViewItem *tile : std::as_const(FList))
            tile->FCacheValid = false;
        RepaintArea(QRect());
    }
    return QWidget::event(e);
}

// ---- mouse -------------------------------------------------------------------------------

void TKVListView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (FFocusVisible) {
        FFocusVisible = false;
        RepaintFocusRing();
    }
    const QPoint pos = e->position().toPoint();
    if (TMiniButton *button = ButtonAt(pos)) {
        ButtonPressed(button);
        return;
    }
    TViewItem *tile = itemAt(pos);
    if (!tile)
        return;
    if (tile->FViewItemType == vitAdd)
        AddThroughAddTile();
    else
        ItemPressed(tile, pos, e->globalPosition().toPoint());
}

void TKVListView::ItemPressed(TViewItem *AItem, const QPoint &APos, const QPoint &AGlobalPos)
{
    FPressedItem = AItem;
    AItem->FMouseDownScreenPt = AGlobalPos;
    AItem->FMouseDownClientPt = APos - AItem->FBounds.topLeft();
    if (FEditingModel && AItem->DeleteButtonRect().contains(AItem->FMouseDownClientPt))
        return;
    AItem->FDrawMouseDown = true;
    FFrontItem = AItem;
    AItem->Invalidate();
}

void TKVListView::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    if (FPressedItem) {
        if (!(e->buttons() & Qt::LeftButton)) {
            // The release went elsewhere; settle the tile where it belongs.
            TViewItem *tile = FPressedItem;
            FPressedItem = nullptr;
            const bool wasDragging = tile->FViewItemDragging;
            tile->FDrawMouseDown = false;
            tile->FViewItemDragging = false;
            tile->Invalidate();
            if (wasDragging)
                Relayout();
        } else {
            if (FPressedItem->FDrawMouseDown && FEditingModel)
                DragMove(pos, e->globalPosition().toPoint());
            return;
        }
    }
    UpdateHover(pos);
}

void TKVListView::DragMove(const QPoint &APos, const QPoint &AGlobalPos)
{
    TViewItem *tile = FPressedItem;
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
        update(before.united(tile->FBounds));
    } else {
        update(before);
        update(tile->FBounds);
    }
    if (!beyond)
        return;

    int page = FCurPageIndex;
    if (tile->Left() < 0 && FCurPageIndex > 1)
        page = FCurPageIndex - 1;
    else if (tile->Left() + tile->Width() > width() && FCurPageIndex < PageCount())
        page = FCurPageIndex + 1;
    if (page == FCurPageIndex)
        return;

    FCurPageIndex = page;
    Relayout();
    tile->FMouseDownScreenPt = AGlobalPos;
    tile->MoveTo(APos.x() - tile->FMouseDownClientPt.x(), APos.y() - tile->FMouseDownClientPt.y());
}

void TKVListView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    if (TViewItem *tile = FPressedItem) {
        FPressedItem = nullptr;
        tile->FDrawMouseDown = false;
        tile->Invalidate();
        ItemReleased(tile, pos);
    }
    UpdateHover(pos);
}

void TKVListView::ItemReleased(TViewItem *AItem, const QPoint &APos)
{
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
    TViewItem *target = nullptr;
    for (TViewItem *tile : std::as_const(FList)) {
        if (tile != AItem && tile->FViewItemType == vitIcon && tile->FOnPage
            && tile->FBounds.contains(APos)) {
            target = tile;
            break;
        }
    }
    RepaintArea(AItem->FBounds);
    if (target) {
        FList.move(FList.indexOf(AItem), FList.indexOf(target));
        Renumber();
    }
    Relayout();
}

void TKVListView::DeleteItem(TViewItem *AItem)
{
    if (OnItemDelete)
        OnItemDelete(AItem);
    RemoveItem(AItem);
    Renumber();
    Relayout();
}

// ---- bar buttons, edit mode, adding ------------------------------------------------------

void TKVListView::ButtonPressed(TMiniButton *AButton)
{
    switch (AButton->MiniButtonType()) {
    case mbtEdit:
        SetEditing(!FEditingModel);
        break;
    case mbtMore:
        MoreButtonPressed();
        break;
    case mbtPageControl:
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
    for (TViewItem *tile : std::as_const(FList))
        tile->FCacheValid = false;
    TViewItem *addTile = NewItem(vitAdd, QStringLiteral("添加"));
    Relayout();
    addTile->setImageFile(FAddItemImg);
    RepaintArea(QRect());
}

void TKVListView::EndEditing()
{
    FEditingModel = false;
    FEditButton->SetCaption(QStringLiteral("编辑"));
    for (TViewItem *tile : std::as_const(FList)) {
        if (tile->FViewItemType == vitAdd) {
            RemoveItem(tile);
            break;
        }
    }
    for (TViewItem *tile : std::as_const(FList)) {
        tile->FCacheValid = false;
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
    if (FEditingModel)
        EndEditing();
    bool refresh = false;
    if (OnMoreButtonEvent)
        OnMoreButtonEvent(refresh);
    if (refresh)
        Relayout();
}

// ---- keyboard ----------------------------------------------------------------------------

void TKVListView::SetFocusItem(TViewItem *AItem)
{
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

QList<TMiniButton *> TKVListView::BarButtons() const
{
    QList<TMiniButton *> buttons{FEditButton};
    if (FMoreButton->Visible())
        buttons.append(FMoreButton);
    buttons.append(FPageButtons);
    return buttons;
}

TMiniButton *TKVListView::focusedButton() const
{
    if (!FFocusOnBar)
        return nullptr;
    switch (FFocusBarType) {
    case mbtMore:
        return FMoreButton->Visible() ? FMoreButton : FEditButton;
    case mbtPageControl:
        // The page may be gone since: the nearest one left.
        if (!FPageButtons.isEmpty())
            return FPageButtons.at(qBound(0, FFocusBarPage - 1, int(FPageButtons.size()) - 1));
        return FEditButton;
    case mbtEdit:
        break;
    }
    return FEditButton;
}

void TKVListView::SetFocusButton(TMiniButton *AButton)
{
    const bool moved = focusedButton() != AButton || !FFocusVisible;
    RepaintFocusRing();
    FFocusOnBar = true;
    FFocusBarType = AButton->MiniButtonType();
    FFocusBarPage = int(FPageButtons.indexOf(AButton)) + 1;
    FFocusVisible = true;
    RepaintFocusRing();
    if (moved)
        NotifyAccessibleFocus();
}

void TKVListView::MoveBarFocus(int ADelta)
{
    const QList<TMiniButton *> buttons = BarButtons();
    const int index = int(buttons.indexOf(focusedButton()));
    SetFocusButton(buttons.at(qBound(0, index + ADelta, int(buttons.size()) - 1)));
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
    case Qt::Key_PageUp:
        ShowPage(FCurPageIndex - 1);
        break;
    case Qt::Key_PageDown:
        ShowPage(FCurPageIndex + 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!e->isAutoRepeat()) {
            // A page button keeps the ring under its number, the buttons being made anew.
            ButtonPressed(focusedButton());
            FFocusVisible = true;
            RepaintFocusRing();
            NotifyAccessibleFocus();
        }
        break;
    case Qt::Key_Down:
    case Qt::Key_Delete:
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

void TKVListView::NotifyAccessibleFocus()
{
    if (!QAccessible::isActive() || !hasFocus())
        return;
    if (QAccessibleInterface *child = KVListViewAccessible::focusedPart(this)) {
        QAccessibleEvent event(child, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void TKVListView::NotifyAccessibleLayout()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void TKVListView::MoveFocus(int ADelta)
{
    if (FList.isEmpty())
        return;
    const int perPage = FColCount * FRowCount;
    int index;
    if (!FFocusItem || !FFocusItem->FOnPage) {
        index = qBound(0, (FCurPageIndex - 1) * perPage, count() - 1);
    } else {
        index = FFocusItem->FViewItemIndex + ADelta;
        if (index < 0 || index >= count())
            index = FFocusItem->FViewItemIndex;
    }
    const int page = index / perPage + 1;
    if (page != FCurPageIndex) {
        FCurPageIndex = page;
        Relayout();
    }
    SetFocusItem(FList[index]);
}

void TKVListView::ShowPage(int APage)
{
    if (APage < 1 || APage > PageCount() || APage == FCurPageIndex)
        return;
    const int perPage = FColCount * FRowCount;
    const int slot = (FFocusItem && FFocusItem->FOnPage)
                             ? FFocusItem->FViewItemIndex - (FCurPageIndex - 1) * perPage
                             : 0;
    FCurPageIndex = APage;
    Relayout();
    SetFocusItem(FList.value(qMin((APage - 1) * perPage + slot, count() - 1)));
}

void TKVListView::keyPressEvent(QKeyEvent *e)
{
    // A drag in progress owns the tiles until the button is released.
    if (FPressedItem) {
        e->accept();
        return;
    }
    if (FFocusOnBar) {
        BarKeyPress(e);
        return;
    }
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
        if (FFocusItem && FFocusItem->FOnPage && FFocusItem->FViewItemIndex + FColCount >= count())
            SetFocusButton(FEditButton);
        else
            MoveFocus(FColCount);
        break;
    case Qt::Key_Home:
        if (!FList.isEmpty()) {
            MoveFocus(0);
            MoveFocus(-FFocusItem->FViewItemIndex);
        }
        break;
    case Qt::Key_End:
        if (!FList.isEmpty()) {
            MoveFocus(0);
            MoveFocus(count() - 1 - FFocusItem->FViewItemIndex);
        }
        break;
    case Qt::Key_PageUp:
        ShowPage(FCurPageIndex - 1);
        break;
    case Qt::Key_PageDown:
        ShowPage(FCurPageIndex + 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (FFocusItem && FFocusItem->FOnPage) {
            if (FFocusItem->FViewItemType == vitAdd)
                AddThroughAddTile();
            else if (!FEditingModel && OnItemMouseDown)
                OnItemMouseDown(FFocusItem);
        }
        break;
    case Qt::Key_Delete:
        if (FEditingModel && FFocusItem && FFocusItem->FOnPage
            && FFocusItem->FViewItemType == vitIcon) {
            DeleteItem(FFocusItem);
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

void TKVListView::focusInEvent(QFocusEvent *e)
{
    // Coming by Tab the ring shows at once, on the tiles; by Backtab on the bar, the last stop.
    if (e->reason() == Qt::TabFocusReason && !FList.isEmpty())
        MoveFocus(0);
    else if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason)
        SetFocusButton(FEditButton);
    else
        RepaintFocusRing();
    QWidget::focusInEvent(e);
    // After Qt has announced the view itself, which it does once this returns.
    QMetaObject::invokeMethod(this, &TKVListView::NotifyAccessibleFocus, Qt::QueuedConnection);
}

void TKVListView::focusOutEvent(QFocusEvent *e)
{
    RepaintFocusRing();
    QWidget::focusOutEvent(e);
}
