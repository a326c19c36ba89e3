#include "online/ui/AddMiniButton.h"

#include "online/ui/KVAddListView.h"

#include <QFontMetrics>
#include <QPainter>

TAddMiniButton::TAddMiniButton(TKVAddListView *AOwner, const QRect &ABounds,
                               const QString &ACaption, bool ASelectItem)
    : FKVListView(AOwner)
    , FSelectItem(ASelectItem)
    , FCaption(ACaption)
    , FBounds(ABounds)
{
}

void TAddMiniButton::Repaint() const
{
    if (FKVListView)
        FKVListView->RepaintButton(this);
}

void TAddMiniButton::SetSelectItem(bool AValue)
{
    if (FSelectItem == AValue)
        return;
    FSelectItem = AValue;
    Repaint();
}

void TAddMiniButton::SetMouseInside(bool AValue)
{
    if (FViewItemInEnter == AValue)
        return;
    FViewItemInEnter = AValue;
    Repaint();
}

QString TAddMiniButton::DisplayCaption() const
{
    const QFontMetrics metrics(FKVListView ? FKVListView->buttonFont() : QFont());
    const int room = FBounds.width() / qMax(1, metrics.horizontalAdvance(QStringLiteral("宽")));
    if (FCaption.size() > room)
        return FCaption.left(qMax(0, room - 1)) + QLatin1Char('.');
    return FCaption;
}

QColor TAddMiniButton::OutlineColor() const
{
    if (FSelectItem)
        return QColor(59, 171, 251);
    if (FViewItemInEnter)
        return QColor(187, 245, 255);
    return QColor(200, 200, 200);
}

void TAddMiniButton::Paint(QPainter &painter) const
{
    const int w = FBounds.width();
    const int h = FBounds.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(OutlineColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 2, 2);
    if (!FCaption.trimmed().isEmpty()) {
        const QFont font = FKVListView ? FKVListView->buttonFont() : QFont();
        const QFontMetrics metrics(font);
        const QString text = DisplayCaption();
        const int x = (w - metrics.horizontalAdvance(text)) / 2;
        const int y = (h - metrics.height()) / 2;
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(x, y + metrics.ascent()), text);
    }
    painter.restore();
}
