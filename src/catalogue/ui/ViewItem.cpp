#include "catalogue/ui/ViewItem.h"

#include "catalogue/ui/KVListView.h"
#include "platform/core/AppError.h"
#include "platform/gui/PngFile.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kLargestKeptSide = 80;
constexpr int kReducedSide = 72;
// The height a tile keeps for its picture: that of the built-in pictures.
constexpr int kPictureHeight = kReducedSide;

// PNG and BMP, the pictures of the shipped catalogues and of program icons, are read by the
// format their name gives: probing would load every image format plugin, which costs the
// first painting of the window. Anything else, or a file whose name lies, is probed.
QImage readPicture(const QString &fileName, QString *error)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png")) {
        QImage image = platform::readPng(fileName);
        if (!image.isNull())
            return image;
    } else if (suffix == QLatin1String("bmp")) {
        QImageReader named(fileName, suffix.toLatin1());
        named.setAutoDetectImageFormat(false);
        QImage image = named.read();
        if (!image.isNull())
            return image;
    }
    QImageReader reader(fileName);
    QImage image = reader.read();
    if (image.isNull())
        *error = reader.errorString();
    return image;
}
}

TViewItem::TViewItem(TKVListView *AOwner) : TTileGridItem(AOwner) {}

TViewItem::~TViewItem() = default;

TKVListView *TViewItem::KVListView() const
{
    return static_cast<TKVListView *>(FKVListView);
}

void TViewItem::Changed()
{
    FCacheValid = false;
    TTileGridItem::Changed();
}

void TViewItem::SetMouseInside(bool AValue)
{
    if (!AValue)
        FDBtnEllipseColor = FDBtnEllipseLeaveColor;
    TTileGridItem::SetMouseInside(AValue);
}

void TViewItem::SetViewItemType(TViewItemType AValue)
{
    if (FViewItemType == AValue)
        return;
    FViewItemType = AValue;
    Invalidate();
}

void TViewItem::setImageFile(const QString &imageFile)
{
    if (!IsNewImageFile(imageFile))
        return;

    QString error;
    QImage image = readPicture(imageFile, &error);
    if (image.isNull()) {
        throw AppError(QStringLiteral("无法读取图片文件“%1”：%2")
                           .arg(QFileInfo(imageFile).absoluteFilePath(), error));
    }
    // In place: no second copy of every picture while the tiles are made.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (image.width() > kLargestKeptSide || image.height() > kLargestKeptSide) {
        // Reduced once here, so painting never scales a large picture again.
        QImage reduced(kReducedSide, kReducedSide, QImage::Format_ARGB32_Premultiplied);
        reduced.fill(Qt::transparent);
        QPainter painter(&reduced);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(0, 0, kReducedSide, kReducedSide), image);
        painter.end();
        image = reduced;
    }
    FImageFile = imageFile;
    FImage = image;
    Invalidate();
}

QSize TViewItem::CaptionSize(const QFontMetrics &AMetrics, int) const
{
    return QSize(AMetrics.horizontalAdvance(FCaption), AMetrics.height());
}

int TViewItem::PictureHeight(const QSize &AImageSize) const
{
    // A picture smaller than the built-in 72 x 72 ones (64 x 64 from the service) is centred
    // in a 72-high place, so every caption of a row stands at the same height.
    return AImageSize.isEmpty() ? 0 : std::max(AImageSize.height(), kPictureHeight);
}

void TViewItem::Paint(QPainter &painter) const
{
    const int w = FBounds.width();
    const int h = FBounds.height();
    painter.save();
    if (FDrawMouseDown) {
        // Pressed (and dragged): only the picture, filling the tile.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (!FImage.isNull())
            painter.drawImage(QRect(0, 0, w, h), FImage);
        painter.restore();
        return;
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    QRect imageRect, captionRect;
    Layout(&imageRect, &captionRect);
    if (!FImage.isNull())
        painter.drawImage(imageRect.topLeft(), FImage);

    PaintHoverFrame(painter);
    if (FViewItemType == vitIcon && FKVListView && KVListView()->Editing())
        PaintCornerButton(painter);

    if (!FCaption.isEmpty()) {
        const QFont font = FKVListView ? FKVListView->itemFont() : QFont();
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(captionRect.left(), captionRect.top() + QFontMetrics(font).ascent()),
                         FCaption);
    }
    painter.restore();
}

const QPixmap &TViewItem::CachedLook(qreal devicePixelRatio) const
{
    if (!FCacheValid || FCache.devicePixelRatio() != devicePixelRatio
        || FCache.deviceIndependentSize().toSize() != FBounds.size()) {
        FCache = QPixmap(FBounds.size() * devicePixelRatio);
        FCache.setDevicePixelRatio(devicePixelRatio);
        FCache.fill(Qt::transparent);
        QPainter painter(&FCache);
        Paint(painter);
        FCacheValid = true;
    }
    return FCache;
}
