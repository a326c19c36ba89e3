#pragma once

#include "catalogue/ui/TileGridView.h"

#include <functional>

class TAddMiniButton;
class TAddViewItem;
class TConfigViteItem;

// The download tile view of the more-tools window: pages of ColCount x RowCount tiles above a
// row of page buttons. Each tile carries its own download state; the view reports a click
// that starts a download (OnItemMouseDown) and a press of a tile's cancel button
// (OnItemDelete), and the owner sets progress and state. Tiles and page buttons are
// windowless parts painted by the view; the keyboard reaches every one of them.
class TKVAddListView : public TTileGridView
{
    Q_OBJECT
public:
    using TItemMouseEvent = std::function<void(TAddViewItem *AViewItem)>;

    explicit TKVAddListView(QWidget *AOwner = nullptr);
    ~TKVAddListView() override;

    TItemMouseEvent OnItemMouseDown;
    TItemMouseEvent OnItemDelete;

    // Appends a tile sized ViewItemWith x ViewItemHeight and lays out.
    TAddViewItem *AddItem(const QString &ACaption, TConfigViteItem *AObject);

    TAddViewItem *item(int index) const;
    QList<TAddViewItem *> items() const;
    QList<TAddMiniButton *> pageButtons() const;
    TAddViewItem *itemAt(const QPoint &APoint) const;
    // The part with the keyboard ring: a tile, or a page button (then the tile is none).
    TAddViewItem *focusedItem() const;
    TAddMiniButton *focusedButton() const;

    // What a click does, for the mouse, the keyboard and assistive technology alike.
    void PressItem(TAddViewItem *AItem);
    void CancelItem(TAddViewItem *AItem);
    void ShowPage(int APage);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    friend class TAddViewItem;
    friend class KVAddListViewAccessible;

    // TTileGridView
    int PageButtonsLeft(int APages) const override;
    TTileGridButton *NewPageButton(const QRect &ABounds, const QString &ACaption,
                                   bool ASelectItem) override;
    void LaidOut() override;
    void ButtonPressed(TTileGridButton *AButton) override;
    void TilePressed(TTileGridItem *AItem, const QPoint &APos, const QPoint &AGlobalPos) override;
    TTileGridItem *RingTile() const override;
    TTileGridButton *RingButton() const override;
    TTileGridItem *FocusMovesFrom() const override { return RingTile(); }
    void FocusTile(TTileGridItem *AItem) override { SetFocusItem(AItem); }
    void FocusBarButton(TTileGridButton *AButton) override;

    void SetFocusItem(TTileGridItem *AItem);
    void SetFocusPage(int APage);
    void NotifyAccessibleState(const TAddViewItem *AItem);

    int FFocusPage = 0; // the ring on this page's button; 0: on the tiles
};
