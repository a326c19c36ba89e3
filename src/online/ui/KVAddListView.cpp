#include "online/ui/KVAddListView.h"

#include "online/ui/AddMiniButton.h"
#include "online/ui/AddViewItem.h"
#include "online/ui/KVAddListViewAccessible.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

TKVAddListView::TKVAddListView(QWidget *AOwner)
    : QWidget(AOwner)
{
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(400, 450);
    KVAddListViewAccessible::install();
}

TKVAddListView::~TKVAddListView()
{
    qDeleteAll(FList);
    qDeleteAll(FPageButtons);
}

QFont TKVAddListView::buttonFont() const
{
    QFont f = font();
    f.setPointSize(8);
    return f;
}

int TKVAddListView::PageCount() const
{
    const int perPage = FColCount * FRowCount;
    return (count() + perPage - 1) / perPage;
}

// ---- tiles -------------------------------------------------------------------------------

TAddViewItem *TKVAddListView::AddItem(const QString &ACaption, TConfigViteItem *AObject)
{
    auto *tile = new TAddViewItem(this);
    tile->FCaption = ACaption;
    tile->FBounds = QRect(-100, -100, FViewItemWith, FViewItemHeight);
    tile->FViewItemIndex = count();
    tile->FDataObject = AObject;
    FList.append(tile);
    Relayout();
    return tile;
}

void TKVAddListView::Clear()
{
    const QList<TAddViewItem *> tiles = FList;
    FList.clear();
    FPressedItem = FHoverItem = FFocusItem = nullptr;
    unsetCursor();
    qDeleteAll(tiles);
    update();
}

void TKVAddListView::BeginUpdate()
{
    ++FLockUpdateCount;
}

void TKVAddListView::EndUpdate()
{
    --FLockUpdateCount;
    Relayout();
}

void TKVAddListView::Relayout()
{
    if (FLockUpdateCount != 0)
        return;
    const int pages = PageCount();
    if (FHoverButton) {
        FHoverButton = nullptr;
    }
    qDeleteAll(FPageButtons);
    FPageButtons.clear();
    const int top = height() - FPageControlHeigth + 10;
    const int start = (width() - 30 - 30 * pages) / 2;
    bool selected = false;
    for (int k = 0; k < pages; ++k) {
        const bool mine = k + 1 == FCurPageIndex;
        FPageButtons.append(new TAddMiniButton(this, QRect(start + 5 + 30 * k, top, 20, 20),
                                               QString::number(k + 1), mine));
        selected = selected || mine;
    }
    if (!selected) {
        FCurPageIndex = pages;
        if (pages > 0)
            FPageButtons.last()->SetSelectItem(true);
    }

    const int perPage = FColCount * FRowCount;
    const int d = FCRDistance;
    for (int i = 0; i < FList.size(); ++i) {
        TAddViewItem *tile = FList.at(i);
        tile->FViewItemIndex = i;
        const bool onPage = (FCurPageIndex - 1) * perPage <= i && i <= FCurPageIndex * perPage - 1;
        tile->FOnPage = onPage;
        QRect bounds(-100, -100, FViewItemWith, FViewItemHeight);
        if (onPage) {
            const int j = i - (FCurPageIndex - 1) * perPage;
            bounds.moveTo(d + (j % FColCount) * (d + FViewItemWith),
                          d + (j / FColCount) * (d + FViewItemHeight));
        } else if (tile == FHoverItem) {
            SetHoverItem(nullptr);
        }
        tile->FBounds = bounds;
    }
    if (FFocusPage > pages)
        FFocusPage = pages;
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

void TKVAddListView::RepaintItem(const TAddViewItem *AItem)
{
    if (AItem && AItem->FOnPage)
        update(AItem->FBounds);
}

void TKVAddListView::RepaintButton(const TAddMiniButton *AButton)
{
    if (AButton)
        update(AButton->BoundsRect());
}

// ---- painting ----------------------------------------------------------------------------

QRect TKVAddListView::FocusRingRect() const
{
    if (const TAddMiniButton *button = focusedButton())
        return button->BoundsRect().adjusted(-3, -3, 3, 3);
    if (FFocusItem && FFocusItem->FOnPage)
        return FFocusItem->FBounds;
    return {};
}

void TKVAddListView::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    painter.fillRect(e->rect(), Qt::white);
    for (const TAddViewItem *tile : std::as_const(FList)) {
        if (!tile->FOnPage || !e->region().intersects(tile->FBounds))
            continue;
        painter.save();
        painter.translate(tile->FBounds.topLeft());
        tile->Paint(painter);
        painter.restore();
    }
    for (const TAddMiniButton *button : std::as_const(FPageButtons)) {
        painter.save();
        painter.translate(button->BoundsRect().topLeft());
        button->Paint(painter);
        painter.restore();
    }
    const QRect ring = FocusRingRect();
    if (FFocusVisible && hasFocus() && !ring.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(59, 171, 251), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(ring).adjusted(1, 1, -1, -1), 4, 4);
    }
}

// ---- mouse -------------------------------------------------------------------------------

TAddViewItem *TKVAddListView::itemAt(const QPoint &APoint) const
{
    for (TAddViewItem *tile : FList) {
        if (tile->FOnPage && tile->FBounds.contains(APoint))
            return tile;
    }
    return nullptr;
}

TAddMiniButton *TKVAddListView::ButtonAt(const QPoint &APoint) const
{
    for (TAddMiniButton *button : FPageButtons) {
        if (button->BoundsRect().contains(APoint))
            return button;
    }
    return nullptr;
}

void TKVAddListView::SetHoverItem(TAddViewItem *AItem)
{
    if (FHoverItem == AItem)
        return;
    if (FHoverItem) {
        FHoverItem->FViewItemInEnter = false;
        RepaintItem(FHoverItem);
        unsetCursor();
    }
    FHoverItem = AItem;
    if (FHoverItem) {
        FHoverItem->FViewItemInEnter = true;
        RepaintItem(FHoverItem);
        setCursor(Qt::PointingHandCursor);
    }
}

void TKVAddListView::SetHoverButton(TAddMiniButton *AButton)
{
    if (FHoverButton == AButton)
        return;
    if (FHoverButton)
        FHoverButton->SetMouseInside(false);
    FHoverButton = AButton;
    if (FHoverButton)
        FHoverButton->SetMouseInside(true);
}

void TKVAddListView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (FFocusVisible) {
        FFocusVisible = false;
        update(FocusRingRect());
    }
    const QPoint pos = e->position().toPoint();
    if (TAddMiniButton *button = ButtonAt(pos)) {
        ShowPage(int(FPageButtons.indexOf(button)) + 1);
        return;
    }
    if (TAddViewItem *tile = itemAt(pos)) {
        FPressedItem = tile;
        tile->FMouseDownScreenPt = e->globalPosition().toPoint();
        tile->FMouseDownClientPt = pos - tile->FBounds.topLeft();
        tile->FDrawMouseDown = true;
    }
}

void TKVAddListView::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    TAddMiniButton *button = ButtonAt(pos);
    SetHoverButton(button);
    SetHoverItem(button ? nullptr : itemAt(pos));
}

void TKVAddListView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    TAddViewItem *tile = FPressedItem;
    FPressedItem = nullptr;
    if (!tile || !tile->FDrawMouseDown)
        return;
    tile->FDrawMouseDown = false;
    const QPoint at = e->position().toPoint() - tile->FBounds.topLeft();
    switch (tile->FAddViewItemType) {
    case avitNormal:
    case avitDownloadeFailed:
        // Where the button comes up does not matter here.
        PressItem(tile);
        break;
    case avitDownloading:
        if (tile->CancelButtonRect().contains(at))
            CancelItem(tile);
        break;
    case avitDownloaded:
        break;
    }
}

void TKVAddListView::leaveEvent(QEvent *e)
{
    SetHoverItem(nullptr);
    SetHoverButton(nullptr);
    QWidget::leaveEvent(e);
}

bool TKVAddListView::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const TAddViewItem *tile = itemAt(help->pos());
        if (tile && !tile->FHint.isEmpty())
            QToolTip::showText(help->globalPos(), tile->FHint, this, tile->FBounds);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

// ---- actions -----------------------------------------------------------------------------

void TKVAddListView::PressItem(TAddViewItem *AItem)
{
    if (!AItem || !FList.contains(AItem))
        return;
    if (AItem->FAddViewItemType != avitNormal && AItem->FAddViewItemType != avitDownloadeFailed)
        return;
    AItem->FProgress = 0;
    AItem->SetAddViewItemType(avitDownloading);
    if (OnItemMouseDown)
        OnItemMouseDown(AItem);
}

void TKVAddListView::CancelItem(TAddViewItem *AItem)
{
    if (!AItem || !FList.contains(AItem) || AItem->FAddViewItemType != avitDownloading)
        return;
    AItem->SetAddViewItemType(avitNormal);
    if (OnItemDelete)
        OnItemDelete(AItem);
}

void TKVAddListView::ShowPage(int APage)
{
    if (APage < 1 || APage > PageCount())
        return;
    FCurPageIndex = APage;
    Relayout();
}

// ---- keyboard ----------------------------------------------------------------------------

TAddMiniButton *TKVAddListView::focusedButton() const
{
    return FFocusPage > 0 ? FPageButtons.value(FFocusPage - 1) : nullptr;
}

void TKVAddListView::SetFocusItem(TAddViewItem *AItem)
{
    update(FocusRingRect());
    FFocusPage = 0;
    FFocusItem = AItem;
    FFocusVisible = true;
    update(FocusRingRect());
    NotifyAccessibleFocus();
}

void TKVAddListView::SetFocusPage(int APage)
{
    if (APage < 1 || APage > FPageButtons.size())
        return;
    update(FocusRingRect());
    FFocusPage = APage;
    FFocusVisible = true;
    update(FocusRingRect());
    NotifyAccessibleFocus();
}

void TKVAddListView::MoveFocus(int ADelta)
{
    if (FList.isEmpty())
        return;
    const int perPage = FColCount * FRowCount;
    int index = qBound(0, (FCurPageIndex - 1) * perPage, count() - 1);
    if (FFocusItem && FFocusItem->FOnPage && FFocusPage == 0) {
        index = FFocusItem->FViewItemIndex + ADelta;
        if (index < 0 || index >= count())
            index = FFocusItem->FViewItemIndex;
    }
    const int page = index / perPage + 1;
    if (page != FCurPageIndex)
        ShowPage(page);
    SetFocusItem(FList.at(index));
}

void TKVAddListView::keyPressEvent(QKeyEvent *e)
{
    const bool onButtons = FFocusPage > 0;
    switch (e->key()) {
    case Qt::Key_Left:
        if (onButtons)
            SetFocusPage(FFocusPage - 1);
        else
            MoveFocus(-1);
        break;
    case Qt::Key_Right:
        if (onButtons)
            SetFocusPage(FFocusPage + 1);
        else
            MoveFocus(1);
        break;
    case Qt::Key_Up:
        if (onButtons)
            MoveFocus(0);
        else
            MoveFocus(-FColCount);
        break;
    case Qt::Key_Down:
        if (!onButtons && FFocusItem && FFocusItem->FOnPage
            && FFocusItem->FViewItemIndex + FColCount
                >= qMin(count(), FCurPageIndex * FColCount * FRowCount)
            && !FPageButtons.isEmpty())
            SetFocusPage(FCurPageIndex);
        else if (!onButtons)
            MoveFocus(FColCount);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int page = FCurPageIndex + (e->key() == Qt::Key_PageUp ? -1 : 1);
        if (page >= 1 && page <= PageCount()) {
            ShowPage(page);
            if (!onButtons)
                SetFocusItem(FList.at((page - 1) * FColCount * FRowCount));
        }
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (e->isAutoRepeat())
            break;
        if (onButtons) {
            const int page = FFocusPage;
            ShowPage(page);
            SetFocusPage(page);
        } else if (FFocusItem && FFocusItem->FOnPage) {
            PressItem(FFocusItem);
        }
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // The cancel button of a downloading tile.
        if (!onButtons && FFocusItem && FFocusItem->FOnPage)
            CancelItem(FFocusItem);
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

void TKVAddListView::focusInEvent(QFocusEvent *e)
{
    if ((e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason)
        && !FList.isEmpty())
        MoveFocus(0);
    else if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason)
        SetFocusPage(FCurPageIndex);
    update(FocusRingRect());
    QWidget::focusInEvent(e);
    QMetaObject::invokeMethod(this, &TKVAddListView::NotifyAccessibleFocus, Qt::QueuedConnection);
}

void TKVAddListView::focusOutEvent(QFocusEvent *e)
{
    update(FocusRingRect());
    QWidget::focusOutEvent(e);
}

void TKVAddListView::NotifyAccessibleFocus()
{
    if (!QAccessible::isActive() || !hasFocus())
        return;
    if (QAccessibleInterface *child = KVAddListViewAccessible::focusedPart(this)) {
        QAccessibleEvent event(child, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void TKVAddListView::NotifyAccessibleState(const TAddViewItem *AItem)
{
    if (!QAccessible::isActive() || !AItem || !AItem->FOnPage)
        return;
    if (QAccessibleInterface *part = KVAddListViewAccessible::tilePart(this, AItem)) {
        QAccessibleEvent nameChange(part, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&nameChange);
        QAccessible::State changed;
        changed.busy = true;
        QAccessibleStateChangeEvent stateChange(part, changed);
        QAccessible::updateAccessibility(&stateChange);
    }
}
