/*
 * Shows a modal box with one OK button, using the warning icon only when the caption is exactly
 * "警告" and the information icon otherwise.
 */
#include "weather/ui/WeatherMessage.h"

#include <QMessageBox>

void ShowWeatherMessage(QWidget *owner, const QString &caption, const QString &text)
{
    const bool warning = caption == QStringLiteral("警告");
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, caption, text,
                    QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("dlgWeatherMessage"));
    box.exec();
}
