#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace newsviewer {

// Runs one action of the viewer (the timer, the refresh click, a finished page) and shows an
// error it raises in a message box over the window, so that no exception crosses a Qt signal
// or event handler. Returns whether the action ran to its end.
bool guarded(QWidget *owner, const std::function<void()> &action);

// The viewer's error box. Tests replace it; an empty handler restores the box.
void showError(QWidget *owner, const QString &message);
using ErrorHandler = std::function<void(QWidget *owner, const QString &message)>;
void setErrorHandler(ErrorHandler handler);

} // namespace newsviewer
