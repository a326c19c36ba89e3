/*
 * Implements the drag filter. A left press records where the mouse holds the window. The first
 * move with the button held tries a system move, and if that fails switches to moving the window
 * by hand. The release clears both. A single process-wide SystemMove, when it is not empty, is
 * used in place of startSystemMove.
 */
#include "shell/WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {

TWindowDrag::SystemMove &systemMove()
{
    // A function-local static, shared by every TWindowDrag.
    static TWindowDrag::SystemMove move;
    return move;
}

} // namespace

TWindowDrag::TWindowDrag(QObject *AParent, std::function<void()> AStarted)
    : QObject(AParent), FStarted(std::move(AStarted))
{
}

void TWindowDrag::Watch(QWidget *APart)
{
    APart->installEventFilter(this);
}

void TWindowDrag::SetSystemMove(SystemMove AMove)
{
    systemMove() = std::move(AMove);
}

bool TWindowDrag::eventFilter(QObject *watched, QEvent *event)
{
    auto *part = qobject_cast<QWidget *>(watched);
    if (!part)
        return QObject::eventFilter(watched, event);
    QWidget *window = part->window();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton) {
            FFollow = false;
            // Grab offset: with the mouse at (500,300) and the window at (400,250) it is (100,50),
            // and each hand-driven move then places the window at the mouse minus (100,50).
            FGrab = press->globalPosition().toPoint() - window->pos();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *move = static_cast<QMouseEvent *>(event);
        if (!(move->buttons() & Qt::LeftButton))
            break;
        const QPoint mouse = move->globalPosition().toPoint();
        if (!FFollow) {
            if (FStarted)
                FStarted();
            QWindow *handle = window->windowHandle();
            const bool moved = handle
                && (systemMove() ? systemMove()(handle) : handle->startSystemMove());
            if (moved)
                return true;
            // No system move here (some X11 window managers, or none at all): the old way.
            FFollow = true;
            // A move with no recorded press grabs at the current point, so the window does not
            // jump to the mouse.
            if (FGrab.isNull())
                FGrab = mouse - window->pos();
        }
        window->move(mouse - FGrab);
        return true;
    }
    case QEvent::MouseButtonRelease:
        FFollow = false;
        FGrab = {};
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
