#include "shell/TvnApplication.h"

#include "platform/AppError.h"
#include "platform/UiFontFamilies.h"

#include <QFont>
#include <QMessageBox>

TvnApplication::TvnApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tvn"));
    setOrganizationName(QStringLiteral("TvN"));
    QFont font(platform::uiFontFamilies().first(), 9);
    font.setFamilies(platform::uiFontFamilies());
    setFont(font);
}

void TvnApplication::showError(const QString &message)
{
    QMessageBox::critical(nullptr, applicationName(), message);
}

bool TvnApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const AppError &error) {
        showError(error.message());
    } catch (const std::exception &error) {
        showError(QString::fromLocal8Bit(error.what()));
    }
    return false;
}
