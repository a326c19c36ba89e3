#pragma once

#include "catalogue/ui/ListViewTypes.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

class QPainter;
class TConfigViteItem;
class TMiniButton;
class TViewItem;

// The catalogue tile view: pages of ColCount x RowCount tiles above a bar with the edit
// button, the optional more button and one button per page. In edit mode the tiles carry a
// delete button, an add tile stands at the end, and tiles are dragged to new places, also
// onto other pages past the left or right edge. Tiles and bar buttons are windowless; the view
// paints them into its buffer and repaints only what changed.
class TKVListView : public QWidget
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

    // Plain settings (at least 1); the owner lays the view out afterwards.
    int ColCount() const { return FColCount; }
    void SetColCount(int AValue);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int AValue);
    int ViewItemWith() const { return FViewItemWith; }
    void SetViewItemWith(int AValue);
    int ViewItemHeight() const { return FViewItemHeight; }
    void SetViewItemHeight(int AValue);
    QString AddItemImg() const { return FAddItemImg; }
    void SetAddItemImg(const QString &AValue) { FAddItemImg = AValue; }

    // Destroys every tile (the add tile too); neither lays out nor leaves edit mode.
    void Clear();
    // Appends a catalogue tile and lays out.
    TViewItem *AddItem(const QString &ACaption, TConfigViteItem *AObject);
    void BeginUpdate();
    void EndUpdate();
    // -1 shows the more button without a count, 0 hides it, a positive value shows a badge.
    void SetMoreCount(int AValue);
    int MoreCount() const { return FMoreCount; }
    void Relayout();

    void SetEditing(bool AValue);
    bool Editing() const { return FEditingModel; }

    int CurPageIndex() const { return FCurPageIndex; }
    int PageCount() const;
    int CRDistance() const { return FCRDistance; }
    int PageControlHeight() const { return FPageControlHeigth; }

    int count() const { return int(FList.size()); }
    TViewItem *item(int index) const { return FList.value(index); }
    const QList<TViewItem *> &items() const { return FList; }
    TMiniButton *editButton() const { return FEditButton; }
    TMiniButton *moreButton() const { return FMoreButton; }
    const QList<TMiniButton *> &pageButtons() const { return FPageButtons; }
    // The tile with the keyboard focus ring, or none (also while the ring is on the bar).
    TViewItem *focusedItem() const { return FFocusOnBar ? nullptr : FFocusItem; }
    // The bar button with the keyboard focus ring, or none.
    TMiniButton *focusedButton() const;
    // The topmost tile shown at a point of the view, or none.
    TViewItem *itemAt(const QPoint &APoint) const;

    // Fonts of tile captions and of the bar buttons.
    QFont itemFont() const;
    QFont buttonFont() const;

    // Repaints the area of one tile or button (used by them when their look changes).
    void RepaintItem(const TViewItem *AItem);
    void RepaintArea(const QRect &ARect);
    void RepaintButton(const TMiniButton *AButton);

    QSize sizeHint() const override { return {400, 450}; }

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class KVListViewAccessible;

    TViewItem *NewItem(TViewItemType AType, const QString &ACaption);
    void RemoveItem(TViewItem *AItem);
    void Renumber();
    void PlaceButtons();
    void PlaceItems();
    TMiniButton *ButtonAt(const QPoint &APoint) const;
    void ButtonPressed(TMiniButton *AButton);
    void StartEditing();
    void EndEditing();
    void AddThroughAddTile();
    void MoreButtonPressed();
    void ItemPressed(TViewItem *AItem, const QPoint &APos, const QPoint &AGlobalPos);
    void DragMove(const QPoint &APos, const QPoint &AGlobalPos);
    void ItemReleased(TViewItem *AItem, const QPoint &APos);
    void DropItem(TViewItem *AItem, const QPoint &APos);
    void DeleteItem(TViewItem *AItem);
    void UpdateHover(const QPoint &APos);
    void SetHoverItem(TViewItem *AItem);
    void SetHoverButton(TMiniButton *AButton);
    void MoveFocus(int ADelta);
    void ShowPage(int APage);
    void SetFocusItem(TViewItem *AItem);
    // The buttons of the bar in keyboard order: edit, more (when shown), pages.
    QList<TMiniButton *> BarButtons() const;
    void SetFocusButton(TMiniButton *AButton);
    void MoveBarFocus(int ADelta);
    void BarKeyPress(QKeyEvent *e);
    QRect FocusRingRect(const TViewItem *AItem) const;
    QRect FocusRingRect(const TMiniButton *AButton) const;
    void RepaintFocusRing();
    // Tells assistive technology where the ring is (when the view has the focus).
    void NotifyAccessibleFocus();
    void NotifyAccessibleLayout();
    void PaintContent(QPainter &painter, const QRegion &dirty, const TViewItem *skip) const;

    int FMoreCount = 0;
    int FCurPageIndex = 1;
    int FColCount = 10;
    int FRowCount = 5;
    int FCRDistance = 2;
    int FViewItemWith = 85;
    int FViewItemHeight = 88;
    int FPageControlHeigth = 40;
    QList<TViewItem *> FList;
    int FLockUpdateCount = 0;
    bool FEditingModel = false;
    TMiniButton *FEditButton = nullptr;
    TMiniButton *FMoreButton = nullptr;
    QList<TMiniButton *> FPageButtons;
    QString FAddItemImg;

    TViewItem *FPressedItem = nullptr;   // holds the mouse from press to release
    TViewItem *FFrontItem = nullptr;     // painted above the others
    TViewItem *FHoverItem = nullptr;
    TMiniButton *FHoverButton = nullptr;
    TViewItem *FFocusItem = nullptr;
    bool FFocusVisible = false;          // the ring shows after keyboard use only
    // The ring on the bar: the button's kind and, for a page button, its page (the page
    // buttons are made anew at every relayout).
    bool FFocusOnBar = false;
    TMiniButtonType FFocusBarType = mbtEdit;
    int FFocusBarPage = 0;
    QPixmap FDragBackground;             // all but the dragged tile, while one is dragged
    bool FDragBackValid = false;
};
