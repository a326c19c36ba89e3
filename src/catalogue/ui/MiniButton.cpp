/*
 * Implements the small buttons of the catalogue view's bar. Each setter does nothing when the
 * value is unchanged; otherwise it repaints. SetVisible and SetBounds have the owning view repaint
 * the old area, and the badge is a circle drawn at the button's right end with the count inside.
 */
#include "catalogue/ui/MiniButton.h"

#include "catalogue/ui/KVListView.h"

#include <QPainter>

namespace {
const QColor kMarkColor(0x3B, 0xAC, 0xFB);
}

// Defaults to a 20x20 box at the origin, an empty caption and not selected; callers place it later
// through SetBounds or SetPosition.
TMiniButton::TMiniButton(TKVListView *AOwner, TMiniButtonType AType)
    : TMiniButton(AOwner, AType, QRect(0, 0, 20, 20), QString(), false)
{
}

TMiniButton::TMiniButton(TKVListView *AOwner, TMiniButtonType AType, const QRect &ABounds,
                         const QString &ACaption, bool ASelectItem)
    : TTileGridButton(AOwner, ABounds, ACaption, ASelectItem, kMarkColor), FMiniButtonType(AType)
{
}

void TMiniButton::SetCaption(const QString &AValue)
{
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    Repaint();
}

void TMiniButton::SetMoreCount(int AValue)
{
    if (FMoreCount == AValue)
        return;
    FMoreCount = AValue;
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
    // The old rectangle must be repainted before FBounds changes, because afterwards only the new
    // one is known; this is skipped when the button is hidden, since nothing was drawn there.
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
    // The badge is as wide as the button is high: a 60x20 button with count 5 reserves 20 pixels,
    // and a count of 0 or -1 reserves none.
    return FMoreCount >= 1 ? FBounds.height() : 0;
}

void TMiniButton::PaintBadge(QPainter &painter) const
{
    if (BadgeWidth() == 0)
        return;
    const int w = FBounds.width();
    const int h = FBounds.height();
    // The circle touches the top edge and sits one pixel in from the right end: for a 60x20 button
    // it spans x 39 to 59.
    const QRectF circle(w - h - 1, 0, h, h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(FDBtnEllipseColor);
    painter.drawEllipse(circle);
    QFont badgeFont = FKVListView ? FKVListView->buttonFont() : QFont();
    // The text is half the height but at least 6 pixels: a height of 20 gives 10, and a height of
    // 10 gives 6.
    badgeFont.setPixelSize(qMax(6, h / 2));
    badgeFont.setBold(true);
    painter.setFont(badgeFont);
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, QString::number(FMoreCount));
}
