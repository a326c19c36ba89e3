#pragma once

#include "catalogue/ui/ListViewTypes.h"
#include "catalogue/ui/TileGridView.h"

#include <QPixmap>

class TConfigViteItem;
class TMiniButton;
class TViewItem;

// The catalogue tile view: pages of ColCount x RowCount tiles above a bar with the edit
// button, the optional more button and one button per page. In edit mode the tiles carry a
// delete button, an add tile stands at the end, and tiles are dragged to new places, also
// onto other pages past the left or right edge. Tiles and bar buttons are windowless; the view
// paints them into its buffer and repaints only what changed.
class TKVListView : public TTileGridView
{
    Q_OBJECT
public:
    explicit TKVListView(QWidget *AOwner = nullptr);
    ~TKVListView() override;

    // Events; an empty one is skipped.
    TItemMouseEvent OnItemMouseDown;
    TItemMouseEvent OnItemDelete;
    TEditEndEvent EditEndEvent;
    TAddItemEvent OnAddItem;
    TMoreButtonEvent OnMoreButtonEvent;

    QString AddItemImg() const { return FAddItemImg; }
    void SetAddItemImg(const QString &AValue) { FAddItemImg = AValue; }

    // Clear() destroys every tile (the add tile too); it neither lays out nor leaves edit mode.
    // Appends a catalogue tile and lays out.
    TViewItem *AddItem(const QString &ACaption, TConfigViteItem *AObject);
    // -1 shows the more button without a count, 0 hides it, a positive value shows a badge.
    void SetMoreCount(int AValue);
    int MoreCount() const { return FMoreCount; }

    void SetEditing(bool AValue);
    bool Editing() const { return FEditingModel; }

    TViewItem *item(int index) const;
    QList<TViewItem *> items() const;
    TMiniButton *editButton() const { return FEditButton; }
    TMiniButton *moreButton() const { return FMoreButton; }
    QList<TMiniButton *> pageButtons() const;
    // The tile with the keyboard focus ring, or none (also while the ring is on the bar).
    TViewItem *focusedItem() const;
    // The bar button with the keyboard focus ring, or none.
    TMiniButton *focusedButton() const;
    // The topmost tile shown at a point of the view, or none.
    TViewItem *itemAt(const QPoint &APoint) const;

    void RepaintItem(const TTileGridItem *AItem) override;
    void RepaintArea(const QRect &ARect) override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class KVListViewAccessible;

    // TTileGridView
    void PlaceBarButtons() override;
    int PageButtonsLeft(int APages) const override;
    TTileGridButton *NewPageButton(const QRect &ABounds, const QString &ACaption,
                                   bool ASelectItem) override;
    int PageWhenUnmarked(int APages) const override;
    QList<TTileGridButton *> BarButtons() const override;
    void ButtonPressed(TTileGridButton *AButton) override;
    void TilePressed(TTileGridItem *AItem, const QPoint &APos, const QPoint &AGlobalPos) override;
    TTileGridItem *RingTile() const override;
    TTileGridButton *RingButton() const override;
    TTileGridItem *FocusMovesFrom() const override { return FFocusItem; }
    void FocusTile(TTileGridItem *AItem) override;
    void FocusBarButton(TTileGridButton *AButton) override;
    void UpdateHover(const QPoint &APos) override;

    TViewItem *NewItem(TViewItemType AType, const QString &ACaption);
    void RemoveItem(TViewItem *AItem);
    void Renumber();
    void StartEditing();
    void EndEditing();
    void AddThroughAddTile();
    void MoreButtonPressed();
    void DragMove(const QPoint &APos, const QPoint &AGlobalPos);
    void ItemReleased(TViewItem *AItem, const QPoint &APos);
    void DropItem(TViewItem *AItem, const QPoint &APos);
    void DeleteItem(TViewItem *AItem);
    void ShowPage(int APage);
    void SetFocusItem(TTileGridItem *AItem);
    void SetFocusButton(TTileGridButton *AButton);
    void MoveBarFocus(int ADelta);
    void BarKeyPress(QKeyEvent *e);
    void TileKeyPress(QKeyEvent *e);
    void PaintContent(QPainter &painter, const QRegion &dirty, const TViewItem *skip) const;

    int FMoreCount = 0;
    bool FEditingModel = false;
    TMiniButton *FEditButton = nullptr;
    TMiniButton *FMoreButton = nullptr;
    QString FAddItemImg;

    // The ring on the bar: the button's kind and, for a page button, its page (the page
    // buttons are made anew at every relayout).
    bool FFocusOnBar = false;
    TMiniButtonType FFocusBarType = mbtEdit;
    int FFocusBarPage = 0;
    QPixmap FDragBackground;             // all but the dragged tile, while one is dragged
    bool FDragBackValid = false;
};
