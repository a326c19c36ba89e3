/*
 * Keeps one replaceable error handler in a function-local static and sends exceptions from user
 * actions to it. guarded shows the message at once; guardedLater queues it for the event loop.
 * Only AppError and std::exception are caught, so anything else still propagates.
 */
#include "shell/GuardedAction.h"

#include "platform/core/AppError.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

AppErrorHandler &handlerSlot()
{
    static AppErrorHandler handler;
    return handler;
}

} // namespace

void SetAppErrorHandler(AppErrorHandler handler)
{
    handlerSlot() = std::move(handler);
}

void ShowAppError(QWidget *owner, const QString &message)
{
    if (const AppErrorHandler &handler = handlerSlot()) {
        handler(owner, message);
        return;
    }
    // With no handler set, the box sits over the owner's top-level window, or over none when there
    // is no owner.
    QMessageBox::critical(owner ? owner->window() : nullptr,
                          QCoreApplication::applicationName(), message);
}

bool guarded(QWidget *owner, const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const AppError &error) {
        ShowAppError(owner, error.message());
    } catch (const std::exception &error) {
        ShowAppError(owner, QString::fromLocal8Bit(error.what()));
    }
    return false;
}

bool guardedLater(QWidget *owner, const std::function<void()> &action)
{
    QString message;
    try {
        action();
        return true;
    } catch (const AppError &error) {
        message = error.message();
    } catch (const std::exception &error) {
        message = QString::fromLocal8Bit(error.what());
    }
    // owned tells a null owner, which still gets the box, from an owner deleted before the timer
    // fires, which gets none.
    const bool owned = owner != nullptr;
    QPointer<QWidget> guard(owner);
    QTimer::singleShot(0, [owned, guard, message] {
        if (!owned || guard)
            ShowAppError(guard, message);
    });
    return false;
}
