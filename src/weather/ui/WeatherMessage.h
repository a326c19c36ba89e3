#pragma once

#include <QString>

class QWidget;

// The weather windows' message box: one OK button, the given caption ("提示" for notices and
// refusals, "警告" for failed list checks) and the matching icon, modal over `owner`.
void ShowWeatherMessage(QWidget *owner, const QString &caption, const QString &text);
