/*
 * A paged grid of download tiles built on TTileGridView. It creates TAddViewItem tiles and
 * TAddMiniButton page buttons, paints them, and turns mouse and keyboard input into two actions.
 * PressItem moves a normal or failed tile to downloading and calls OnItemMouseDown; CancelItem
 * moves a downloading tile back to normal and calls OnItemDelete. Focus is on a tile when
 * FFocusPage is 0, otherwise on the button with that 1-based page number. Each focus change
 * repaints the old and new ring and informs assistive technology.
 */
#include "online/ui/KVAddListView.h"

#include "online/ui/AddMiniButton.h"
#include "online/ui/AddViewItem.h"
#include "online/ui/KVAddListViewAccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TKVAddListView::TKVAddListView(QWidget *AOwner)
    : TTileGridView(AOwner, 87, 85)
{
    KVAddListViewAccessible::install();
}

TKVAddListView::~TKVAddListView() = default;

TAddViewItem *TKVAddListView::item(int index) const
{
    // value() gives null for an index out of range instead of failing.
    return static_cast<TAddViewItem *>(FList.value(index));
}

QList<TAddViewItem *> TKVAddListView::items() const
{
    return PartsAs<TAddViewItem>(FList);
}

QList<TAddMiniButton *> TKVAddListView::pageButtons() const
{
    return PartsAs<TAddMiniButton>(FPageButtons);
}

TAddViewItem *TKVAddListView::itemAt(const QPoint &APoint) const
{
    return static_cast<TAddViewItem *>(TileAt(APoint));
}

// ---- tiles and layout --------------------------------------------------------------------

TAddViewItem *TKVAddListView::AddItem(const QString &ACaption, TConfigViteItem *AObject)
{
    auto *tile = new TAddViewItem(this);
    AppendTile(tile, ACaption);
    tile->FDataObject = AObject;
    // Every add lays out the whole grid again.
    Relayout();
    return tile;
}

int TKVAddListView::PageButtonsLeft(int APages) const
{
    // The row is centred on the view.
    return (width() - 30 - 30 * APages) / 2;
}

TTileGridButton *TKVAddListView::NewPageButton(const QRect &ABounds, const QString &ACaption,
                                               bool ASelectItem)
{
    return new TAddMiniButton(this, ABounds, ACaption, ASelectItem);
}

void TKVAddListView::LaidOut()
{
    // After a layout with fewer pages, focus on a button that is gone moves to the last button.
    // With no buttons left, FFocusPage becomes 0, which means focus on the tiles.
    if (FFocusPage > FPageButtons.size())
        FFocusPage = int(FPageButtons.size());
}

// ---- painting ----------------------------------------------------------------------------

void TKVAddListView::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    painter.fillRect(e->rect(), Qt::white);
    for (const TTileGridItem *tile : std::as_const(FList)) {
        // Only tiles on the current page that touch the dirty region are drawn, each in its own
        // coordinates after the translate.
        if (!tile->OnPage() || !e->region().intersects(tile->BoundsRect()))
            continue;
        painter.save();
        painter.translate(tile->BoundsRect().topLeft());
        static_cast<const TAddViewItem *>(tile)->Paint(painter);
        painter.restore();
    }
    // Page buttons are always drawn, without a region check.
    for (const TTileGridButton *button : std::as_const(FPageButtons)) {
        painter.save();
        painter.translate(button->BoundsRect().topLeft());
        button->Paint(painter);
        painter.restore();
    }
    const QRect ring = FocusRingRect();
    // The ring shows only after a keyboard focus was set and while the view holds focus.
    if (FFocusVisible && hasFocus() && !ring.isEmpty())
        DrawFocusRing(painter, ring, 4);
}

// ---- mouse -------------------------------------------------------------------------------

void TKVAddListView::ButtonPressed(TTileGridButton *AButton)
{
    // indexOf is zero-based and pages are 1-based. A button not in the list gives page 0, which
    // ShowPage ignores.
    ShowPage(int(FPageButtons.indexOf(AButton)) + 1);
}

void TKVAddListView::TilePressed(TTileGridItem *AItem, const QPoint &APos,
                                 const QPoint &AGlobalPos)
{
    auto *tile = static_cast<TAddViewItem *>(AItem);
    // A press only records the tile and the point; the action happens on release.
    FPressedItem = tile;
    tile->FMouseDownScreenPt = AGlobalPos;
    tile->FMouseDownClientPt = APos - tile->FBounds.topLeft();
    tile->FDrawMouseDown = true;
}

void TKVAddListView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    auto *tile = static_cast<TAddViewItem *>(FPressedItem);
    // Cleared before anything else, so each press leads to at most one action.
    FPressedItem = nullptr;
    if (!tile || !tile->FDrawMouseDown)
        return;
    tile->FDrawMouseDown = false;
    // The release point in tile coordinates; only the cancel button check uses it.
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

// ---- actions -----------------------------------------------------------------------------

void TKVAddListView::PressItem(TAddViewItem *AItem)
{
    // Also reached from the keyboard. A tile not in this view's list is ignored.
    if (!AItem || !FList.contains(AItem))
        return;
    if (AItem->FAddViewItemType != avitNormal && AItem->FAddViewItemType != avitDownloadeFailed)
        return;
    // Progress is reset without a repaint because the state change just after always repaints.
    AItem->FProgress = 0;
    AItem->SetAddViewItemType(avitDownloading);
    if (OnItemMouseDown)
        OnItemMouseDown(AItem);
}

void TKVAddListView::CancelItem(TAddViewItem *AItem)
{
    if (!AItem || !FList.contains(AItem) || AItem->FAddViewItemType != avitDownloading)
        return;
    // The state goes back to normal before OnItemDelete runs, and the progress value is kept.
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

TAddViewItem *TKVAddListView::focusedItem() const
{
    // While a button holds focus no tile does, even if FFocusItem still points at one.
    return FFocusPage > 0 ? nullptr : static_cast<TAddViewItem *>(FFocusItem);
}

TAddMiniButton *TKVAddListView::focusedButton() const
{
    // value() gives null when FFocusPage exceeds the number of buttons.
    return FFocusPage > 0 ? static_cast<TAddMiniButton *>(FPageButtons.value(FFocusPage - 1))
                          : nullptr;
}

TTileGridItem *TKVAddListView::RingTile() const
{
    return focusedItem();
}

TTileGridButton *TKVAddListView::RingButton() const
{
    return focusedButton();
}

void TKVAddListView::FocusBarButton(TTileGridButton *AButton)
{
    SetFocusPage(int(FPageButtons.indexOf(AButton)) + 1);
}

void TKVAddListView::SetFocusItem(TTileGridItem *AItem)
{
    // Repainting before and after the change clears the old ring and draws the new one.
    RepaintFocusRing();
    FFocusPage = 0;
    FFocusItem = AItem;
    FFocusVisible = true;
    RepaintFocusRing();
    NotifyAccessibleFocus();
}

void TKVAddListView::SetFocusPage(int APage)
{
    // Out-of-range pages are ignored, so Left on the first button and Right on the last do
    // nothing.
    if (APage < 1 || APage > FPageButtons.size())
        return;
    RepaintFocusRing();
    FFocusPage = APage;
    FFocusVisible = true;
    RepaintFocusRing();
    NotifyAccessibleFocus();
}

void TKVAddListView::keyPressEvent(QKeyEvent *e)
{
    const bool onButtons = FFocusPage > 0;
    TAddViewItem *focused = focusedItem();
    // Tile actions need a focused tile that is also on the current page.
    const bool shown = focused && focused->OnPage();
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
        // From the last row of the page on to its page button.
        if (shown
            && focused->ViewItemIndex() + FColCount
                >= qMin(count(), FCurPageIndex * FColCount * FRowCount)
            && !FPageButtons.isEmpty())
            SetFocusPage(FCurPageIndex);
        else if (!onButtons)
            MoveFocus(FColCount);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // From a tile, focus moves to the new page's first tile; for example, page 3 with 4 × 3
        // tiles gives FList index 24. On the buttons, focus stays on the same button.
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
        // A held key does not repeat the action.
        if (e->isAutoRepeat())
            break;
        if (onButtons) {
            const int page = FFocusPage;
            ShowPage(page);
            SetFocusPage(page);
        } else if (shown) {
            PressItem(focused);
        }
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // The cancel button of a downloading tile.
        if (shown)
            CancelItem(focused);
        break;
    default:
        // Other keys go to QWidget and return unaccepted.
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

void TKVAddListView::focusInEvent(QFocusEvent *e)
{
    // Only Tab and Backtab place focus on a tile, or on the current page's button when there are
    // no tiles; other focus reasons leave it where it was.
    const bool byTab
        = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    if (byTab && !FList.isEmpty())
        MoveFocus(0);
    else if (byTab)
        SetFocusPage(FCurPageIndex);
    TTileGridView::focusInEvent(e);
}

void TKVAddListView::NotifyAccessibleState(const TAddViewItem *AItem)
{
    // Sent only while accessibility is active and only for tiles on the current page. A
    // description change and a busy state change are both sent for each state change.
    if (!QAccessible::isActive() || !AItem || !AItem->OnPage())
        return;
    if (QAccessibleInterface *part = TileGridAccessible::tilePart(this, AItem)) {
        QAccessibleEvent nameChange(part, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&nameChange);
        QAccessible::State changed;
        changed.busy = true;
        QAccessibleStateChangeEvent stateChange(part, changed);
        QAccessible::updateAccessibility(&stateChange);
    }
}
