/*
 * Keeps one process-wide filter that consumes every context-menu event of the controls registered
 * with DisableMenu.
 */
#include "shell/DisableMenu.h"

#include <QContextMenuEvent>
#include <QWidget>

TDisableMenu &TDisableMenu::instance()
{
    static TDisableMenu menu;
    return menu;
}

void TDisableMenu::DisableMenu(QWidget *AContrl)
{
    if (!AContrl)
        return;
    // This policy makes the control raise ContextMenu events, which the filter catches.
    AContrl->setContextMenuPolicy(Qt::DefaultContextMenu);
    AContrl->installEventFilter(this);
}

bool TDisableMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        // Accepted, so the event is not passed on to a parent.
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
