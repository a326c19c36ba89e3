#pragma once

#include <QList>
#include <QWidget>

class QPainter;
class TTileGridButton;
class TTileGridItem;

// What both tile views share: pages of ColCount x RowCount tiles above a row of page buttons
// (algorithm of the pages, the tile places and the page buttons' row), hover and hit tests,
// tool tips, the keyboard focus ring, moving the ring over the tiles, and the notifications to
// assistive technology. The catalogue view and the download view add what is theirs: the bar's
// other buttons, edit mode and dragging, or the download states.
class TTileGridView : public QWidget
{
    Q_OBJECT
public:
    ~TTileGridView() override;

    // Plain settings (at least 1); the owner lays the view out afterwards.
    int ColCount() const { return FColCount; }
    void SetColCount(int AValue) { FColCount = qMax(1, AValue); }
    int RowCount() const { return FRowCount; }
    void SetRowCount(int AValue) { FRowCount = qMax(1, AValue); }
    int ViewItemWith() const { return FViewItemWith; }
    void SetViewItemWith(int AValue) { FViewItemWith = qMax(1, AValue); }
    int ViewItemHeight() const { return FViewItemHeight; }
    void SetViewItemHeight(int AValue) { FViewItemHeight = qMax(1, AValue); }

    // Destroys every tile; does not lay out.
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    // Rebuilds the page buttons and places the tiles of the current page (nothing while
    // updates are held).
    void Relayout();

    int CurPageIndex() const { return FCurPageIndex; }
    int PageCount() const;
    int CRDistance() const { return FCRDistance; }
    int PageControlHeight() const { return FPageControlHeigth; }
    int count() const { return int(FList.size()); }

    // Fonts of tile captions and of the small buttons.
    QFont itemFont() const { return font(); }
    QFont buttonFont() const;

    // Repaint the area of one tile or button (used by them when their look changes).
    virtual void RepaintItem(const TTileGridItem *AItem);
    void RepaintButton(const TTileGridButton *AButton);
    virtual void RepaintArea(const QRect &ARect);

    QSize sizeHint() const override { return {400, 450}; }

protected:
    TTileGridView(QWidget *AOwner, int AItemWidth, int AItemHeight);

    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

    // ---- what the two views do their own way
    // Places the bar's buttons other than the page buttons.
    virtual void PlaceBarButtons() {}
    // Left edge of the first page button's slot (each slot is 30 wide, the button 5 into it).
    virtual int PageButtonsLeft(int APages) const = 0;
    virtual TTileGridButton *NewPageButton(const QRect &ABounds, const QString &ACaption,
                                           bool ASelectItem) = 0;
    // The current page when it has no button (beyond the last page, or no page yet).
    virtual int PageWhenUnmarked(int APages) const { return APages; }
    // Everything was placed; the view repaints next.
    virtual void LaidOut() {}
    // The bar's buttons in keyboard order.
    virtual QList<TTileGridButton *> BarButtons() const { return FPageButtons; }
    virtual void ButtonPressed(TTileGridButton *AButton) = 0;
    virtual void TilePressed(TTileGridItem *AItem, const QPoint &APos, const QPoint &AGlobalPos) = 0;
    // The keyboard ring: on a tile (then no button), on a bar button, or nowhere.
    virtual TTileGridItem *RingTile() const = 0;
    virtual TTileGridButton *RingButton() const = 0;
    // The tile the arrow keys move from (none: the first tile of the page).
    virtual TTileGridItem *FocusMovesFrom() const = 0;
    virtual void FocusTile(TTileGridItem *AItem) = 0;
    virtual void FocusBarButton(TTileGridButton *AButton) = 0;

    // ---- shared work
    // Appends a tile, sized ViewItemWith x ViewItemHeight and not yet placed.
    void AppendTile(TTileGridItem *AItem, const QString &ACaption);
    // A list of the view's parts as the view's own kind of part.
    template <class TPart, class TBase>
    static QList<TPart *> PartsAs(const QList<TBase *> &AParts)
    {
        QList<TPart *> parts;
        parts.reserve(AParts.size());
        for (TBase *part : AParts)
            parts.append(static_cast<TPart *>(part));
        return parts;
    }
    TTileGridItem *TileAt(const QPoint &APoint) const;
    TTileGridButton *ButtonAt(const QPoint &APoint) const;
    void SetHoverItem(TTileGridItem *AItem);
    void SetHoverButton(TTileGridButton *AButton);
    virtual void UpdateHover(const QPoint &APos);
    // Moves the ring ADelta tiles on (0: to the ring's tile), turning the page when needed.
    void MoveFocus(int ADelta);
    QRect FocusRingRect() const;
    void RepaintFocusRing();
    static void DrawFocusRing(QPainter &painter, const QRect &ARing, qreal ARadius);
    // Tells assistive technology where the ring is (when the view has the focus).
    void NotifyAccessibleFocus();
    void NotifyAccessibleLayout();

    int FCurPageIndex = 1;
    int FColCount = 10;
    int FRowCount = 5;
    int FCRDistance = 2;
    int FViewItemWith;
    int FViewItemHeight;
    int FPageControlHeigth = 40;
    QList<TTileGridItem *> FList;
    int FLockUpdateCount = 0;
    QList<TTileGridButton *> FPageButtons;

    TTileGridItem *FPressedItem = nullptr; // holds the mouse from press to release
    TTileGridItem *FFrontItem = nullptr;   // painted above the others
    TTileGridItem *FHoverItem = nullptr;
    TTileGridButton *FHoverButton = nullptr;
    TTileGridItem *FFocusItem = nullptr;
    bool FFocusVisible = false; // the ring shows after keyboard use only

private:
    friend class TileGridAccessible;

    void PlaceItems();
};
