#pragma once

#include <QApplication>

// The main program's application object: Chinese UI fonts, and the default error box for an
// AppError that no code handles (it ends the user's action, never the program).
class TvnApplication : public QApplication
{
    Q_OBJECT
public:
    TvnApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    static void showError(const QString &message);
};
