#include "shell/KvUrlLabel.h"

#include "shell/Common.h"

#include <QMouseEvent>
#include <QPainter>

TKvUrlLabel::TKvUrlLabel(QWidget *parent)
    : TKvUrlLabel(QString(), parent)
{
}

TKvUrlLabel::TKvUrlLabel(const QString &caption, QWidget *parent)
    : QLabel(caption, parent)
{
    setWordWrap(false);
    setAttribute(Qt::WA_Hover);
}

void TKvUrlLabel::paintEvent(QPaintEvent *)
{
    if (text().isEmpty())
        return;
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // A text that does not fit ends in an ellipsis.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   foregroundRole()));
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine, shown);
}

void TKvUrlLabel::setUnderline(bool on)
{
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void TKvUrlLabel::enterEvent(QEnterEvent *event)
{
    if (!text().isEmpty()) {
        setCursor(Qt::PointingHandCursor);
        setUnderline(true);
    }
    QLabel::enterEvent(event);
}

void TKvUrlLabel::leaveEvent(QEvent *event)
{
    if (!text().isEmpty()) {
        setUnderline(false);
        unsetCursor();
    }
    QLabel::leaveEvent(event);
}

void TKvUrlLabel::mousePressEvent(QMouseEvent *event)
{
    FPressed = event->button() == Qt::LeftButton;
    // Keep the press, so the release comes back here and not to the parent.
    if (FPressed)
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

void TKvUrlLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = FPressed;
    FPressed = false;
    if (!wasPressed || event->button() != Qt::LeftButton
        || !rect().contains(event->position().toPoint()))
        return;
    emit clicked();
    if (!text().isEmpty() && !FUrl.isEmpty())
        ShellOpen(FUrl);
}
