#include "shell/TvnApplication.h"

#include "platform/AppError.h"

#include <QFont>
#include <QMessageBox>

TvnApplication::TvnApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tvn"));
    setOrganizationName(QStringLiteral("TvN"));
    QFont font(uiFontFamilies().first(), 9);
    font.setFamilies(uiFontFamilies());
    setFont(font);
}

QStringList TvnApplication::uiFontFamilies()
{
    return {QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
            QStringLiteral("Noto Sans CJK SC")};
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
