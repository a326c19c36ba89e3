#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

class QFontMetrics;
class QPainter;
class TConfigViteItem;
class TTileGridView;

// What the tiles of both tile views share: a place on the view, an image above a caption, a
// hint, the mouse state and the round button in the top right corner (delete in the catalogue
// view, cancel in the download view). Windowless: the view owns, places, hit-tests and paints
// it.
class TTileGridItem
{
public:
    virtual ~TTileGridItem();

    TTileGridItem(const TTileGridItem &) = delete;
    TTileGridItem &operator=(const TTileGridItem &) = delete;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &AValue);
    QString Hint() const { return FHint; }
    QString ImageFile() const { return FImageFile; }
    const QImage &Image() const { return FImage; }

    // Not owned, never looked into by the view.
    TConfigViteItem *DataObject() const { return FDataObject; }
    void SetDataObject(TConfigViteItem *AValue) { FDataObject = AValue; }

    int ViewItemIndex() const { return FViewItemIndex; }

    QRect BoundsRect() const { return FBounds; }
    int Left() const { return FBounds.left(); }
    int Top() const { return FBounds.top(); }
    int Width() const { return FBounds.width(); }
    int Height() const { return FBounds.height(); }

    // Placed on the view's current page.
    bool OnPage() const { return FOnPage; }
    // Drawn now: on the page, or carried by the mouse.
    virtual bool Shown() const { return FOnPage; }
    bool IsPressed() const { return FDrawMouseDown; }
    bool MouseInside() const { return FViewItemInEnter; }

    // Image and caption positions, in tile coordinates.
    QRect ImageRect() const;
    QRect CaptionRect() const;
    // The round button of the top right corner, in tile coordinates.
    QRect CornerButtonRect() const;

protected:
    explicit TTileGridItem(TTileGridView *AOwner);

    // The look changed: repaint the tile.
    virtual void Changed();
    // The mouse came or went.
    virtual void SetMouseInside(bool AValue);
    // A new size (the view sizes its tiles when it lays them out).
    virtual void SizeChanged() {}
    // The caption's size in the view's font; AWidth is the room a line has.
    virtual QSize CaptionSize(const QFontMetrics &AMetrics, int AWidth) const = 0;
    // The height kept for the picture, which is centred in it (0 without a picture).
    virtual int PictureHeight(const QSize &AImageSize) const { return AImageSize.height(); }
    // The picture above the caption, both centred across, the two together centred down.
    void Layout(QRect *imageRect, QRect *captionRect) const;

    void SetBounds(const QRect &ABounds);
    // A file worth loading: it exists and is not the one shown (ignoring letter case).
    bool IsNewImageFile(const QString &AFileName) const;
    // The light frame under the mouse.
    void PaintHoverFrame(QPainter &painter) const;
    // The round corner button with its white bar, filled with FDBtnEllipseColor.
    void PaintCornerButton(QPainter &painter) const;

    int FSpacing = 2;
    TConfigViteItem *FDataObject = nullptr;
    TTileGridView *FKVListView;
    int FViewItemIndex = 0;
    bool FDrawMouseDown = false;
    bool FViewItemInEnter = false;
    QImage FImage;
    QString FImageFile;
    QPoint FMouseDownScreenPt{0, 0};
    QPoint FMouseDownClientPt{0, 0};
    QColor FDBtnEllipseColor{0xEA, 0x59, 0x59};

    QString FCaption;
    QString FHint;
    QRect FBounds{0, 0, 80, 85};
    bool FOnPage = false;

private:
    friend class TTileGridView;
};
