#pragma once

#include "catalogue/logic/ItemTile.h"
#include "catalogue/ui/ListViewTypes.h"
#include "catalogue/ui/TileGridItem.h"

#include <QPixmap>

class TKVListView;

// One tile of the catalogue view: an image above a caption; in edit mode a catalogue tile
// carries a delete button and can be dragged. The tile keeps its rendered look in a small
// cache so that moving it costs a copy, not a redraw.
class TViewItem : public TTileGridItem, public ItemTile
{
public:
    explicit TViewItem(TKVListView *AOwner);
    ~TViewItem() override;

    // ItemTile
    void SetCaption(const QString &AValue) override { TTileGridItem::SetCaption(AValue); }
    void setData(TConfigViteItem *item) override { FDataObject = item; }
    void setHint(const QString &hint) override { FHint = hint; }
    // Loads PNG, JPEG or BMP. A missing file (or the file already shown) changes nothing; a
    // file that cannot be decoded raises AppError naming it. Larger than 80 in either
    // direction is reduced once to 72 x 72.
    void setImageFile(const QString &imageFile) override;

    void SetViewItemIndex(int AValue) { FViewItemIndex = AValue; }

    TViewItemType ViewItemType() const { return FViewItemType; }
    void SetViewItemType(TViewItemType AValue);

    TKVListView *KVListView() const;

    bool Shown() const override { return FOnPage || FViewItemDragging; }
    bool IsDragging() const { return FViewItemDragging; }
    QColor DeleteButtonColor() const { return FDBtnEllipseColor; }

    // The delete button's square in tile coordinates.
    QRect DeleteButtonRect() const { return CornerButtonRect(); }

    // Paints in tile coordinates without the cache (the full cost of one tile).
    void Paint(QPainter &painter) const;
    // The cached look, rendered on first use after a change.
    const QPixmap &CachedLook(qreal devicePixelRatio) const;

private:
    friend class TKVListView;

    void Changed() override;
    void SetMouseInside(bool AValue) override;
    void SizeChanged() override { FCacheValid = false; }
    QSize CaptionSize(const QFontMetrics &AMetrics, int AWidth) const override;
    int PictureHeight(const QSize &AImageSize) const override;

    void MoveTo(int ALeft, int ATop) { FBounds.moveTo(ALeft, ATop); }
    void Invalidate() { Changed(); }

    bool FViewItemDragging = false;
    QColor FDBtnEllipseLeaveColor{0xEA, 0x59, 0x59};
    QColor FDBtnEllipseEnterColor{0xFF, 0x59, 0x59};
    TViewItemType FViewItemType = vitIcon;

    mutable QPixmap FCache;
    mutable bool FCacheValid = false;
};
