#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class TAddMiniButton;
class TAddViewItem;
class TConfigViteItem;

// The download tile view of the more-tools window: pages of ColCount x RowCount tiles above a
// row of page buttons. Each tile carries its own download state; the view reports a click
// that starts a download (OnItemMouseDown) and a press of a tile's cancel button
// (OnItemDelete), and the owner sets progress and state. Tiles and page buttons are
// windowless parts painted by the view; the keyboard reaches every one of them.
class TKVAddListView : public QWidget
{
    Q_OBJECT
public:
    using TItemMouseEvent = std::function<void(TAddViewItem *AViewItem)>;

    explicit TKVAddListView(QWidget *AOwner = nullptr);
    ~TKVAddListView() override;

    TItemMouseEvent OnItemMouseDown;
    TItemMouseEvent OnItemDelete;

    // Plain settings (at least 1); the owner lays the view out afterwards.
    int ColCount() const { return FColCount; }
    void SetColCount(int AValue) { FColCount = qMax(1, AValue); }
    int RowCount() const { return FRowCount; }
    void SetRowCount(int AValue) { FRowCount = qMax(1, AValue); }
    int ViewItemWith() const { return FViewItemWith; }
    void SetViewItemWith(int AValue) { FViewItemWith = qMax(1, AValue); }
    int ViewItemHeight() const { return FViewItemHeight; }
    void SetViewItemHeight(int AValue) { FViewItemHeight = qMax(1, AValue); }

    // Appends a tile sized ViewItemWith x ViewItemHeight and lays out.
    TAddViewItem *AddItem(const QString &ACaption, TConfigViteItem *AObject);
    // Destroys every tile; does not lay out.
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    // Places page buttons and tiles for the current page (nothing while updates are held).
    void Relayout();

    int CurPageIndex() const { return FCurPageIndex; }
    int PageCount() const;
    int CRDistance() const { return FCRDistance; }
    int count() const { return int(FList.size()); }
    TAddViewItem *item(int index) const { return FList.value(index); }
    const QList<TAddViewItem *> &items() const { return FList; }
    const QList<TAddMiniButton *> &pageButtons() const { return FPageButtons; }
    TAddViewItem *itemAt(const QPoint &APoint) const;
    // The part with the keyboard ring: a tile, or a page button (then the tile is none).
    TAddViewItem *focusedItem() const { return FFocusPage > 0 ? nullptr : FFocusItem; }
    TAddMiniButton *focusedButton() const;

    QFont itemFont() const { return font(); }
    QFont buttonFont() const;

    // What a click does, for the mouse, the keyboard and assistive technology alike.
    void PressItem(TAddViewItem *AItem);
    void CancelItem(TAddViewItem *AItem);
    void ShowPage(int APage);

    void RepaintItem(const TAddViewItem *AItem);
    void RepaintButton(const TAddMiniButton *AButton);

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

private:
    friend class TAddViewItem;
    friend class KVAddListViewAccessible;

    TAddMiniButton *ButtonAt(const QPoint &APoint) const;
    void SetHoverItem(TAddViewItem *AItem);
    void SetHoverButton(TAddMiniButton *AButton);
    void SetFocusItem(TAddViewItem *AItem);
    void SetFocusPage(int APage);
    void MoveFocus(int ADelta);
    QRect FocusRingRect() const;
    void NotifyAccessibleFocus();
    void NotifyAccessibleState(const TAddViewItem *AItem);

    int FCurPageIndex = 1;
    int FColCount = 10;
    int FRowCount = 5;
    int FCRDistance = 2;
    int FViewItemWith = 87;
    int FViewItemHeight = 85;
    int FPageControlHeigth = 40;
    QList<TAddViewItem *> FList;
    int FLockUpdateCount = 0;
    QList<TAddMiniButton *> FPageButtons;

    TAddViewItem *FPressedItem = nullptr;
    TAddViewItem *FHoverItem = nullptr;
    TAddMiniButton *FHoverButton = nullptr;
    TAddViewItem *FFocusItem = nullptr;
    int FFocusPage = 0; // the ring on this page's button; 0: on the tiles
    bool FFocusVisible = false; // the ring shows after keyboard use only
};
