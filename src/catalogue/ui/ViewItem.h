#pragma once

#include "catalogue/logic/ItemTile.h"
#include "catalogue/ui/ListViewTypes.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;
class TKVListView;
class TConfigViteItem;

// One tile of the view: an image above a caption. Windowless: the view owns it, places it,
// routes the mouse to it and paints it into its own buffer. The tile keeps its rendered look
// in a small cache so that moving it costs a copy, not a redraw.
class TViewItem : public ItemTile
{
public:
    explicit TViewItem(TKVListView *AOwner);
    ~TViewItem() override;

    TViewItem(const TViewItem &) = delete;
    TViewItem &operator=(const TViewItem &) = delete;

    // ItemTile
    void SetCaption(const QString &AValue) override;
    void setData(TConfigViteItem *item) override { FDataObject = item; }
    void setHint(const QString &hint) override { FHint = hint; }
    // Loads PNG, JPEG or BMP. A missing file (or the file already shown) changes nothing; a
    // file that cannot be decoded raises AppError naming it. Larger than 80 in either
    // direction is reduced once to 72 x 72.
    void setImageFile(const QString &imageFile) override;

    QString Caption() const { return FCaption; }
    QString Hint() const { return FHint; }
    QString ImageFile() const { return FImageFile; }
    const QImage &Image() const { return FImage; }

    // Not owned, never looked into by the view.
    TConfigViteItem *DataObject() const { return FDataObject; }
    void SetDataObject(TConfigViteItem *AValue) { FDataObject = AValue; }

    int ViewItemIndex() const { return FViewItemIndex; }
    void SetViewItemIndex(int AValue) { FViewItemIndex = AValue; }

    TViewItemType ViewItemType() const { return FViewItemType; }
    void SetViewItemType(TViewItemType AValue);

    TKVListView *KVListView() const { return FKVListView; }

    QRect BoundsRect() const { return FBounds; }
    int Left() const { return FBounds.left(); }
    int Top() const { return FBounds.top(); }
    int Width() const { return FBounds.width(); }
    int Height() const { return FBounds.height(); }

    // Placed on the view's current page.
    bool OnPage() const { return FOnPage; }
    bool IsPressed() const { return FDrawMouseDown; }
    bool IsDragging() const { return FViewItemDragging; }
    bool MouseInside() const { return FViewItemInEnter; }
    QColor DeleteButtonColor() const { return FDBtnEllipseColor; }

    // The delete button's square in tile coordinates.
    QRect DeleteButtonRect() const;
    // Image and caption positions of the normal look, in tile coordinates.
    QRect ImageRect() const;
    QRect CaptionRect() const;

    // Paints in tile coordinates without the cache (the full cost of one tile).
    void Paint(QPainter &painter) const;
    // The cached look, rendered on first use after a change.
    const QPixmap &CachedLook(qreal devicePixelRatio) const;

private:
    friend class TKVListView;

    void SetBounds(const QRect &ABounds);
    void MoveTo(int ALeft, int ATop);
    void Invalidate();
    void Layout(QRect *imageRect, QRect *captionRect) const;

    int FSpacing = 2;
    TConfigViteItem *FDataObject = nullptr;
    TKVListView *FKVListView;
    int FViewItemIndex = 0;
    bool FDrawMouseDown = false;
    bool FViewItemDragging = false;
    bool FViewItemInEnter = false;
    QImage FImage;
    QString FImageFile;
    QPoint FMouseDownScreenPt{0, 0};
    QPoint FMouseDownClientPt{0, 0};
    QColor FDBtnEllipseColor{0xEA, 0x59, 0x59};
    QColor FDBtnEllipseLeaveColor{0xEA, 0x59, 0x59};
    QColor FDBtnEllipseEnterColor{0xFF, 0x59, 0x59};
    TViewItemType FViewItemType = vitIcon;

    QString FCaption;
    QString FHint;
    QRect FBounds{0, 0, 80, 85};
    bool FOnPage = false;
    mutable QPixmap FCache;
    mutable bool FCacheValid = false;
};
