/*
 * A white QFrame that fills its own background and, when made with an edge, paints a four-pixel
 * fading strip and a grey line over its bottom after the frame's own painting.
 */
#include "online/ui/SoftEdgePanel.h"

#include <QLinearGradient>
#include <QPainter>

TSoftEdgePanel::TSoftEdgePanel(QWidget *parent, bool AEdge)
    : QFrame(parent)
    , FEdge(AEdge)
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
}

void TSoftEdgePanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // Below four pixels the strip does not fit, so a short panel is drawn without its edge.
    if (!FEdge || height() < 4)
        return;
    QPainter painter(this);
    // Three pixels that darken towards the edge, ending in a light grey line.
    QLinearGradient shade(0, height() - 4, 0, height());
    // Transparent at the top, the strip blends into the white and ends in the grey-blue colour.
    shade.setColorAt(0.0, QColor(255, 255, 255, 0));
    shade.setColorAt(1.0, QColor(214, 220, 226));
    painter.fillRect(QRect(0, height() - 4, width(), 4), shade);
    painter.setPen(QColor(200, 206, 214));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}
