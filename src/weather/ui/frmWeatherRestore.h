#pragma once

#include "weather/log/WeatherBackup.h"

#include <QDialog>
#include <QSqlDatabase>

class QLabel;
class QPushButton;
class QTableWidget;

// 从备份恢复: the backups of the weather log with their date, projects and records; the chosen
// one replaces the log after the user confirms, the log as it was being backed up first.
class TfrmWeatherRestore : public QDialog
{
    Q_OBJECT
public:
    TfrmWeatherRestore(TWeatherBackups *backups, const QSqlDatabase &db, QWidget *owner = nullptr);

    QLabel *lblFolder = nullptr;
    QTableWidget *lstBackup = nullptr;
    QPushButton *btnRestore = nullptr; // 恢复
    QPushButton *btnClose = nullptr; // 关闭

    // Whether a backup was put in place of the log.
    bool Restored() const { return FRestored; }

    // Refills the list from the backup folder.
    void InitData();
    // Restores the focused backup after asking; may raise, the button runs it guarded.
    void btnRestoreClick();

private:
    TWeatherBackups *FBackups;
    QSqlDatabase FConnection;
    QList<TWeatherBackupInfo> FList;
    bool FRestored = false;
};
