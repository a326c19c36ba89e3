/*
 * Sets the application's names, a 9-point default font over the platform's UI font families, and
 * the Qt translations; showError shows the error box with no parent window.
 */
#include "shell/TvnApplication.h"

#include "core/QtTranslations.h"
#include "platform/core/AppError.h"
#include "platform/core/UiFontFamilies.h"
#include "shell/GuardedAction.h"

#include <QFont>

TvnApplication::TvnApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tvn"));
    setOrganizationName(QStringLiteral("TvN"));
    QFont font(platform::uiFontFamilies().first(), 9);
    font.setFamilies(platform::uiFontFamilies());
    setFont(font);
    InstallQtTranslations(this);
}

void TvnApplication::showError(const QString &message)
{
    ShowAppError(nullptr, message);
}
