#include "shell/KvUrlLabel.h"

#include "shell/Common.h"
#include "shell/AccessibleFactory.h"
#include "shell/KvUrlLabelAccessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TKvUrlLabel::TKvUrlLabel(QWidget *parent)
    : TKvUrlLabel(QString(), parent)
{
}

TKvUrlLabel::TKvUrlLabel(const QString &caption, QWidget *parent)
    : TClickableControl(caption, parent)
{
    setWordWrap(false);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    installAccessibleFactory<KvUrlLabelAccessible, TKvUrlLabel>();
}

void TKvUrlLabel::paintEvent(QPaintEvent *)
{
    if (text().isEmpty())
        return;
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // Keyboard focus looks like the mouse over it, with a dotted box around the text.
    const bool focusShown = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    QFont f = font();
    if (focusShown)
        f.setUnderline(true);
    const QFontMetrics metrics(f);
    // A text that does not fit ends in an ellipsis.
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, area.width());
    const QColor colour = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                          foregroundRole());
    painter.setFont(f);
    painter.setPen(colour);
    QRect drawn;
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine, shown, &drawn);
    if (focusShown) {
        painter.setPen(QPen(colour, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(drawn.intersected(rect()).adjusted(0, 0, -1, -1));
    }
}

void TKvUrlLabel::HoverChanged(bool AInside)
{
    if (text().isEmpty())
        return;
    QFont f = font();
    f.setUnderline(AInside);
    setFont(f);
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
    Click();
}

void TKvUrlLabel::Click()
{
    emit clicked();
    if (!text().isEmpty() && !FUrl.isEmpty())
        ShellOpen(FUrl);
}

void TKvUrlLabel::focusInEvent(QFocusEvent *event)
{
    TClickableControl::focusInEvent(event);
    // An empty link is not there for the user: Tab goes on past it. The flag stops the round
    // when every stop of the chain is such a link.
    if (text().isEmpty() && !FPassingFocus
        && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)) {
        FPassingFocus = true;
        focusNextPrevChild(event->reason() == Qt::TabFocusReason);
        FPassingFocus = false;
    }
}

