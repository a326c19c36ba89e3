/*
 * Base widget for both tile views: it owns the tiles and the page buttons, pages the tiles into a
 * grid of FColCount x FRowCount, and routes mouse and keyboard input to hooks that subclasses
 * supply (ButtonPressed, TilePressed, PlaceBarButtons, NewPageButton, PageWhenUnmarked). Relayout
 * is the central pass: it rebuilds the page buttons, places the tiles, repaints and tells
 * accessibility clients the children changed. BeginUpdate and EndUpdate wrap batches of changes,
 * so AppendTile calls made inside one are laid out once. The hover, press, front and focus
 * pointers refer to tiles in FList and are cleared before those tiles are deleted or leave the
 * page.
 */
#include "catalogue/ui/TileGridView.h"

#include "catalogue/ui/TileGridAccessible.h"
#include "catalogue/ui/TileGridButton.h"
#include "catalogue/ui/TileGridItem.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kPageButtonSize = 20;
constexpr int kPageButtonMargin = 5;
}

TTileGridView::TTileGridView(QWidget *AOwner, int AItemWidth, int AItemHeight)
    : QWidget(AOwner), FViewItemWith(AItemWidth), FViewItemHeight(AItemHeight)
{
    // The widget promises to paint every pixel itself, so Qt does not clear the background first;
    // the white Window colour is the base for that painting.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Mouse tracking delivers moves without a pressed button, which hover highlighting needs.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(400, 450);
}

TTileGridView::~TTileGridView()
{
    qDeleteAll(FList);
    FList.clear();
    qDeleteAll(FPageButtons);
    FPageButtons.clear();
}

QFont TTileGridView::buttonFont() const
{
    QFont buttonFont = font();
    buttonFont.setPointSize(8);
    return buttonFont;
}

int TTileGridView::PageCount() const
{
    const int perPage = FColCount * FRowCount;
    const int n = count();
    // Ceiling division: 13 tiles at 6 per page give 2 + 1 = 3 pages; 12 tiles give exactly 2; no
    // tiles give 0.
    return n / perPage + (n % perPage != 0 ? 1 : 0);
}

void TTileGridView::AppendTile(TTileGridItem *AItem, const QString &ACaption)
{
    AItem->FCaption = ACaption;
    // New tiles are parked off-screen at (-100,-100) until the next Relayout places them.
    AItem->SetBounds(QRect(-100, -100, FViewItemWith, FViewItemHeight));
    AItem->FViewItemIndex = count();
    FList.append(AItem);
}

void TTileGridView::Clear()
{
    // The list is emptied and every tile pointer cleared before any tile is deleted, so nothing is
    // left pointing at freed tiles.
    const QList<TTileGridItem *> tiles = FList;
    FList.clear();
    FPressedItem = FFrontItem = FHoverItem = FFocusItem = nullptr;
    unsetCursor();
    qDeleteAll(tiles);
    RepaintArea(QRect());
}

void TTileGridView::BeginUpdate()
{
    ++FLockUpdateCount;
}

void TTileGridView::EndUpdate()
{
    // An EndUpdate too many must not hold (or half hold) every later layout.
    FLockUpdateCount = qMax(0, FLockUpdateCount - 1);
    Relayout();
}

// ---- layout ------------------------------------------------------------------------------

void TTileGridView::Relayout()
{
    if (FLockUpdateCount > 0)
        return;
    PlaceBarButtons();

    // The page buttons are deleted just below, so a hover pointer to one of them must be dropped
    // first.
    if (FHoverButton && FPageButtons.contains(FHoverButton))
        FHoverButton = nullptr;
    qDeleteAll(FPageButtons);
    FPageButtons.clear();

    const int pages = PageCount();
    // Page buttons sit in a row measured up from the bottom edge, 10 pixels inside the page
    // control's height.
    const int top = height() - FPageControlHeigth + 10;
    int slot = PageButtonsLeft(pages);
    bool marked = false;
    FPageButtons.reserve(pages);
    for (int page = 1; page <= pages; ++page) {
        TTileGridButton *button = NewPageButton(
            QRect(slot + kPageButtonMargin, top, kPageButtonSize, kPageButtonSize),
            QString::number(page), page == FCurPageIndex);
        marked = marked || page == FCurPageIndex;
        FPageButtons.append(button);
        // Each button starts 5 pixels after the slot and the next slot starts 5 pixels after its
        // right edge, so with a slot of 100 the buttons sit at x 105 and 135, 10 pixels apart.
        slot = button->Left() + button->Width() + kPageButtonMargin;
    }
    // The current page is no longer in range (for example it was 3 and only 2 pages remain), so
    // PageWhenUnmarked picks another; it must return 1 to pages when there are pages, since it
    // indexes the list.
    if (!marked) {
        FCurPageIndex = PageWhenUnmarked(pages);
        if (pages > 0)
            FPageButtons.at(FCurPageIndex - 1)->SetSelectItem(true);
    }

    PlaceItems();
    LaidOut();
    RepaintArea(QRect());
    // ObjectReorder tells accessibility clients to read the children again, as the parts may have
    // changed.
    NotifyAccessibleLayout();
}

void TTileGridView::PlaceItems()
{
    const int perPage = FColCount * FRowCount;
    const int d = FCRDistance;
    for (int i = 0; i < FList.size(); ++i) {
        TTileGridItem *tile = FList[i];
        tile->FViewItemIndex = i;
        // With 6 per page, page 2 holds indices 6 to 11.
        const bool onPage = (FCurPageIndex - 1) * perPage <= i && i <= FCurPageIndex * perPage - 1;
        QRect bounds(-100, -100, FViewItemWith, FViewItemHeight);
        if (onPage) {
            const int a = i - (FCurPageIndex - 1) * perPage;
            // Row-major grid with gap d before each cell: with 3 columns, 80-pixel tiles and d =
            // 10, slot a = 4 lands in column 1 at x = 10 + 90 = 100.
            bounds.moveTo(d + (a % FColCount) * (d + FViewItemWith),
                          d + (a / FColCount) * (d + FViewItemHeight));
        }
        tile->SetBounds(bounds);
        tile->FOnPage = onPage;
        // A hovered tile that leaves the page loses its hover state and the pointing cursor.
        if (!onPage && FHoverItem == tile)
            SetHoverItem(nullptr);
    }
}

// ---- painting ----------------------------------------------------------------------------

void TTileGridView::RepaintArea(const QRect &ARect)
{
    if (ARect.isNull())
        update();
    else
        update(ARect);
}

void TTileGridView::RepaintItem(const TTileGridItem *AItem)
{
    // Off-page tiles are parked outside the widget, so there is nothing to repaint for them.
    if (AItem && AItem->FOnPage)
        update(AItem->FBounds);
}

void TTileGridView::RepaintButton(const TTileGridButton *AButton)
{
    if (AButton && AButton->Visible())
        RepaintArea(AButton->BoundsRect());
}

QRect TTileGridView::FocusRingRect() const
{
    // Around a button, clear of its own outline (the marked page button's is blue too).
    if (const TTileGridButton *button = RingButton())
        return button->BoundsRect().adjusted(-3, -3, 3, 3);
    if (const TTileGridItem *tile = RingTile(); tile && tile->Shown())
        return tile->FBounds;
    return {};
}

void TTileGridView::RepaintFocusRing()
{
    const QRect ring = FocusRingRect();
    if (!ring.isEmpty())
        RepaintArea(ring);
}

void TTileGridView::DrawFocusRing(QPainter &painter, const QRect &ARing, qreal ARadius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(0x3B, 0xAC, 0xFB), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2-pixel pen is inset by 1 so the whole stroke lies inside ARing.
    painter.drawRoundedRect(QRectF(ARing).adjusted(1, 1, -1, -1), ARadius, ARadius);
    painter.restore();
}

// ---- hit tests, hover, tool tips ---------------------------------------------------------

TTileGridItem *TTileGridView::TileAt(const QPoint &APoint) const
{
    // The front tile is tried first because it is drawn above the others and may overlap them.
    if (FFrontItem && FFrontItem->Shown() && FFrontItem->FBounds.contains(APoint))
        return FFrontItem;
    for (TTileGridItem *tile : FList) {
        if (tile->Shown() && tile->FBounds.contains(APoint))
            return tile;
    }
    return nullptr;
}

TTileGridButton *TTileGridView::ButtonAt(const QPoint &APoint) const
{
    for (TTileGridButton *button : BarButtons()) {
        if (button->BoundsRect().contains(APoint))
            return button;
    }
    return nullptr;
}

void TTileGridView::SetHoverItem(TTileGridItem *AItem)
{
    if (FHoverItem == AItem)
        return;
    if (FHoverItem) {
        FHoverItem->SetMouseInside(false);
        unsetCursor();
    }
    FHoverItem = AItem;
    if (FHoverItem) {
        FHoverItem->SetMouseInside(true);
        setCursor(Qt::PointingHandCursor);
    }
}

void TTileGridView::SetHoverButton(TTileGridButton *AButton)
{
    if (FHoverButton == AButton)
        return;
    if (FHoverButton)
        FHoverButton->SetMouseInside(false);
    FHoverButton = AButton;
    if (FHoverButton)
        FHoverButton->SetMouseInside(true);
}

void TTileGridView::UpdateHover(const QPoint &APos)
{
    TTileGridButton *button = ButtonAt(APos);
    SetHoverButton(button);
    // A button wins over a tile, so at most one of the two is lit at a time.
    SetHoverItem(button ? nullptr : TileAt(APos));
}

void TTileGridView::mouseMoveEvent(QMouseEvent *e)
{
    UpdateHover(e->position().toPoint());
}

void TTileGridView::leaveEvent(QEvent *e)
{
    SetHoverItem(nullptr);
    SetHoverButton(nullptr);
    QWidget::leaveEvent(e);
}

void TTileGridView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // A mouse click hides the keyboard ring; the old ring area is repainted to erase it.
    if (FFocusVisible) {
        FFocusVisible = false;
        RepaintFocusRing();
    }
    const QPoint pos = e->position().toPoint();
    if (TTileGridButton *button = ButtonAt(pos)) {
        ButtonPressed(button);
        return;
    }
    if (TTileGridItem *tile = TileAt(pos))
        TilePressed(tile, pos, e->globalPosition().toPoint());
}

bool TTileGridView::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const TTileGridItem *tile = TileAt(help->pos());
        // The tile's bounds are passed as the tooltip area, so the tip closes once the mouse
        // leaves the tile.
        if (tile && !tile->FHint.isEmpty())
            QToolTip::showText(help->globalPos(), tile->FHint, this, tile->FBounds);
        else
            QToolTip::hideText();
        // The event is consumed in every case, so the widget's default tooltip handling never
        // runs.
        return true;
    }
    return QWidget::event(e);
}

// ---- keyboard ring -----------------------------------------------------------------------

void TTileGridView::MoveFocus(int ADelta)
{
    if (FList.isEmpty())
        return;
    const int perPage = FColCount * FRowCount;
    const TTileGridItem *from = FocusMovesFrom();
    int index;
    // With no focused tile, or one off the current page, focus goes to the first tile of the
    // current page, bounded by the last tile.
    if (!from || !from->FOnPage) {
        index = qBound(0, (FCurPageIndex - 1) * perPage, count() - 1);
    } else {
        index = from->FViewItemIndex + ADelta;
        // A step past either end of the list keeps the focus where it is.
        if (index < 0 || index >= count())
            index = from->FViewItemIndex;
    }
    const int page = index / perPage + 1;
    // Crossing a page edge (index 5 to 6 at 6 per page moves to page 2) lays out the new page
    // before the tile is focused.
    if (page != FCurPageIndex) {
        FCurPageIndex = page;
        Relayout();
    }
    FocusTile(FList[index]);
}

void TTileGridView::focusInEvent(QFocusEvent *e)
{
    RepaintFocusRing();
    QWidget::focusInEvent(e);
    // After Qt has announced the view itself, which it does once this returns.
    QMetaObject::invokeMethod(this, &TTileGridView::NotifyAccessibleFocus, Qt::QueuedConnection);
}

void TTileGridView::focusOutEvent(QFocusEvent *e)
{
    RepaintFocusRing();
    QWidget::focusOutEvent(e);
}

void TTileGridView::NotifyAccessibleFocus()
{
    // The call arrives later from the event loop, so focus is checked again: it may have left in
    // between.
    if (!QAccessible::isActive() || !hasFocus())
        return;
    if (QAccessibleInterface *child = TileGridAccessible::focusedPart(this)) {
        QAccessibleEvent event(child, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void TTileGridView::NotifyAccessibleLayout()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}
