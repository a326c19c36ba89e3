#pragma once

#include "weather/log/WeatherProjects.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <functional>

class QAction;
class QModelIndex;
class QPushButton;
class QTableWidget;
class QWidget;

// Project management: every project as an editable list (hidden ID, code, name, place). Added
// rows and edits are saved together by "保存" after the list check; a deletion takes effect at
// once and takes the project's weather records with it. Always closes with OK.
class TfrmWeatherProject : public QDialog
{
    Q_OBJECT
public:
    // Columns of the list.
    enum Column { ColID = 0, ColNo = 1, ColName = 2, ColPlace = 3 };

    explicit TfrmWeatherProject(QWidget *AOwner = nullptr);

    // The weather database connection, lent by the weather page.
    void SetConnection(const QSqlDatabase &db) { FConnection = db; }

    QWidget *pnlTop = nullptr;
    QPushButton *btnAdd = nullptr; // 新增
    QPushButton *btnDelete = nullptr; // 删除
    QPushButton *btnSave = nullptr; // 保存
    QPushButton *btn2 = nullptr; // 关闭
    QAction *actAdd = nullptr;
    QAction *actDelete = nullptr;
    QAction *actSave = nullptr;
    QTableWidget *lstProject = nullptr;

    bool FbAddMode = false;
    bool FIsModify = false;
    QStringList FsProjectStringList;
    QVariant FBeforeEditText;
    QVariant FEditText;
    // Run before a save writes and before a project is deleted (the page backs the log up);
    // a failure stops the save or the deletion.
    std::function<void()> FBeforeSave;
    std::function<void()> FBeforeDelete;

    // The list's rows as they stand.
    QList<TProjectRow> Rows() const;

    // Handlers; each may raise, the bound signals run them guarded.
    void InitData();
    void actAddExecute();
    void actDeleteExecute();
    void actSaveExecute();
    void lstProjectEditing(const QModelIndex &index);
    void lstProjectEdited(const QModelIndex &index);
    // Enables the actions from the window's state.
    void actlst1Update();
    void btn2Click();

public slots:
    // Every way of closing ends with OK; unsaved rows and edits are dropped.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool CheckProjects();
    void SaveProjects();
    void appendRow(const TProjectRow &row);
    void fitColumns();

    QSqlDatabase FConnection;
    // The rows as last read or saved: a save writes only the rows that differ from them.
    QList<TProjectRow> FLoaded;
};
