#pragma once

#include <QApplication>

// The main program's application object: Chinese UI fonts. Errors of user actions are caught
// where the action starts (see GuardedAction.h) and shown with showError.
class TvnApplication : public QApplication
{
    Q_OBJECT
public:
    TvnApplication(int &argc, char **argv);

    static void showError(const QString &message);
};
