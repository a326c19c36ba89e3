#pragma once

#include "weather/log/WeatherCounts.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QPushButton;
class QSplitter;
class QWidget;
class TCellControl;
class TWeatherYearReader;

// The print window: one project's weather of one year as a printable sheet (the weather table,
// and with FAllPrint the year statistics below it), with spreadsheet export, print preview and
// printing. It reads the database through the page's connection and changes no data.
class TfrmWeatherPrint : public QDialog
{
    Q_OBJECT
public:
    // `connectionName`: the weather page's connection to the weather database (Unicon1).
    explicit TfrmWeatherPrint(const QString &connectionName, QWidget *parent = nullptr);
    ~TfrmWeatherPrint() override;

    int FProjectID = 0;
    QString FProjectName;
    int FProjectYear = 0;
    bool FAllPrint = false;
    TWeatherCounts FWeatherRecords;

    QWidget *pnlTop = nullptr;
    QPushButton *btn1 = nullptr; // 导出Excel
    QPushButton *btn2 = nullptr; // 打印预览
    QPushButton *btn3 = nullptr; // 打印
    QPushButton *cxButton1 = nullptr; // 关闭
    QSplitter *spl1 = nullptr;
    TCellControl *Cell1 = nullptr;

    // Opens the window modally, centred on the screen, for the project and year: the weather
    // table alone, or with the year statistics when allPrint is true. Raises AppError, with
    // no window shown, when the sheet cannot be read.
    static void Execute(QWidget *owner, const QString &connectionName, int projectId,
                        const QString &projectName, int year, bool allPrint);

    // Builds the sheet of the mode from the database: raises AppError when a statement fails.
    void InitCellData();
    // Fits the 31 day columns to the printable width beside column 1.
    void FitPrintColumns();

    // The export's file types, as the save dialog offers them.
    static QStringList ExportFilters();

    void btn1Click();
    void btn2Click();
    void btn3Click();
    void cxButton1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeButtons();
    // Runs a print action with orientation code 1 and page alignment 1, 0; the previous
    // orientation is restored afterwards, whatever happens.
    void withPrintSetup(const std::function<void()> &action);

    QString FConnectionName;
    std::unique_ptr<TWeatherYearReader> FReader;
};
