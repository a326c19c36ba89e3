/*
 * Draws one download tile and keeps its download state. The setters for progress, state and
 * failure word repaint through StateChanged, which also informs assistive technology through the
 * owning view. Paint draws in order: image, hover frame, a progress bar with cancel button or a
 * badge circle, caption, failure pill, badge text, so later parts cover earlier ones. Bar, badge
 * and failure strip are placed inside StateArea. The owning view calls Paint with the painter
 * already moved to the tile's corner.
 */
#include "online/ui/AddViewItem.h"

#include "online/ui/KVAddListView.h"

#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

namespace {
// BadgeRect centres a 40-pixel square and draws this 39-pixel circle one pixel in from that
// square's top-left.
constexpr int kBadgeSize = 39;
} // namespace

TAddViewItem::TAddViewItem(TKVAddListView *AOwner)
    : TTileGridItem(AOwner)
{
}

TAddViewItem::~TAddViewItem() = default;

TKVAddListView *TAddViewItem::KVListView() const
{
    // Relies on FKVListView holding the TKVAddListView given to the constructor.
    return static_cast<TKVAddListView *>(FKVListView);
}

void TAddViewItem::StateChanged()
{
    Changed();
    // Changed() runs first. The accessibility notice needs an owner and is skipped without one.
    if (FKVListView)
        KVListView()->NotifyAccessibleState(this);
}

void TAddViewItem::SetImageFile(const QString &AValue)
{
    // When this test fails, the current picture and name are left untouched.
    if (!IsNewImageFile(AValue))
        return;
    QImageReader reader(AValue, "png");
    const QImage image = reader.read();
    // The name is kept whether or not the image decoded.
    FImageFile = AValue;
    // A file that does not decode shows no picture, like a missing one.
    FImage = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TAddViewItem::SetProgress(int AValue)
{
    // Equal values return early, so repeated progress reports do not repaint. Values are stored
    // unclamped; Paint bounds them to 0..100.
    if (FProgress == AValue)
        return;
    FProgress = AValue;
    StateChanged();
}

void TAddViewItem::SetAddViewItemType(TAddViewItemType AValue)
{
    if (FAddViewItemType == AValue)
        return;
    FAddViewItemType = AValue;
    // The word belongs to the failure it explains.
    if (AValue != avitDownloadeFailed)
        FFailText.clear();
    StateChanged();
}

void TAddViewItem::SetFailText(const QString &AValue)
{
    if (FFailText == AValue)
        return;
    FFailText = AValue;
    StateChanged();
}

QRect TAddViewItem::FailTextRect() const
{
    // A strip across the foot of the picture, below the badge and above the caption.
    const QRect area = StateArea();
    // Example: a StateArea with top 5 and height 60 gives a 15-high strip at y 52..66, 2 pixels in
    // from each side of the tile.
    return QRect(2, area.top() + area.height() - 13, FBounds.width() - 4, 15);
}

QSize TAddViewItem::CaptionSize(const QFontMetrics &AMetrics, int AWidth) const
{
    // Only the width bounds the text; the height of 10000 just gives room.
    return AMetrics
        .boundingRect(QRect(0, 0, AWidth, 10000), Qt::AlignLeft | Qt::TextSingleLine, FCaption)
        .size();
}

QRect TAddViewItem::StateArea() const
{
    const QRect image = ImageRect();
    // Without an image, the tile's full size is used, so the bar and the badge still have a place.
    const QSize size = FImage.isNull() ? FBounds.size() : FImage.size();
    return QRect(image.topLeft(), size);
}

QRect TAddViewItem::ProgressBarRect() const
{
    const QRect area = StateArea();
    const int left = area.left() + 1;
    // Example: an area 87 wide and 60 high at (0,0) gives a bar at x 1, y 26, 86 wide and 9 high;
    // the bar reaches the area's right edge.
    const int top = area.top() + (area.height() - 10) / 2 + 1;
    const int right = area.left() + area.width();
    return QRect(left, top, right - left, 9);
}

QRect TAddViewItem::BadgeRect() const
{
    const QRect area = StateArea();
    return QRect(area.left() + (area.width() - 40) / 2 + 1,
                 area.top() + (area.height() - 40) / 2 + 1, kBadgeSize, kBadgeSize);
}

QString TAddViewItem::BadgeText() const
{
    // Only the installed and failed states have a badge. Paint skips the text when it is empty.
    switch (FAddViewItemType) {
    case avitDownloaded:
        return QStringLiteral("已添加");
    case avitDownloadeFailed:
        return QStringLiteral("重试");
    default:
        return {};
    }
}

void TAddViewItem::Paint(QPainter &painter) const
{
    const int w = FBounds.width();
    QRect imageRect, captionRect;
    Layout(&imageRect, &captionRect);
    // Without an owner, the default font is used.
    const QFont font = FKVListView ? FKVListView->itemFont() : QFont();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!FImage.isNull())
        painter.drawImage(imageRect.topLeft(), FImage);

    PaintHoverFrame(painter);

    if (FAddViewItemType == avitDownloading) {
        const QRect bar = ProgressBarRect();
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::white);
        // Half-pixel insets put the one-pixel pen on whole pixels while antialiasing is on.
        painter.drawRect(QRectF(bar).adjusted(0.5, 0.5, -0.5, -0.5));
        // Example: a bar 86 wide at progress 37 fills 86*37/100 = 31 pixels; at 100 or more it
        // fills the whole bar.
        const int filled
            = FProgress >= 100 ? bar.width() : bar.width() * qBound(0, FProgress, 100) / 100;
        if (filled > 0) {
            painter.setPen(QPen(QColor(255, 0, 0), 1));
            painter.setBrush(QColor(255, 0, 0, 180));
            painter.drawRect(
                QRectF(bar.left(), bar.top(), filled, bar.height()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        // The cancel button appears only while downloading, the only state in which a release on
        // it cancels.
        PaintCornerButton(painter);
    } else if (FAddViewItemType == avitDownloaded || FAddViewItemType == avitDownloadeFailed) {
        // The badge circle uses the tile's ellipse colour at alpha 220, whatever alpha that colour
        // had.
        QColor fill = FDBtnEllipseColor;
        fill.setAlpha(220);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(BadgeRect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

    if (!FCaption.isEmpty()) {
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.setLayoutDirection(FKVListView ? KVListView()->layoutDirection() : Qt::LeftToRight);
        // TextDontClip lets a long caption run past its rectangle.
        painter.drawText(captionRect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                         FCaption);
    }

    // SetFailText works in any state, so the state is checked here as well.
    if (FAddViewItemType == avitDownloadeFailed && !FFailText.isEmpty()) {
        QFont small = font;
        small.setPixelSize(11);
        const QRect strip = FailTextRect();
        // The pill is the text width plus 4 pixels on each side, centred in the strip and never
        // wider than it. Example: a strip 83 wide and a text 40 wide give a 48-wide pill starting
        // at x 19.
        const int textWidth = QFontMetrics(small).horizontalAdvance(FFailText) + 8;
        const QRect pill(strip.left() + qMax(0, (strip.width() - textWidth) / 2), strip.top(),
                         qMin(strip.width(), textWidth), strip.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(160, 20, 20, 235));
        painter.drawRoundedRect(QRectF(pill), 3, 3);
        painter.setFont(small);
        painter.setPen(Qt::white);
        painter.drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, FFailText);
    }

    const QString badge = BadgeText();
    if (!badge.isEmpty()) {
        const QRect area = StateArea();
        // The badge text is measured in the item font and centred on the area like the circle, one
        // pixel right and down.
        const QRect measured = QFontMetrics(font).boundingRect(
            QRect(0, 0, w, 10000), Qt::AlignLeft | Qt::TextSingleLine, badge);
        const QRect text(area.left() + (area.width() - measured.width()) / 2 + 1,
                         area.top() + (area.height() - measured.height()) / 2 + 1, measured.width(),
                         measured.height());
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, badge);
    }
    painter.restore();
}
