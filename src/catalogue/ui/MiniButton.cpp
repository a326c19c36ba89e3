#include "catalogue/ui/MiniButton.h"

#include "catalogue/ui/KVListView.h"

#include <QFontMetrics>
#include <QPainter>

TMiniButton::TMiniButton(TKVListView *AOwner, TMiniButtonType AType)
    : FKVListView(AOwner), FMiniButtonType(AType)
{
}

TMiniButton::TMiniButton(TKVListView *AOwner, TMiniButtonType AType, const QRect &ABounds,
                         const QString &ACaption, bool ASelectItem)
    : FKVListView(AOwner), FSelectItem(ASelectItem), FMiniButtonType(AType), FCaption(ACaption),
      FBounds(ABounds)
{
}

void TMiniButton::Repaint() const
{
    if (FKVListView)
        FKVListView->RepaintButton(this);
}

void TMiniButton::SetCaption(const QString &AValue)
{
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    Repaint();
}

void TMiniButton::SetSelectItem(bool AValue)
{
    if (FSelectItem == AValue)
        return;
    FSelectItem = AValue;
    Repaint();
}

void TMiniButton::SetMoreCount(int AValue)
{
    if (FMoreCount == AValue)
        return;
    FMoreCount = AValue;
    Repaint();
}

void TMiniButton::SetMouseInside(bool AValue)
{
    if (FViewItemInEnter == AValue)
        return;
    FViewItemInEnter = AValue;
    Repaint();
}

void TMiniButton::SetVisible(bool AValue)
{
    if (FVisible == AValue)
        return;
    FVisible = AValue;
    if (!FVisible)
        FViewItemInEnter = false;
    // Repaint also when hiding: the area must be cleared.
    if (FKVListView)
        FKVListView->RepaintArea(FBounds);
}

void TMiniButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    const QRect bounds(ALeft, ATop, AWidth, AHeight);
    if (bounds == FBounds)
        return;
    if (FKVListView && FVisible)
        FKVListView->RepaintArea(FBounds);
    FBounds = bounds;
    Repaint();
}

void TMiniButton::SetPosition(int ALeft, int ATop)
{
    SetBounds(ALeft, ATop, FBounds.width(), FBounds.height());
}

int TMiniButton::BadgeWidth() const
{
    return FMoreCount >= 1 ? FBounds.height() : 0;
}

QString TMiniButton::DisplayCaption() const
{
    const QFontMetrics metrics(FKVListView ? FKVListView->buttonFont() : QFont());
    const int charWidth = qMax(1, metrics.horizontalAdvance(QStringLiteral("宽")));
    const int room = FBounds.width() / charWidth;
    if (FCaption.size() > room)
        return FCaption.left(qMax(0, room - 1)) + QLatin1Char('.');
    return FCaption;
}

QColor TMiniButton::OutlineColor() const
{
    if (FSelectItem)
        return QColor(0x3B, 0xAC, 0xFB);
    if (FViewItemInEnter)
        return QColor(0xBB, 0xF5, 0xFF);
    return QColor(0xC8, 0xC8, 0xC8);
}

void TMiniButton::Paint(QPainter &painter) const
{
    const int w = FBounds.width();
    const int h = FBounds.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Pixel centres sit on half coordinates, so a 1-pixel line at 0.5 covers row 0 exactly.
    painter.setPen(QPen(OutlineColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 2, 2);

    const int badge = BadgeWidth();
    if (badge > 0) {
        const QRectF circle(w - h - 1, 0, h, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(FDBtnEllipseColor);
        painter.drawEllipse(circle);
        QFont badgeFont = FKVListView ? FKVListView->buttonFont() : QFont();
        badgeFont.setPixelSize(qMax(6, h / 2));
        badgeFont.setBold(true);
        painter.setFont(badgeFont);
        painter.setPen(Qt::white);
        painter.drawText(circle, Qt::AlignCenter, QString::number(FMoreCount));
    }

    if (!FCaption.trimmed().isEmpty()) {
        const QFont font = FKVListView ? FKVListView->buttonFont() : QFont();
        const QFontMetrics metrics(font);
        const QString text = DisplayCaption();
        const int textWidth = metrics.horizontalAdvance(text);
        // The text height of a line (what "高" measures as), not the glyph's ink.
        const int charHeight = metrics.height();
        const int x = (w - textWidth - badge) / 2;
        const int y = (h - charHeight) / 2;
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(x, y + metrics.ascent()), text);
    }
    painter.restore();
}
