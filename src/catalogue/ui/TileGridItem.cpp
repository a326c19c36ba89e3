/*
 * Implements the shared tile behaviour: setters store the value and call Changed, which asks the
 * owning view to repaint the tile (the view repaints only tiles on the current page). SetBounds
 * calls SizeChanged only when the size differs, not when the tile just moves. Layout is the one
 * place that places the picture and the caption; ImageRect and CaptionRect each ask it for one of
 * the two rectangles. The paint helpers draw the hover frame and the corner button in tile
 * coordinates.
 */
#include "catalogue/ui/TileGridItem.h"

#include "catalogue/ui/TileGridView.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

namespace {
// Side of the square holding the round corner button, in pixels.
constexpr int kCornerButtonSize = 20;
}

TTileGridItem::TTileGridItem(TTileGridView *AOwner) : FKVListView(AOwner) {}

TTileGridItem::~TTileGridItem() = default;

void TTileGridItem::SetCaption(const QString &AValue)
{
    // An unchanged caption does not trigger a repaint.
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    Changed();
}

void TTileGridItem::Changed()
{
    if (FKVListView)
        FKVListView->RepaintItem(this);
}

void TTileGridItem::SetMouseInside(bool AValue)
{
    FViewItemInEnter = AValue;
    Changed();
}

void TTileGridItem::SetBounds(const QRect &ABounds)
{
    // The size is compared before FBounds is overwritten, so a pure move (the view placing tiles
    // on a page) skips SizeChanged.
    const bool resized = ABounds.size() != FBounds.size();
    FBounds = ABounds;
    if (resized)
        SizeChanged();
}

bool TTileGridItem::IsNewImageFile(const QString &AFileName) const
{
    // An empty name or a path that is not an existing regular file is never worth loading.
    if (AFileName.isEmpty() || !QFileInfo(AFileName).isFile())
        return false;
    return AFileName.compare(FImageFile, Qt::CaseInsensitive) != 0;
}

QRect TTileGridItem::CornerButtonRect() const
{
    // Anchored at the right edge: a tile 80 pixels wide gets the square from x 60 to 79, y 0 to
    // 19.
    return QRect(FBounds.width() - kCornerButtonSize, 0, kCornerButtonSize, kCornerButtonSize);
}

void TTileGridItem::Layout(QRect *imageRect, QRect *captionRect) const
{
    // A 1-pixel margin all round, so content never touches the frame drawn on the tile's edge.
    const QRect r = QRect(QPoint(0, 0), FBounds.size()).adjusted(1, 1, -1, -1);
    const int w = r.width();
    const int h = r.height();
    const QSize imageSize = FImage.isNull() ? QSize(0, 0) : FImage.size();
    QSize textSize(0, 0);
    if (!FCaption.isEmpty()) {
        const QFontMetrics metrics(FKVListView ? FKVListView->itemFont() : QFont());
        textSize = CaptionSize(metrics, w);
    }
    const int pictureHeight = PictureHeight(imageSize);
    // The gap is dropped when either the picture or the caption is empty, so a lone part is
    // centred exactly.
    const int spacing = (imageSize.isEmpty() || textSize.isEmpty()) ? 0 : FSpacing;
    const int imageLeft = (w - imageSize.width() + 1) / 2;
    const int captionLeft = (w - textSize.width() + 1) / 2;
    // Worked example for an 80x85 tile: r is 78x83; with a 48x48 image, a 60x14 caption and a gap
    // of 2, pictureTop is (83-64+1)/2 = 10, imageLeft 15, captionLeft 9, captionTop 60. After the
    // offset of r, the image sits at (16,11) and the caption at (10,61). The +1 sends an odd
    // leftover pixel to the right and down.
    const int pictureTop = (h - (pictureHeight + spacing + textSize.height()) + 1) / 2;
    // The image is centred inside the height PictureHeight reserves, which a subclass may make
    // larger than the image.
    const int imageTop = pictureTop + (pictureHeight - imageSize.height() + 1) / 2;
    const int captionTop = pictureTop + pictureHeight + spacing;
    if (imageRect)
        *imageRect = QRect(QPoint(imageLeft, imageTop) + r.topLeft(), imageSize);
    if (captionRect)
        *captionRect = QRect(QPoint(captionLeft, captionTop) + r.topLeft(), textSize);
}

QRect TTileGridItem::ImageRect() const
{
    QRect rect;
    Layout(&rect, nullptr);
    return rect;
}

QRect TTileGridItem::CaptionRect() const
{
    QRect rect;
    Layout(nullptr, &rect);
    return rect;
}

void TTileGridItem::PaintHoverFrame(QPainter &painter) const
{
    if (!FViewItemInEnter)
        return;
    painter.setPen(QPen(QColor(0xC8, 0xC8, 0xC8, 200), 1));
    // A nearly transparent white fill, so the tile content still shows through under the mouse.
    painter.setBrush(QColor(0xFF, 0xFF, 0xFF, 20));
    painter.drawRoundedRect(QRectF(0.5, 0.5, FBounds.width() - 1, FBounds.height() - 1), 5, 5);
}

void TTileGridItem::PaintCornerButton(QPainter &painter) const
{
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(FDBtnEllipseColor);
    // Inset by half a pixel so the 1-pixel white rim stays inside the 20-pixel square.
    painter.drawEllipse(QRectF(CornerButtonRect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // The minus sign.
    painter.fillRect(QRect(FBounds.width() - 14, 9, 8, 2), Qt::white);
}
