#include "shell/GuardedAction.h"

#include "platform/AppError.h"

#include <QApplication>
#include <QMessageBox>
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
