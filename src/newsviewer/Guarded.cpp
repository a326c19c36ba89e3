/*
 * One replaceable error handler, held in a function-local static, receives every message that
 * guarded catches; with none set, a critical box titled with the application name appears over the
 * owner's top-level window.
 */
#include "newsviewer/Guarded.h"

#include "platform/core/AppError.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace newsviewer {

namespace {

ErrorHandler &handlerSlot()
{
    static ErrorHandler handler;
    return handler;
}

} // namespace

void setErrorHandler(ErrorHandler handler)
{
    handlerSlot() = std::move(handler);
}

void showError(QWidget *owner, const QString &message)
{
    if (const ErrorHandler &handler = handlerSlot()) {
        handler(owner, message);
        return;
    }
    QMessageBox::critical(owner ? owner->window() : nullptr, QCoreApplication::applicationName(),
                          message);
}

bool guarded(QWidget *owner, const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const AppError &error) {
        // AppError carries its own message; other standard exceptions give their what() text in
        // local encoding, anything else a fixed text.
        showError(owner, error.message());
    } catch (const std::exception &error) {
        showError(owner, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showError(owner, QStringLiteral("未知错误"));
    }
    return false;
}

} // namespace newsviewer
