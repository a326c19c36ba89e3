/*
 * Implements a picture button that paints its glyph and caption over its parent. computePlacement
 * decides where both go, and paintEvent draws the frame, picture, caption and focus ring in that
 * order. Mouse release, keys and the accessible action all end in Click. Selection is shared among
 * direct sibling buttons with the same non-zero GroupIndex: selecting one runs notifyGroup, and
 * the others drop their selection and copy its FAllowAllUp. FState is what is painted, FDown the
 * selection, and FDragging a left button held since a press on the button.
 */
#include "shell/KVSpeedButton.h"

#include "platform/core/AppError.h"
#include "platform/gui/PngFile.h"
#include "shell/AccessibleFactory.h"
#include "shell/KVSpeedButtonAccessible.h"

#include <QEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TKVSpeedButton::TKVSpeedButton(QWidget *parent)
    : TClickableControl(parent)
{
    // Paints on its parent's picture: no background of its own.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Tab reaches it; a mouse click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    installAccessibleFactory<KVSpeedButtonAccessible, TKVSpeedButton>();
}

void TKVSpeedButton::setCaption(const QString &caption)
{
    if (caption == FCaption)
        return;
    FCaption = caption;
    update();
}

void TKVSpeedButton::setButtonLayout(int layout)
{
    // Values outside 0..3 are ignored, so FLayout always names one of the four layouts.
    if (layout < blGlyphLeft || layout > blGlyphBottom || layout == FLayout)
        return;
    FLayout = layout;
    update();
}

void TKVSpeedButton::setGlyph(const QString &fileName)
{
    // A missing file leaves the current glyph as it is, and a name equal to the loaded one,
    // ignoring case, is not read again. FGlyphFile and FGlyph change only after a successful
    // decode, so a failed load keeps the old picture.
    if (fileName.compare(FGlyphFile, Qt::CaseInsensitive) == 0 || !QFileInfo::exists(fileName))
        return;
    QString error;
    QImage image = platform::readPng(fileName, &error);
    if (image.isNull())
        throw AppError(QStringLiteral("%1: %2").arg(fileName, error));
    FGlyphFile = fileName;
    FGlyph = QPixmap::fromImage(std::move(image));
}

void TKVSpeedButton::setBuiltinGlyph(const QPixmap &picture)
{
    // Unlike setGlyph, this repaints at once.
    FGlyph = picture;
    update();
}

void TKVSpeedButton::setDefaultDown(bool down)
{
    // An ungrouped button can never be selected. A selected one is deselected here only when
    // FAllowAllUp is true; otherwise only a sibling deselects it, through groupNotified.
    if (FGroupIndex == 0)
        down = false;
    if (down == FDown || (FDown && !FAllowAllUp))
        return;
    FDown = down;
    if (FDown) {
        FState = bsDown;
        update();
        // Siblings are told only on selection, so they can drop theirs.
        notifyGroup();
    } else {
        FState = bsUp;
        update();
    }
}

void TKVSpeedButton::setDrawFrame(bool drawFrame)
{
    if (drawFrame == FDrawFrame)
        return;
    FDrawFrame = drawFrame;
    update();
}

void TKVSpeedButton::notifyGroup()
{
    // Only direct children of the same parent count. The list includes this button, which
    // groupNotified skips.
    if (FGroupIndex == 0 || !parentWidget())
        return;
    const auto siblings =
        parentWidget()->findChildren<TKVSpeedButton *>(Qt::FindDirectChildrenOnly);
    for (TKVSpeedButton *button : siblings)
        button->groupNotified(this);
}

void TKVSpeedButton::groupNotified(TKVSpeedButton *sender)
{
    if (sender == this || sender->FGroupIndex != FGroupIndex)
        return;
    // Only a selected sender deselects this button. FAllowAllUp is copied from every same-group
    // sender, so the group shares one value.
    if (sender->FDown && FDown) {
        FDown = false;
        FState = bsUp;
        update();
    }
    FAllowAllUp = sender->FAllowAllUp;
}

// Example: button 60x30, picture 16x16, text 24x12, blGlyphLeft, spacing 4. The client area is
// 58x28, so py=(28-16+1)/2=6, ty=(28-12+1)/2=8 and margin=(58-44+1)/2=7. That gives px=7 and
// tx=27, and after the offset the picture is at (8,7) and the text at (28,9).
TKVSpeedButton::Placement TKVSpeedButton::computePlacement(const QSize &buttonSize,
                                                           const QSize &pictureSize,
                                                           const QSize &textSize, int layout,
                                                           int spacing)
{
    // One-pixel inset on each side, added back at the end through offset.
    const QRect client = QRect(QPoint(0, 0), buttonSize).adjusted(1, 1, -1, -1);
    const int cw = client.width();
    const int ch = client.height();
    const int pw = pictureSize.width(), ph = pictureSize.height();
    const int tw = textSize.width(), th = textSize.height();

    int px = 0, py = 0, tx = 0, ty = 0;
    // Horizontal layouts centre both parts across the height; vertical ones centre them across the
    // width.
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    if (horizontal) {
        py = (ch - ph + 1) / 2;
        ty = (ch - th + 1) / 2;
    } else {
        px = (cw - pw + 1) / 2;
        tx = (cw - tw + 1) / 2;
    }
    // No gap when either part is missing, so a lone picture or a lone caption is centred.
    if (tw == 0 || pw == 0)
        spacing = 0;
    const int margin = horizontal ? (cw - (pw + spacing + tw) + 1) / 2
                                  : (ch - (ph + spacing + th) + 1) / 2;
    switch (layout) {
    case blGlyphLeft:
        px = margin;
        tx = px + pw + spacing;
        break;
    case blGlyphRight:
        // The picture keeps the margin from the right edge, and the caption stands to its left.
        px = cw - margin - pw;
        tx = px - spacing - tw;
        break;
    case blGlyphTop:
        py = margin;
        ty = py + ph + spacing;
        break;
    // blGlyphBottom, and any other value passed to this static function, places the picture at the
    // bottom with the caption above it.
    default:
        py = ch - margin - ph;
        ty = py - spacing - th;
        break;
    }
    const QPoint offset = client.topLeft();
    return {QPoint(px, py) + offset, QRect(QPoint(tx, ty) + offset, textSize)};
}

namespace {

QStringList captionLines(const QString &caption)
{
    QString text = caption;
    // Windows line breaks become single ones, so no line keeps a trailing carriage return.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text.split(QLatin1Char('\n'));
}

} // namespace

QSize TKVSpeedButton::captionSize() const
{
    if (FCaption.isEmpty())
        return {0, 0};
    // Lines break only at the caption's own line breaks; each is one font height.
    const QFontMetrics metrics = fontMetrics();
    const QStringList lines = captionLines(FCaption);
    int width = 0;
    for (const QString &line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    // Example: "Open\r\nFile" gives two lines, so the height is twice the font height and the
    // width is that of the wider line.
    return {width, int(lines.size()) * metrics.height()};
}

TKVSpeedButton::Placement TKVSpeedButton::placement() const
{
    // A null glyph counts as 0 x 0, so the caption alone is centred.
    return computePlacement(size(), FGlyph.isNull() ? QSize(0, 0) : FGlyph.size(), captionSize(),
                            FLayout, FSpacing);
}

void TKVSpeedButton::drawFrame(QPainter &painter) const
{
    // The hover check comes first, so a selected button under the mouse gets the lighter hover
    // alphas. A selected button without the mouse gets the stronger ones, and any other button
    // gets no frame.
    int a1 = 0, a2 = 0, a3 = 0, a4 = 0;
    if (FMouseInControl) {
        a1 = 15; a2 = 40; a3 = 50; a4 = 90;
    } else if (FState == bsDown) {
        a1 = 20; a2 = 60; a3 = 70; a4 = 120;
    } else {
        return;
    }
    // Layers: a dark outer outline, a dark outline 2 px inside it, then a translucent white fill
    // with a white outline 4 px inside.
    const QRect r = rect().adjusted(1, 1, -1, -1);
    // A 1-pixel pen on the half pixel covers exactly the edge row of the rectangle.
    const auto outline = [](const QRect &rect) {
        return QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    };
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, a1), 1));
    painter.drawRoundedRect(outline(r), 5, 5);
    const QRect r2 = r.adjusted(2, 2, -2, -2);
    painter.setPen(QPen(QColor(0, 0, 0, a2), 1));
    painter.drawRoundedRect(outline(r2), 5, 5);
    const QRect r3 = r2.adjusted(2, 2, -2, -2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, a3));
    painter.drawRoundedRect(QRectF(r3), 5, 5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, a4), 1));
    painter.drawRoundedRect(outline(r3), 5, 5);
}

void TKVSpeedButton::paintEvent(QPaintEvent *)
{
    // The disabled state is worked out at paint time. A disabled button forgets a held mouse
    // button, and once enabled it returns to bsDown only if it is a selected grouped button.
    if (!isEnabled()) {
        FState = bsDisabled;
        FDragging = false;
    } else if (FState == bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? bsDown : bsUp;
    }

    const Placement at = placement();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The frame goes under the picture and the caption goes over both.
    if (FDrawFrame)
        drawFrame(painter);
    if (!FGlyph.isNull())
        painter.drawPixmap(at.picture, FGlyph);

    if (!FCaption.isEmpty())
        drawCaptionText(painter, at);
    drawFocus(painter);
}

void TKVSpeedButton::drawCaptionText(QPainter &painter, const Placement &at) const
{
    painter.setFont(font());
    // Centred in the text rectangle line by line, never clipped.
    const auto drawCaption = [&](const QRect &area, const QColor &colour) {
        painter.setPen(colour);
        const int lineHeight = fontMetrics().height();
        const QStringList lines = captionLines(FCaption);
        for (int i = 0; i < lines.size(); ++i) {
            const QRect line(area.left(), area.top() + i * lineHeight, area.width(), lineHeight);
            painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                             lines.at(i));
        }
    };
    if (FState == bsDisabled) {
        // A light copy shifted by one pixel under a dark one gives the disabled caption an
        // engraved look.
        drawCaption(at.text.translated(1, 1), palette().color(QPalette::Light));
        drawCaption(at.text, palette().color(QPalette::Dark));
    } else {
        drawCaption(at.text, palette().color(QPalette::WindowText));
    }
}

void TKVSpeedButton::drawFocus(QPainter &painter) const
{
    // Only after the keyboard moved the focus, as Qt's own buttons do.
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    painter.setBrush(Qt::NoBrush);
    // A 2-pixel blue ring, inset 1 px, so the whole pen stays inside the widget.
    painter.setPen(QPen(QColor(0x3B, 0xAC, 0xFB), 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
}

void TKVSpeedButton::HoverChanged(bool AInside)
{
    FMouseInControl = AInside;
    update();
}

void TKVSpeedButton::pressed(QMouseEvent *event)
{
    // Right and middle presses and presses on a disabled button are ignored. A selected button
    // already paints as down, so its state is left alone.
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    FDragging = true;
    if (!FDown) {
        FState = bsDown;
        update();
    }
}

void TKVSpeedButton::mousePressEvent(QMouseEvent *event)
{
    pressed(event);
}

void TKVSpeedButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is one more press.
    pressed(event);
}

void TKVSpeedButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Counts only the release of the left button after a press on this button, which set
    // FDragging.
    if (!FDragging || event->button() != Qt::LeftButton)
        return;
    FDragging = false;
    const QPoint p = event->position().toPoint();
    // The bottom edge row counts as inside, the right edge column does not.
    const bool isClick = p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() <= height();
    if (isClick) {
        Click();
        return;
    }
    // Released outside: the selection stays as it was.
    FState = FDown ? bsDown : bsUp;
    update();
}

void TKVSpeedButton::Click()
{
    // An ungrouped button goes back to up after each click.
    if (FGroupIndex == 0) {
        FState = bsUp;
        update();
    } else {
        // Selects the button; a selected one stays selected (FAllowAllUp is false).
        setDefaultDown(!FDown);
        if (FDown)
            update();
    }
    // Fires on every click, including one on a button that is already selected.
    emit clicked();
}

void TKVSpeedButton::changeEvent(QEvent *event)
{
    // Enabling or disabling repaints, so paintEvent can work out the new state; font and palette
    // changes alter the caption's size or colours.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
