#pragma once

#include "shell/ShellPage.h"
#include "weather/log/MonthWeather.h"
#include "weather/log/WeatherCalendar.h"
#include "weather/log/WeatherCounts.h"
#include "weather/log/WeatherSqlite.h"

#include <QDate>
#include <QSqlDatabase>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

struct TProjectItem;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTableWidget;
class TCellControl;
class TWeatherCalendarGrid;
class TWeatherBackups;
class TWeatherReader;
class TYearListModel;

// The weather page: one project's weather of one month as a calendar with year-wide week
// numbers, the year statistics below it, and the entry point of every weather window. It owns
// the two database connections (Unicon1 on the weather database, UniconTemp for project files)
// and lends them to the windows it opens.
//
// Database failures never leave the page half updated: an operation finishes what it shows
// (without the rows it could not read) and then raises the first failure.
class TFrameWeatherGlassfrme : public ShellPage
{
    Q_OBJECT
public:
    // `today` is the page's clock; empty means the system date.
    explicit TFrameWeatherGlassfrme(QWidget *parent = nullptr, std::function<QDate()> today = {});
    ~TFrameWeatherGlassfrme() override;

    // Once per run, the first time the page is shown.
    void InitData() override;
    // Opens an SQLite log and prepares the page's reads, so that the first opening only reads
    // the shown month and the counts. A server log is left for the first opening; a log that
    // cannot be opened is left too, for InitData to say so when the user opens the page.
    void PrepareWhenIdle() override;
    void FreeMonthWeekList() override;

    // ---- controls ----
    QWidget *pnlTop = nullptr;
    QLabel *lblYear = nullptr;
    QComboBox *cbbYear = nullptr;
    QLabel *lblProjectName = nullptr;
    QComboBox *cbbProjectName = nullptr;
    QPushButton *btn1 = nullptr; // 记录天气
    QPushButton *btn2 = nullptr; // 菜单
    QSplitter *spl1 = nullptr;
    QWidget *pnlMiddle = nullptr;
    QTableWidget *lstMonth = nullptr;
    TWeatherCalendarGrid *StringGrid1 = nullptr;
    QWidget *pnlBottom = nullptr;
    QGroupBox *grpStatistics = nullptr;
    TCellControl *Cell1 = nullptr;
    QMenu *pm1 = nullptr;
    QAction *N1 = nullptr; // 项目工程管理
    QAction *N4 = nullptr; // 导出晴雨表
    QAction *N5 = nullptr; // 导入晴雨表
    QAction *N7 = nullptr; // 打印晴雨表
    QAction *N8 = nullptr; // 打印晴雨表和统计表
    QAction *N9 = nullptr; // 从备份恢复…

    // ---- state ----
    bool FbFirstInit = false;
    bool FCanRecord = false;
    int FYear = 0;
    int FMonth = 0;
    int FCurrentMonth = 0;
    int FSeleteDay = 1;
    int FSelectRow = 1;
    int FSelectCol = 1;
    int FStartWeek = 1;
    int FEndWeek = 0;
    int FDayWidth = 0;
    int FDayHeight = 0;
    int FCurrProjectID = 0;
    TWeatherCounts FWeatherRecords;
    TMonthWeekList FsMonthWeekList;
    // The shown month's records (year FYear, month FMonth, project FCurrProjectID).
    TMonthWeather FMonthWeather;

    // ---- connections ----
    QSqlDatabase Unicon1() const;
    QSqlDatabase UniconTemp() const;
    QString Unicon1Name() const { return FUnicon1Name; }
    QString UniconTempName() const { return FUniconTempName; }

    // The copies of the weather log: Backup/ of the per-user data folder unless set otherwise.
    TWeatherBackups *Backups() const { return FBackups.get(); }
    void SetBackupFolder(const QString &folder);

    // ---- operations of the other weather windows ----
    // Refills both boxes: the years around this year and the projects; selects the first
    // project and this year.
    void AddComboBoxData();
    // Re-reads the shown month's records.
    void GetCurrentMonthWeatherData();
    // Repaints the calendar from the page's state.
    void RepaintGrid();
    // Builds the empty statistics table (once, with the page).
    void InItCellData();
    // Fits the month columns of the statistics table to the printable width.
    void SetBestPageWith();
    // Recounts the statistics of the current project and year.
    void CountCellData();
    // Focuses the month row whose ID reads as the text (the last such row); clears the focus
    // when none does.
    void SetMonthLocaleFocus(const QString &month);
    // Rebuilds the week list for FYear.
    void WriteWeekInfoToRecord();

    // ---- handlers ----
    void cbbYearPropertiesChange();
    void cbbProjectNamePropertiesChange();
    void lstMonthFocusedNodeChanged();
    void StringGrid1SelectCell(int row, int col);
    void StringGrid1DblClick();
    void btn1Click();
    void btn2Click();
    void N1Click();
    void N4Click();
    void N5Click();
    void N7Click();
    void N8Click();
    void N9Click();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void placeTopBarButtons();
    void placeSplitter();
    void LayoutGrid(bool afterMonthChange);
    void ShowProject();
    void SelectStoredCell();
    int ReadYearSpan() const;
    void SetYearRange(int span);
    void FillProjectBox(const QList<TProjectItem> &projects);
    void ShowConnectionFailure(const QString &reason = {});
    // The day's copy of the log before its first write; a copy that cannot be made is logged
    // and does not stop the user's work.
    void BackUpOncePerDay();
    // Runs a step of the current operation; its failure is kept for the operation's end.
    void step(const std::function<void()> &action);
    // Runs an operation; the outermost one raises the first failure of its steps at its end.
    void operation(const std::function<void()> &body);
    // A user action started by a signal: errors go to the error box (or to the operation that
    // caused the signal).
    void userAction(void (TFrameWeatherGlassfrme::*handler)());

    std::function<QDate()> FToday;
    QString FUnicon1Name;
    QString FUniconTempName;
    std::unique_ptr<TWeatherReader> FReader;
    TYearListModel *FYearItems = nullptr; // the year box's items
    std::unique_ptr<TWeatherBackups> FBackups;
    bool FInitialised = false;
    // The year span PrepareWhenIdle read for the first filling of the year box.
    std::optional<int> FPreparedYearSpan;
    // What was read when idle, for the first opening: where the log stood just before, and the
    // first project's counts of this year. Used only while the log is unchanged since.
    std::optional<TSqliteLogVersion> FPreparedLogVersion;
    struct PreparedCounts
    {
        int projectId = 0;
        int year = 0;
        TWeatherCounts counts;
    };
    std::optional<PreparedCounts> FPreparedCounts;
    // During the first opening: whether the reads made when idle still hold.
    bool FIdleReadsHold = false;
    bool FSplitterMoved = false;
    int FOperationDepth = 0;
    std::exception_ptr FPendingError;
};
