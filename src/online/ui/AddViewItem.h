#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

class QObject;
class QPainter;
class TConfigViteItem;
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
// Windowless: the view owns it, places it, routes the mouse to it and paints it.
class TAddViewItem
{
public:
    explicit TAddViewItem(TKVAddListView *AOwner);
    ~TAddViewItem();

    TAddViewItem(const TAddViewItem &) = delete;
    TAddViewItem &operator=(const TAddViewItem &) = delete;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &AValue);
    QString Hint() const { return FHint; }
    void SetHint(const QString &AValue) { FHint = AValue; }

    // Loads the PNG file when it exists and differs (ignoring letter case) from the current
    // one; otherwise nothing. Does not repaint.
    QString ImageFile() const { return FImageFile; }
    void SetImageFile(const QString &AValue);
    const QImage &Image() const { return FImage; }

    // Not owned, never looked into by the view.
    TConfigViteItem *DataObject() const { return FDataObject; }
    void SetDataObject(TConfigViteItem *AValue) { FDataObject = AValue; }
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

    int ViewItemIndex() const { return FViewItemIndex; }
    TKVAddListView *KVListView() const { return FKVListView; }

    QRect BoundsRect() const { return FBounds; }
    int Left() const { return FBounds.left(); }
    int Top() const { return FBounds.top(); }
    int Width() const { return FBounds.width(); }
    int Height() const { return FBounds.height(); }
    bool OnPage() const { return FOnPage; }
    bool MouseInside() const { return FViewItemInEnter; }
    bool IsPressed() const { return FDrawMouseDown; }
    QColor EllipseColor() const { return FDBtnEllipseColor; }

    // In tile coordinates.
    QRect CancelButtonRect() const;
    QRect ImageRect() const;
    QRect CaptionRect() const;
    // The progress bar and the badge circle (tile coordinates), where they are drawn.
    QRect ProgressBarRect() const;
    QRect BadgeRect() const;
    // The badge's text for the state, empty without a badge.
    QString BadgeText() const;

    void Paint(QPainter &painter) const;

private:
    friend class TKVAddListView;

    void Layout(QRect *imageRect, QRect *captionRect) const;
    // The image's place and size for the progress bar and the badge: the tile's size with
    // the (empty) image position as origin when there is no image.
    QRect StateArea() const;
    void Repaint() const;

    int FSpacing = 2;
    TConfigViteItem *FDataObject = nullptr;
    TKVAddListView *FKVListView;
    int FViewItemIndex = 0;
    bool FDrawMouseDown = false;
    bool FViewItemInEnter = false;
    QImage FImage;
    QString FImageFile;
    QPoint FMouseDownScreenPt {0, 0};
    QPoint FMouseDownClientPt {0, 0};
    QColor FDBtnEllipseColor {234, 89, 89};
    TAddViewItemType FAddViewItemType = avitNormal;
    int FProgress = 0;
    QObject *FProgressTag = nullptr;
    TShowViewItemType FShowViewItemType = svitNormal;

    QString FCaption;
    QString FHint;
    QString FFailText;
    QRect FBounds {0, 0, 80, 85};
    bool FOnPage = false;
};
