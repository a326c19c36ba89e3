/*
 * Implements the small windowless button shared by both tile views. The state setters change a
 * flag and, only when the value really changes, ask the owning view to repaint the button's
 * bounds. Paint draws the outline in the colour for the current state, then lets a subclass draw
 * its badge, then centres the shortened caption in the width left of the badge. DisplayCaption
 * estimates how many characters fit, using the advance of one wide character as the width of every
 * character.
 */
#include "catalogue/ui/TileGridButton.h"

#include "catalogue/ui/TileGridView.h"

#include <QFontMetrics>
#include <QPainter>

TTileGridButton::TTileGridButton(TTileGridView *AOwner, const QRect &ABounds,
                                 const QString &ACaption, bool ASelectItem,
                                 const QColor &AMarkColor)
    : FKVListView(AOwner), FSelectItem(ASelectItem), FCaption(ACaption), FBounds(ABounds),
      FMarkColor(AMarkColor)
{
}

TTileGridButton::~TTileGridButton() = default;

void TTileGridButton::Repaint() const
{
    // The owner may be null; then nothing is repainted.
    if (FKVListView)
        FKVListView->RepaintButton(this);
}

void TTileGridButton::SetSelectItem(bool AValue)
{
    if (FSelectItem == AValue)
        return;
    FSelectItem = AValue;
    Repaint();
}

void TTileGridButton::SetMouseInside(bool AValue)
{
    if (FViewItemInEnter == AValue)
        return;
    FViewItemInEnter = AValue;
    Repaint();
}

QString TTileGridButton::DisplayCaption() const
{
    // Without an owner, the default font is measured instead of the view's button font.
    const QFontMetrics metrics(FKVListView ? FKVListView->buttonFont() : QFont());
    // The advance is floored at 1 so that the division below can never divide by zero.
    const int charWidth = qMax(1, metrics.horizontalAdvance(QStringLiteral("宽")));
    const int room = FBounds.width() / charWidth;
    // Worked example: a 20-pixel button with an 11-pixel character has room 1, so the caption "12"
    // becomes "." (no characters plus the dot), while "3" is kept whole.
    if (FCaption.size() > room)
        return FCaption.left(qMax(0, room - 1)) + QLatin1Char('.');
    return FCaption;
}

QColor TTileGridButton::OutlineColor() const
{
    // The marked state wins over hover, and hover wins over the idle grey.
    if (FSelectItem)
        return FMarkColor;
    if (FViewItemInEnter)
        return QColor(0xBB, 0xF5, 0xFF);
    return QColor(0xC8, 0xC8, 0xC8);
}

void TTileGridButton::Paint(QPainter &painter) const
{
    const int w = FBounds.width();
    const int h = FBounds.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Pixel centres sit on half coordinates, so a 1-pixel line at 0.5 covers row 0 exactly.
    painter.setPen(QPen(OutlineColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 2, 2);

    PaintBadge(painter);

    // A caption of only blanks draws no text, but the outline and the badge are still drawn.
    if (!FCaption.trimmed().isEmpty()) {
        const QFont font = FKVListView ? FKVListView->buttonFont() : QFont();
        const QFontMetrics metrics(font);
        const QString text = DisplayCaption();
        const int textWidth = metrics.horizontalAdvance(text);
        // The text height of a line (what "高" measures as), not the glyph's ink.
        const int charHeight = metrics.height();
        // The caption is centred in the width that the badge leaves free, not in the whole button.
        const int x = (w - textWidth - BadgeWidth()) / 2;
        const int y = (h - charHeight) / 2;
        painter.setFont(font);
        painter.setPen(Qt::black);
        // drawText takes the baseline, so the ascent is added to the top of the centred line.
        painter.drawText(QPoint(x, y + metrics.ascent()), text);
    }
    painter.restore();
}
