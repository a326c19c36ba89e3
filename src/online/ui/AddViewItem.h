#pragma once

#include "catalogue/ui/TileGridItem.h"

class QObject;
class TKVAddListView;

// Download state of a tile.
enum TAddViewItemType : quint8 {
    avitNormal = 0, // a click starts the download
    avitDownloading = 1, // progress bar and cancel button
    avitDownloaded = 2, // installed: badge "已添加", clicks do nothing
    avitDownloadeFailed = 3, // badge "重试", a click starts the download again
};

// What the tile offers; the same values as the tool item's ItemType. Stored, not used.
enum TShowViewItemType : quint8 { svitNormal = 0, svitUpdate = 1, svitAdd = 2 };

// One tile of a TKVAddListView: an image above a caption, with its own download state.
class TAddViewItem : public TTileGridItem
{
public:
    explicit TAddViewItem(TKVAddListView *AOwner);
    ~TAddViewItem() override;

    void SetHint(const QString &AValue) { FHint = AValue; }

    // Loads the PNG file when it exists and differs (ignoring letter case) from the current
    // one; otherwise nothing. Does not repaint.
    void SetImageFile(const QString &AValue);

    QObject *ProgressTag() const { return FProgressTag; }
    void SetProgressTag(QObject *AValue) { FProgressTag = AValue; }
    TShowViewItemType ShowViewItemType() const { return FShowViewItemType; }
    void SetShowViewItemType(TShowViewItemType AValue) { FShowViewItemType = AValue; }

    // Repaint at once when the value changes.
    int Progress() const { return FProgress; }
    void SetProgress(int AValue);
    TAddViewItemType AddViewItemType() const { return FAddViewItemType; }
    // Leaving the failed state forgets the failure's word.
    void SetAddViewItemType(TAddViewItemType AValue);
    // In the failed state: a short word on what failed, drawn across the tile's top (empty:
    // the badge alone).
    QString FailText() const { return FFailText; }
    void SetFailText(const QString &AValue);
    QRect FailTextRect() const;

    TKVAddListView *KVListView() const;
    QColor EllipseColor() const { return FDBtnEllipseColor; }

    // In tile coordinates.
    QRect CancelButtonRect() const { return CornerButtonRect(); }
    // The progress bar and the badge circle (tile coordinates), where they are drawn.
    QRect ProgressBarRect() const;
    QRect BadgeRect() const;
    // The badge's text for the state, empty without a badge.
    QString BadgeText() const;

    void Paint(QPainter &painter) const;

private:
    friend class TKVAddListView;

    // Measured as single-line text drawing measures it, with the tile's width as room.
    QSize CaptionSize(const QFontMetrics &AMetrics, int AWidth) const override;
    // The image's place and size for the progress bar and the badge: the tile's size with
    // the (empty) image position as origin when there is no image.
    QRect StateArea() const;
    // The state changed: repaint and tell assistive technology.
    void StateChanged();

    TAddViewItemType FAddViewItemType = avitNormal;
    int FProgress = 0;
    QObject *FProgressTag = nullptr;
    TShowViewItemType FShowViewItemType = svitNormal;
    QString FFailText;
};
