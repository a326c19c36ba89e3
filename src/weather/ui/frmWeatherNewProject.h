#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TSetTitlefame;

// Creates one project: code (optional), name and place, trimmed. A name stored already is
// refused. Returns Accepted with the new project's name in FNewProjectName when it created one,
// Rejected otherwise.
class TfrmWeatherNewProject : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmWeatherNewProject(QWidget *AOwner = nullptr);

    // The weather database connection, lent by the window that opens the dialog.
    void SetConnection(const QSqlDatabase &db) { FConnection = db; }

    TSetTitlefame *SetTitlefame1 = nullptr;
    QFrame *pnlMain = nullptr;
    QLabel *lblProjectNo = nullptr;
    QLineEdit *edtProjectNo = nullptr;
    QLabel *lblProjectName = nullptr;
    QLineEdit *edtProjectName = nullptr;
    QLabel *lblProjectPlace = nullptr;
    QLineEdit *edtProjectPlace = nullptr;
    QPushButton *btnSure = nullptr;
    QPushButton *btnCancel = nullptr;

    // The name of the project the dialog created; empty until then.
    QString FNewProjectName;

    // Handlers; each may raise, the bound signals run them guarded.
    void FormShow();
    void btnSureClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QSqlDatabase FConnection;
};
