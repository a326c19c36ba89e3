#pragma once

#include <QString>

#include <functional>

class QWidget;

// Runs one user action (a click, a menu entry, a timer, a posted message) and shows an error
// it raises in the application's error box, so that no exception ever crosses a Qt signal or
// event handler. Returns whether the action ran to its end.
bool guarded(QWidget *owner, const std::function<void()> &action);
// The same for actions that run while a window is shown or laid out: the error box opens once
// control is back in the event loop (and not at all when the owner is gone by then), so it
// never runs its own loop before the window is painted.
bool guardedLater(QWidget *owner, const std::function<void()> &action);

// The application's error box: a critical message box over `owner`. Tests replace it;
// an empty handler restores the box.
void ShowAppError(QWidget *owner, const QString &message);
using AppErrorHandler = std::function<void(QWidget *owner, const QString &message)>;
void SetAppErrorHandler(AppErrorHandler handler);
